// Log records of the render library. Until the program's logging exists,
// records go to standard error, one line each:
// "2024-01-31T09:45:00.123Z ERROR [thread] target: message".
#pragma once

#include <string_view>

namespace quill::render {

void log_error(std::string_view target, std::string_view message);

}  // namespace quill::render
