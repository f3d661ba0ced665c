#include "ui/control/executor.hpp"

#include <algorithm>
#include <chrono>

#include <cos/utf8.hpp>
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "ui/app.hpp"
#include "ui/control/methods.hpp"

namespace quill::ui::control {

namespace {

constexpr std::string_view kUnknownMethodList =
    "(ui.state, ui.inspect, ui.click, ui.focus, ui.resize, ui.quit, ui.move, ui.drag, ui.type, ui.key, ui.command, "
    "ui.commands, ui.set, ui.open, ui.screenshot)";

std::string not_drawn(std::string_view what) {
  return fmt::format(
      "{} did not happen within 5 s: the window is not being drawn (it may be hidden, minimized or covered); bring it "
      "to the front and retry",
      what);
}

Json window_member() {
  const ImGuiIO& io = ImGui::GetIO();
  Json window = Json::object();
  window["width"] = float_json(io.DisplaySize.x);
  window["height"] = float_json(io.DisplaySize.y);
  window["pixels_per_point"] = float_json(io.DisplayFramebufferScale.x);
  return window;
}

// The window node that holds a widget.
std::uint64_t window_of(const WidgetSnapshot& tree, std::uint64_t id) {
  auto root = tree.nodes.find(kRootNode);
  if (root == tree.nodes.end()) return 0;
  for (std::uint64_t window : root->second.children) {
    auto it = tree.nodes.find(window);
    if (it == tree.nodes.end()) continue;
    if (window == id) return window;
    for (std::uint64_t child : it->second.children)
      if (child == id) return window;
  }
  return 0;
}

void apply_action(ControlCapture& capture, const WidgetAction& action) {
  ImGuiContext* g = ImGui::GetCurrentContext();
  if (!g) return;
  const auto id = static_cast<ImGuiID>(action.target);
  auto [role, window_id] = capture.with_snapshot([&](const WidgetSnapshot& tree) {
    auto it = tree.nodes.find(action.target);
    return std::pair{it == tree.nodes.end() ? std::string() : it->second.role, window_of(tree, action.target)};
  });
  // A text field takes the keyboard when it is activated; other widgets get the navigation focus.
  if (role == "TextInput" || role == "PasswordInput") {
    ImGui::ActivateItem(id);
    g->NavNextActivateFlags = ImGuiActivateFlags_PreferInput;  // into typing, as Enter on a field does
    return;
  }
  if (action.kind == WidgetAction::Kind::Click) {
    ImGui::ActivateItem(id);
    return;
  }
  if (ImGuiWindow* window = ImGui::FindWindowByID(static_cast<ImGuiID>(window_id))) ImGui::SetFocusID(id, window);
}

}  // namespace

double monotonic_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ControlState::~ControlState() {
  if (queue) queue->close();
}

Installed install(shell::RepaintRef repaint) {
  Installed installed;
  installed.state = std::make_unique<ControlState>();
  installed.state->queue = std::make_shared<CallQueue>();
  installed.state->capture = std::make_shared<ControlCapture>();
  installed.link = UiLink{installed.state->queue, std::move(repaint)};
  widget_tree::set_enabled(true);
  return installed;
}

void input_hook(App& app, shell::InputLog& input, const shell::RepaintRef& repaint) {
  if (!app.control) return;
  ControlCapture& capture = *app.control->capture;
  bool more = false;
  auto batch = capture.take_batch(more);
  if (!batch) return;
  // After the real events of the frame.
  for (InputItem& item : *batch) {
    if (auto* event = std::get_if<shell::InputEvent>(&item)) {
      input.push(std::move(*event));
    } else if (auto* action = std::get_if<WidgetAction>(&item)) {
      apply_action(capture, *action);
    } else if (auto* state = std::get_if<ModifierState>(&item)) {
      // A key event without a key carries the modifier state alone.
      input.push(shell::Key{-1, false, false, state->modifiers});
    } else if (auto* typed = std::get_if<TypedText>(&item)) {
      cos::utf8::for_each_char(typed->text, [&](char32_t c) { input.push(shell::Text{c}); });
    }
  }
  if (more && repaint) repaint->request_repaint();
}

void begin_output() { widget_tree::begin_frame(); }

void output_hook(App& app) {
  auto tree = widget_tree::end_frame();
  if (app.control) app.control->capture->finish_frame(std::move(tree));
}

ExecOutcome control_execute(App& app, ControlCapture& capture, shell::FrameContext& frame, const std::string& method,
                            const Json& params) {
  // Exact names only: no case folding, no trimming.
  if (method == "ui.state") {
    Json state = state_reply(app);
    state["window"] = window_member();
    return AnswerNow{std::move(state)};
  }
  if (method == "ui.inspect") return method_inspect(capture, params);
  if (method == "ui.click") return method_click(capture, params);
  if (method == "ui.focus") return method_focus(capture, params);
  if (method == "ui.resize") return method_resize(frame, params);
  if (method == "ui.quit") return method_quit(app, frame, params);
  if (method == "ui.move") return method_move(capture, params);
  if (method == "ui.drag") return method_drag(capture, params);
  if (method == "ui.type") return method_type(capture, params);
  if (method == "ui.key") return method_key(capture, params);
  if (method == "ui.command") return method_command(app, params);
  if (method == "ui.commands") return method_commands(app);
  if (method == "ui.set") return method_set(app, params);
  if (method == "ui.open") return method_open(app, params);
  if (method == "ui.screenshot") return method_screenshot(params);
  if (method == "ui.dock") return method_dock(app, params, false);
  if (method == "ui.dock.reset") return method_dock(app, params, true);
  return Failed{fmt::format("unknown method {} {}", quoted_text(method), kUnknownMethodList)};
}

void serve(App& app, shell::FrameContext& frame) {
  if (!app.control) return;
  // Taken out while serving, so the methods may use the record freely.
  std::unique_ptr<ControlState> state = std::move(app.control);
  ControlCapture& capture = *state->capture;
  const double now = state->clock ? state->clock() : monotonic_seconds();
  const float ppp = ImGui::GetCurrentContext() ? ImGui::GetIO().DisplayFramebufferScale.x : 1.0f;

  std::vector<PendingAnswer> kept;
  for (PendingAnswer& entry : state->pending) {
    if (auto* shot = std::get_if<ScreenshotWait>(&entry.wait)) {
      auto arrived = std::find_if(frame.screenshots.begin(), frame.screenshots.end(),
                                  [&](const auto& tagged) { return tagged.first == shot->ticket; });
      if (arrived != frame.screenshots.end()) {
        shell::Image image = arrived->second;
        // The window is opaque: what the read-back shows is what the user sees.
        for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
        entry.reply.send(screenshot_answer(image, shot->region, ppp));
        continue;
      }
      if (now - entry.registered > kFrameWaitSeconds) {
        entry.reply.send(ErrorText{not_drawn("the screenshot")});
        continue;
      }
    } else {
      auto& wait = std::get<FrameWait>(entry.wait);
      if (capture.frames_done() >= wait.frame) {
        entry.reply.send(std::move(wait.value));
        continue;
      }
      if (now - entry.registered > kFrameWaitSeconds) {
        capture.clear_input();
        entry.reply.send(ErrorText{not_drawn("handling the input")});
        continue;
      }
    }
    kept.push_back(std::move(entry));
  }
  state->pending = std::move(kept);

  for (UiCall& call : state->queue->take_all()) {
    ExecOutcome outcome;
    try {
      outcome = control_execute(app, capture, frame, call.method, call.params);
    } catch (...) {
      // Dropping the call answers the client at once; the frame goes on.
      continue;
    }
    std::visit(
        [&](auto& result) {
          using T = std::decay_t<decltype(result)>;
          if constexpr (std::is_same_v<T, Failed>) {
            call.reply.send(ErrorText{std::move(result.text)});
          } else if constexpr (std::is_same_v<T, AnswerNow>) {
            call.reply.send(std::move(result.answer));
          } else if constexpr (std::is_same_v<T, AfterFrames>) {
            state->pending.push_back(
                {std::move(call.reply), now, FrameWait{capture.frames_done() + result.frames, std::move(result.value)}});
          } else {
            const std::uint64_t ticket = state->next_ticket++;
            if (frame.request_screenshot) frame.request_screenshot(ticket);
            state->pending.push_back({std::move(call.reply), now, ScreenshotWait{ticket, result.region}});
          }
        },
        outcome);
  }
  if (!state->pending.empty() && frame.repaint) frame.repaint->request_repaint();
  app.control = std::move(state);
}

}  // namespace quill::ui::control
