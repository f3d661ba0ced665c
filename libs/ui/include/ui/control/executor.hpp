#pragma once
// The interface side of the control channel: the state the application
// record keeps, the frame hooks, the per-frame serving of calls and the
// executor that carries out one call.
//
// Threads: interface thread only (the queue inside is shared with the
// connection threads through the link).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/control/capture.hpp"
#include "ui/control/hand_off.hpp"
#include "ui/shell/application.hpp"

namespace quill::ui {
class App;
}

namespace quill::ui::control {

// What one call produced.
struct Failed {
  std::string text;
};
struct AnswerNow {
  Answer answer;
};
struct AfterFrames {
  std::uint32_t frames = 0;
  Json value;
};
using Region = std::array<float, 4>;  // x0, y0, x1, y1 in points
struct ScreenshotWanted {
  std::optional<Region> region;
};
using ExecOutcome = std::variant<Failed, AnswerNow, AfterFrames, ScreenshotWanted>;

struct FrameWait {
  std::uint64_t frame = 0;
  Json value;
};
struct ScreenshotWait {
  std::uint64_t ticket = 0;
  std::optional<Region> region;
};
struct PendingAnswer {
  ReplySender reply;
  double registered = 0;  // seconds on the monotonic clock
  std::variant<FrameWait, ScreenshotWait> wait;
};

struct ControlState {
  std::shared_ptr<CallQueue> queue;
  std::vector<PendingAnswer> pending;
  std::shared_ptr<ControlCapture> capture;
  std::uint64_t next_ticket = 1;
  // The monotonic clock in seconds; tests move it by hand.
  std::function<double()> clock;
  ~ControlState();  // later calls are answered "the app has closed"
};

struct Installed {
  std::unique_ptr<ControlState> state;
  UiLink link;
};
// Creates the queue, the capture and switches the widget tree on.
Installed install(shell::RepaintRef repaint);

// The frame hooks and the serving step, called by the application record.
void input_hook(App& app, shell::InputLog& input, const shell::RepaintRef& repaint);
void begin_output();
void output_hook(App& app);
void serve(App& app, shell::FrameContext& frame);

// Carries out one call.
ExecOutcome control_execute(App& app, ControlCapture& capture, shell::FrameContext& frame, const std::string& method,
                            const Json& params);

// Seconds on the monotonic clock.
double monotonic_seconds();

}  // namespace quill::ui::control
