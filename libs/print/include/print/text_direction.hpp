#pragma once
// Which way a page's text runs as the page is shown, so that printing can
// turn pages whose text reads upwards. Pure; any thread.

#include <cstdint>

#include <cos/document.hpp>

namespace quill::print {

// Counts the text-showing operations of the page, also inside the forms it
// draws: +1 for each whose baseline points more up than sideways on the
// displayed page (its /Rotate applied), -1 for each that points more down.
// True when the total is positive; false for a page that can't be read.
bool page_text_runs_upward(const cos::Document& document, std::uint64_t page_index);

}  // namespace quill::print
