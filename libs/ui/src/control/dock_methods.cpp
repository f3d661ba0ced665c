// "ui.dock" and "ui.dock.reset": the dock request answers at once.
#include "ui/control/methods.hpp"
#include "ui/dock/dock_request.hpp"

namespace quill::ui::control {

ExecOutcome method_dock(App& app, const Json& params, bool reset) {
  auto reply = dock_operation(app, reset, params);
  if (!reply) return AnswerNow{ErrorText{std::move(reply.error())}};
  return AnswerNow{std::move(*reply)};
}

}  // namespace quill::ui::control
