#pragma once

#include <cstdint>

namespace quill::filters::detail {

// PDF white space: NUL, TAB, LF, FF, CR and SPACE.
inline bool is_pdf_whitespace(std::uint8_t c) {
    return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}

}  // namespace quill::filters::detail
