// The text-debug switch: while BRIGHTFOLIO_TEXT_DEBUG is set (any value,
// empty included) the glyph capture writes one line per glyph to standard
// error. Read from the environment once per process, on first use.
#pragma once

namespace quill::render {

bool text_debug_enabled();

}  // namespace quill::render
