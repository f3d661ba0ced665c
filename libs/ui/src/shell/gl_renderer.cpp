// OpenGL 3 through the backend in Debian's libimgui.a; our own code only adds
// user textures, the renderer description and the read-back.
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <utility>

#include "renderers.hpp"

namespace quill::ui::shell {

namespace {

class GlRenderer final : public WindowRenderer {
 public:
  explicit GlRenderer(GLFWwindow* window) : window_(window) {}
  ~GlRenderer() override {
    if (initialised_) ImGui_ImplOpenGL3_Shutdown();
  }

  std::expected<void, std::string> start() {
    if (!ImGui_ImplOpenGL3_Init("#version 330")) return std::unexpected(std::string("the OpenGL 3 backend didn't start"));
    initialised_ = true;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    info_.kind = RendererKind::OpenGl;
    info_.renderer_name = renderer ? renderer : "unknown";
    info_.adapter_name = info_.renderer_name;
    info_.backend = "opengl";
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    info_.max_texture_dimension_2d = static_cast<std::uint32_t>(max_size);
    return {};
  }

  const RendererInfo& info() const override { return info_; }
  void new_frame() override { ImGui_ImplOpenGL3_NewFrame(); }

  void render(ImDrawData* draw_data, const float clear[4]) override {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    if (draw_data) ImGui_ImplOpenGL3_RenderDrawData(draw_data);
    capture(width, height);
    glfwSwapBuffers(window_);
  }

  ImTextureID create_texture(int width, int height, const std::uint8_t* rgba) override {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Page pictures must not bleed their opposite edge in at the borders.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, 0x812F /* GL_CLAMP_TO_EDGE */);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, 0x812F);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture));
  }

  void destroy_texture(ImTextureID texture) override {
    // OpenGL defers the free itself until no queued command uses the texture.
    GLuint name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture));
    glDeleteTextures(1, &name);
  }

  std::optional<Image> read_back() override { return std::exchange(last_, std::nullopt); }
  void request_read_back() override { capture_next_ = true; }

 private:
  void capture(int width, int height) {
    // Reading back every frame would cost; the shell asks only when a screenshot is wanted.
    if (!capture_next_ || width <= 0 || height <= 0) return;
    capture_next_ = false;
    Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // OpenGL rows run bottom to top.
    std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y)
      std::swap_ranges(image.rgba.begin() + y * row, image.rgba.begin() + (y + 1) * row,
                       image.rgba.begin() + (height - 1 - y) * row);
    last_ = std::move(image);
  }

  GLFWwindow* window_;
  RendererInfo info_;
  bool initialised_ = false;
  bool capture_next_ = false;
  std::optional<Image> last_;
};

}  // namespace

std::expected<std::unique_ptr<WindowRenderer>, std::string> create_gl_renderer(GLFWwindow* window) {
  auto renderer = std::make_unique<GlRenderer>(window);
  if (auto started = renderer->start(); !started) return std::unexpected(started.error());
  return renderer;
}

}  // namespace quill::ui::shell
