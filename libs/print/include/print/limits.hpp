#pragma once
// Every bound of the print library's content readers, in one place.

#include <cstdint>

namespace quill::print::limits {

// Decoded bytes of one content stream read for the text direction.
inline constexpr std::uint64_t content_bytes = 256ull * 1024 * 1024;
// Forms inside forms followed from a page.
inline constexpr int form_depth = 32;

}  // namespace quill::print::limits
