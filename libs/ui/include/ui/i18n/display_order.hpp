#pragma once
// Right-to-left translations are stored in visual order, because the
// interface draws every text left to right. Placeholders and key-shortcut
// runs are protected from reordering; a short label's final colon stays last.

#include <string>
#include <string_view>

namespace quill::ui::i18n {

bool is_right_to_left_char(char32_t c);

// The whole text, line by line, in visual order with a right-to-left
// paragraph direction. A text without right-to-left characters is unchanged.
std::string to_display_order(std::string_view logical);

}  // namespace quill::ui::i18n
