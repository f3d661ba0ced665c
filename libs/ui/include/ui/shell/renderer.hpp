#pragma once
// Drawing ImGui's draw lists: the Vulkan renderer (our own, so page textures
// can be bound per draw command) or OpenGL 3 through Debian's ImGui backend.
// Interface thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

namespace quill::ui::shell {

enum class RendererKind { Vulkan, OpenGl };

// Vulkan's device types, in its numbering.
enum class DeviceType { Other, Integrated, Discrete, Virtual, Cpu };
const char* device_type_name(DeviceType type);

struct RendererInfo {
  RendererKind kind = RendererKind::OpenGl;
  std::string renderer_name;  // "Vulkan 1.3" / the OpenGL GL_RENDERER text
  std::string adapter_name;
  DeviceType device_type = DeviceType::Other;
  std::string backend;  // "vulkan" / "opengl"
  std::uint32_t max_texture_dimension_2d = 0;
};

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual const RendererInfo& info() const = 0;
  // Draws one frame and presents it; `clear` is straight RGBA in 0..1.
  virtual void render(ImDrawData* draw_data, const float clear[4]) = 0;
  // User textures from straight-alpha RGBA bytes; the id goes into ImDrawList::AddImage.
  virtual ImTextureID create_texture(int width, int height, const std::uint8_t* rgba) = 0;
  // Freed once no frame in flight uses it.
  virtual void destroy_texture(ImTextureID texture) = 0;
  // Screenshots: the next frame drawn after a request is copied back and
  // handed out once.
  virtual void request_read_back() = 0;
  virtual std::optional<Image> read_back() = 0;
};

}  // namespace quill::ui::shell
