#pragma once
// Dropped files in a frame's raw input. Interface thread only.

#include "ui/shell/input_log.hpp"

namespace quill::ui::shell {

// Whether the frame holds dropped files (the frame then asks for another).
bool has_dropped_files(const InputLog& log);

}  // namespace quill::ui::shell
