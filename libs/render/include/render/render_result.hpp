// What a page job gives, and the result record that travels through the job
// queue to the interface.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "render/interpreter_settings.hpp"
#include "render/page_text.hpp"
#include "render/render_request.hpp"

namespace quill::render {

// One pixel per value, rows from the top: the rasteriser's RGBA bytes in
// memory order (red first), alpha premultiplied.
struct RasterOutput {
  std::vector<std::uint32_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct TextOutput {
  std::shared_ptr<const PageText> page_text;
};

struct FailedOutput {
  std::string message;
  // The interpreter or rasteriser crashed: the parse it used may be damaged.
  bool crashed = false;
};

using PageJobOutput = std::variant<RasterOutput, TextOutput, FailedOutput>;

struct RenderResult {
  std::vector<std::uint32_t> pixels;  // empty for text jobs and failures
  std::vector<InterpreterWarning> warnings;
  std::optional<std::string> error;  // absent on success
  RenderRequest request;
  std::shared_ptr<const PageText> page_text;  // for a successful text job
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t elapsed_ms = 0;

  // Elapsed milliseconds from `start` to now (seconds x 1000 wrapping in 32
  // bits, plus the milliseconds of the remainder; 0 if the clock went back).
  static RenderResult from_output(const RenderRequest& request, std::chrono::steady_clock::time_point start,
                                  PageJobOutput output, std::vector<InterpreterWarning> warnings);
  // A failure built by the service itself: no warnings, no time.
  static RenderResult failure(const RenderRequest& request, std::string message);
};

// Milliseconds as results count them: whole seconds x 1000 (kept in 32 bits)
// plus nanoseconds / 1,000,000; 0 for a negative span.
std::uint32_t elapsed_millis(std::chrono::nanoseconds span);

}  // namespace quill::render
