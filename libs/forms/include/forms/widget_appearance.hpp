#pragma once
// The normal appearance stream of a text or choice widget.
//
// For now one line of the value in Helvetica (WinAnsiEncoding) at the
// default appearance's size, laid into the widget's box; the full builder of
// text, comb, multi-line and list-box appearances replaces it here.

#include <optional>
#include <string>
#include <vector>

#include <cos/document.hpp>

#include "forms/form_model.hpp"

namespace quill::forms {

struct WidgetAppearance {
  cos::Stream stream;
  // The first character of the shown text that the standard fonts could not draw.
  std::optional<char32_t> undrawn;
};

// Reads the document only. With `apply_format`, a Text or Combo field with
// one value and a recognised format shows the value's display text.
WidgetAppearance widget_appearance(const cos::Document& document, const FormField& field, const FormWidget& widget,
                                   const std::vector<std::string>& values, bool apply_format);

}  // namespace quill::forms
