#pragma once
// The rich text (/RC) and default style (/DS) of text boxes, rebuilt from the
// plain text, /DA and /Q. Generated, never parsed.

#include <string>
#include <string_view>

#include <cos/object.hpp>

namespace quill::annot {

// Sets /DS then /RC (existing keys keep their places). Cannot fail.
void rich_text_for_text_box(cos::Dictionary& dict);

// One <p dir="ltr"> element of a line: trailing CRs removed, & < > " escaped,
// and characters XML cannot hold (C0 controls other than tab, LF and CR) dropped.
std::string rich_text_paragraph(std::string_view line);

}  // namespace quill::annot
