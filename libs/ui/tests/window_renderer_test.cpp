// Both renderers drawing a user texture into a real window, checked through
// the read-back. Needs an X server (the window checks run these under
// xvfb-run); skipped without one.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "shell/renderers.hpp"

using namespace quill::ui::shell;

// Mesa's software Vulkan driver keeps a few small allocations past the
// instance's end; the loader unloads it, which leaves the leak checker
// unable to tell whose they are. Keep it loaded and name it.
// The open worker is never joined, so a worker that decrypted a document may
// still be releasing OpenSSL's per-thread state when the process ends and the
// leak check runs; the interface tests own no OpenSSL allocations themselves.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvulkan_lvp.so\nleak:libcrypto.so.3\n"; }

namespace {

struct Pixel {
  int r, g, b;
};

Pixel draw_picture(bool vulkan) {
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, vulkan ? GLFW_NO_API : GLFW_OPENGL_API);
  if (!vulkan) {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  }
  GLFWwindow* window = glfwCreateWindow(200, 100, "renderer test", nullptr, nullptr);
  EXPECT_TRUE(window);
  if (!window) return {-1, -1, -1};
  if (!vulkan) glfwMakeContextCurrent(window);
  ImGuiContext* context = ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  Pixel result{-1, -1, -1};
  {
    auto renderer = vulkan ? create_vulkan_renderer(window) : create_gl_renderer(window);
    EXPECT_TRUE(renderer) << (renderer ? "" : renderer.error());
    if (renderer) {
      // Left half red, right half blue: the picture must come out, not the font atlas.
      const std::uint8_t pixels[] = {255, 0, 0, 255, 0, 0, 255, 255};
      ImTextureID picture = (*renderer)->create_texture(2, 1, pixels);
      for (int frame = 0; frame < 2; ++frame) {
        int w = 0, h = 0;
        glfwGetFramebufferSize(window, &w, &h);
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
        io.DeltaTime = 1.0f / 60;
        (*renderer)->new_frame();
        ImGui::NewFrame();
        ImGui::GetBackgroundDrawList()->AddImage(picture, ImVec2(0, 0), io.DisplaySize);
        ImGui::Render();
        if (frame == 1) (*renderer)->request_read_back();
        const float clear[4] = {0, 1, 0, 1};
        (*renderer)->render(ImGui::GetDrawData(), clear);
      }
      auto image = (*renderer)->read_back();
      EXPECT_TRUE(image);
      if (image && image->width > 0) {
        auto at = [&](int x, int y) {
          std::size_t i = (static_cast<std::size_t>(y) * image->width + x) * 4;
          return Pixel{image->rgba[i], image->rgba[i + 1], image->rgba[i + 2]};
        };
        Pixel left = at(image->width / 8, image->height / 2);
        Pixel right = at(image->width * 7 / 8, image->height / 2);
        EXPECT_GT(right.b, 200);
        EXPECT_LT(right.r, 50);
        result = left;
      }
      (*renderer)->destroy_texture(picture);
    }
  }
  ImGui::DestroyContext(context);
  glfwDestroyWindow(window);
  return result;
}

class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    glfwSetErrorCallback([](int code, const char* text) { std::fprintf(stderr, "GLFW %d: %s\n", code, text); });
    if (!glfwInit()) GTEST_SKIP() << "GLFW did not start";
  }
  // No glfwTerminate: a virtual X server resets when its last client leaves,
  // and the next test would find no display.
};

}  // namespace

TEST_F(RealWindow, VulkanDrawsUserTextures) {
  if (!glfwVulkanSupported()) GTEST_SKIP() << "no Vulkan";
  dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);
  Pixel left = draw_picture(true);
  EXPECT_GT(left.r, 200);
  EXPECT_LT(left.g, 50);
  EXPECT_LT(left.b, 50);
}

TEST_F(RealWindow, OpenGlDrawsUserTextures) {
  Pixel left = draw_picture(false);
  EXPECT_GT(left.r, 200);
  EXPECT_LT(left.g, 50);
}
