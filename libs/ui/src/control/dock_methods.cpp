// "ui.dock" and "ui.dock.reset": rearranging the window's panels.
#include "ui/app.hpp"
#include "ui/control/methods.hpp"

namespace quill::ui::control {

ExecOutcome method_dock(App&, const Json&, bool) {
  return AnswerNow{ErrorText{"the panel layout can't be rearranged in this version"}};
}

}  // namespace quill::ui::control
