// The page interpreter's settings for a handle, and the per-job copy with its
// warning record and cancel flag.
//
// The font resolver is not a field here: it is installed into every
// interpreter context the library creates (see font_selection.hpp) and shared
// by all jobs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/guarded.hpp"
#include "render/handle_options.hpp"
#include "render/shared_flag.hpp"

namespace quill::render {

// The interpreter's warning kinds that results carry. Kind 2: the page content
// could not be run to its end.
enum class InterpreterWarning : std::uint8_t { ContentIncomplete = 2 };

// Shared between a job's warning hook and its caller, who takes the contents
// out after the job.
using WarningRecord = Guarded<std::vector<InterpreterWarning>>;

struct InterpreterSettings {
  std::shared_ptr<const InterpreterList> list;
  // Only links and form fields among the annotations are drawn.
  bool links_and_fields_only = false;
};

// From the handle options' list and flag byte.
InterpreterSettings make_interpreter_settings(std::shared_ptr<const InterpreterList> list, std::uint8_t flag);

struct JobSettings {
  InterpreterSettings interpreter;
  std::shared_ptr<WarningRecord> warnings;
  // Watched by the interpreter: raising it abandons the job.
  FlagPtr cancel;
};

// A copy of the settings whose warnings go to `warnings`.
JobSettings settings_for_job(const InterpreterSettings& settings, std::shared_ptr<WarningRecord> warnings);

// The warning hook: kind 2 adds one entry while the record is empty; other
// kinds are ignored.
void record_warning(WarningRecord& record, int kind);

}  // namespace quill::render
