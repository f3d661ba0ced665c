#include "ui/forms/common_values.hpp"

#include <algorithm>

#include <forms/field_regeneration.hpp>

namespace quill::ui::forms {

namespace {

constexpr std::uint32_t kMultiline = 4096;

const quill::forms::FormField* find_field(const quill::forms::FormModel& model, const std::string& name) {
  auto it = std::find_if(model.fields.begin(), model.fields.end(), [&](const auto& f) { return f.name == name; });
  return it == model.fields.end() ? nullptr : &*it;
}

}  // namespace

std::optional<Common<FieldColor>> common_color(const std::vector<FieldColor>& colors) {
  if (colors.empty() || colors.front().code == 2) return std::nullopt;
  const FieldColor& first = colors.front();
  Common<FieldColor> out{first, false};
  for (std::size_t i = 1; i < colors.size() && !out.mixed; ++i) {
    const FieldColor& c = colors[i];
    // NaN components never compare equal.
    const bool same = ((c.code & first.code) != 0 && c.components == first.components &&
                       std::none_of(c.components.begin(), c.components.end(), [](float v) { return std::isnan(v); })) ||
                      (c.code == 0 && first.code == 0);
    out.mixed = !same;
  }
  return out;
}

std::optional<Common<bool>> common_multiline_flag(const quill::forms::FormModel& model,
                                                  const std::vector<std::string>& selected) {
  if (selected.empty()) return std::nullopt;
  auto flag = [&](const std::string& name) {
    const auto* field = find_field(model, name);
    return field && (field->flags & kMultiline) != 0;
  };
  Common<bool> out{flag(selected.front()), false};
  for (std::size_t i = 1; i < selected.size() && !out.mixed; ++i) out.mixed = flag(selected[i]) != out.value;
  return out;
}

std::uint8_t check_style_code(FieldCheckStyle style) {
  return style ? static_cast<std::uint8_t>(*style) : kNoCheckStyle;
}

std::optional<Common<FieldCheckStyle>> common_check_style(const cos::Document& document,
                                                          const quill::forms::FormModel& model,
                                                          const std::vector<std::string>& selected) {
  if (selected.empty()) return std::nullopt;
  auto style = [&](const std::string& name) -> FieldCheckStyle {
    const auto* field = find_field(model, name);
    if (!field || (field->kind != quill::forms::FieldKind::CheckBox && field->kind != quill::forms::FieldKind::Radio))
      return std::nullopt;
    return quill::forms::field_check_style(document, *field);
  };
  Common<FieldCheckStyle> out{style(selected.front()), false};
  for (std::size_t i = 1; i < selected.size() && !out.mixed; ++i) out.mixed = style(selected[i]) != out.value;
  return out;
}

}  // namespace quill::ui::forms
