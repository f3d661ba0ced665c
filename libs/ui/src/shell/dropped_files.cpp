#include "ui/shell/dropped_files.hpp"

namespace quill::ui::shell {

bool has_dropped_files(const InputLog& log) {
  for (const LoggedEvent& logged : log.events())
    if (std::holds_alternative<FilesDropped>(logged.event)) return true;
  return false;
}

}  // namespace quill::ui::shell
