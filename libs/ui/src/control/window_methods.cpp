// "ui.resize", "ui.quit" and "ui.screenshot": the window as a whole.
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cmath>

#include "ui/app.hpp"
#include "ui/control/methods.hpp"
#include "ui/shell/png_image.hpp"

namespace quill::ui::control {

namespace {

std::string base64(std::span<const std::uint8_t> bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  // Standard alphabet, "=" padding, no line breaks.
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(std::max(0, written)));
  return out;
}

int pixel_edge(float points, float ppp, int limit) {
  const double value = std::round(static_cast<double>(points) * static_cast<double>(ppp));  // halves away from zero
  if (!(value > 0)) return 0;
  return static_cast<int>(std::min(value, static_cast<double>(limit)));
}

}  // namespace

ExecOutcome method_resize(shell::FrameContext& frame, const Json& params) {
  static constexpr std::string_view kAllowed[] = {"width", "height"};
  if (auto error = check_params(params, "ui.resize", kAllowed)) return Failed{*error};
  auto width = window_size_param(params, "width");
  if (!width) return Failed{width.error()};
  auto height = window_size_param(params, "height");
  if (!height) return Failed{height.error()};
  if (frame.window) {
    // GLFW sizes are screen coordinates; on X11 those are pixels (points x scale).
    float sx = 1, sy = 1;
    glfwGetWindowContentScale(frame.window, &sx, &sy);
    if (!(sx > 0)) sx = 1;
    if (!(sy > 0)) sy = 1;
    glfwSetWindowSize(frame.window, static_cast<int>(std::lround(*width * sx)), static_cast<int>(std::lround(*height * sy)));
  }
  if (frame.repaint) frame.repaint->request_repaint();
  return AfterFrames{2, Json{{"requested", Json::array({float_json(*width), float_json(*height)})}}};
}

bool request_quit(App& app, shell::FrameContext&) {
  // The window closes in this frame's quitting step, after the answer is sent.
  return app.request_quit();
}

ExecOutcome method_quit(App& app, shell::FrameContext& frame, const Json& params) {
  if (auto error = check_params(params, "ui.quit", {})) return Failed{*error};
  const bool quitting = request_quit(app, frame);
  return AnswerNow{Json{{"needs_confirmation", !quitting}, {"quitting", quitting}}};
}

ExecOutcome method_screenshot(const Json& params) {
  std::optional<Region> region;
  if (params.is_object())
    if (auto it = params.find("region"); it != params.end() && !it->is_null()) {
      auto read = region_param(*it);
      if (!read) return Failed{read.error()};
      region = *read;
    }
  return ScreenshotWanted{region};
}

void unpremultiply(std::span<std::uint8_t> rgba) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    if (a == 0 || a == 255) continue;
    for (std::size_t c = 0; c < 3; ++c) {
      const double value = std::trunc(rgba[i + c] * (255.0 / a) + 0.5);
      rgba[i + c] = static_cast<std::uint8_t>(std::min(255.0, value));
    }
  }
}

Answer screenshot_answer(const shell::Image& image, const std::optional<Region>& region, float pixels_per_point) {
  int x0 = 0, y0 = 0, x1 = image.width, y1 = image.height;
  if (region) {
    x0 = pixel_edge((*region)[0], pixels_per_point, image.width);
    y0 = pixel_edge((*region)[1], pixels_per_point, image.height);
    x1 = pixel_edge((*region)[2], pixels_per_point, image.width);
    y1 = pixel_edge((*region)[3], pixels_per_point, image.height);
  }
  if (x1 <= x0 || y1 <= y0) return ErrorText{"the region is outside the window"};
  shell::Image part{x1 - x0, y1 - y0, {}};
  part.rgba.reserve(static_cast<std::size_t>(part.width) * part.height * 4);
  const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
  for (int y = y0; y < y1; ++y) {
    auto row = image.rgba.begin() + static_cast<std::ptrdiff_t>(y * stride + static_cast<std::size_t>(x0) * 4);
    part.rgba.insert(part.rgba.end(), row, row + static_cast<std::ptrdiff_t>(part.width) * 4);
  }
  unpremultiply(part.rgba);
  auto png = shell::encode_png(part);
  if (!png) return ErrorText{png.error()};
  Json answer = Json::object();
  answer["png_base64"] = base64(*png);
  answer["width"] = part.width;
  answer["height"] = part.height;
  answer["pixels_per_point"] = float_json(pixels_per_point);
  return answer;
}

}  // namespace quill::ui::control
