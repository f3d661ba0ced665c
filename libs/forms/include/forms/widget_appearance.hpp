#pragma once
// The normal appearance stream of a text, combo-box or list-box widget, drawn
// from the field's value: automatic size, comb cells, password masking,
// multi-line wrapping, list rows with their highlight, rotation, background
// and border.

#include <optional>
#include <string>
#include <vector>

#include <cos/document.hpp>

#include "forms/form_model.hpp"

namespace quill::forms {

struct WidgetAppearance {
  cos::Stream stream;  // not yet added to the document
  // The first character of the drawn text that the chosen font cannot show.
  std::optional<char32_t> first_undrawable;
};

// Reads the document only and never fails. `values` are the text value, or
// the selected export values of a choice field. With `apply_format`, a Text
// or Combo field with one value and an AF format shows the formatted value.
WidgetAppearance widget_appearance(const cos::Document& document, const FormField& field, const FormWidget& widget,
                                   const std::vector<std::string>& values, bool apply_format);

// The line a combo box shows: each value as its option's display text,
// joined with ", ".
std::string combo_text(const std::vector<FieldOption>& options, const std::vector<std::string>& values);

// The lines of a multi-line text wrapped at `limit` points.
std::vector<std::string> wrap_lines(const AppearanceFont& font, std::string_view text, double size, double limit);

}  // namespace quill::forms
