#pragma once
// Unicode White_Space, for trimming titles the user typed.

#include <string_view>

#include <cos/text_helpers.hpp>

namespace quill::organize::detail {

using rt::is_white_space;

// The text without White_Space at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace quill::organize::detail
