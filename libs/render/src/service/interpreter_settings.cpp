#include "render/interpreter_settings.hpp"

namespace quill::render {

InterpreterSettings make_interpreter_settings(std::shared_ptr<const InterpreterList> list, std::uint8_t flag) {
  return InterpreterSettings{std::move(list), flag != 0};
}

JobSettings settings_for_job(const InterpreterSettings& settings, std::shared_ptr<WarningRecord> warnings) {
  return JobSettings{settings, std::move(warnings), nullptr};
}

void record_warning(WarningRecord& record, int kind) {
  if (kind != static_cast<int>(InterpreterWarning::ContentIncomplete)) return;
  auto list = record.lock();
  if (list->empty()) list->push_back(InterpreterWarning::ContentIncomplete);
}

}  // namespace quill::render
