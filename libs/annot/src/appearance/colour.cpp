#include "annot/colour.hpp"

#include <fmt/format.h>

#include "annot/number_format.hpp"

namespace quill::annot {

ColorEntry read_color(const cos::Dictionary& dict, std::string_view key) {
  const cos::Object* value = dict.get(key);
  if (value == nullptr) return {};
  const cos::Array* array = value->as_array();
  if (array == nullptr) return {ColorEntry::Kind::Invalid};
  double n[4] = {};
  for (std::size_t i = 0; i < array->size(); ++i) {
    const auto number = (*array)[i].as_number();
    if (!number) return {ColorEntry::Kind::Invalid};
    if (i < 4) n[i] = *number;
  }
  switch (array->size()) {
    case 0: return {};
    case 1: return {ColorEntry::Kind::Rgb, {n[0], n[0], n[0]}};
    case 3: return {ColorEntry::Kind::Rgb, {n[0], n[1], n[2]}};
    case 4:
      return {ColorEntry::Kind::Rgb, {(1 - n[0]) * (1 - n[3]), (1 - n[1]) * (1 - n[3]), (1 - n[2]) * (1 - n[3])}};
    default: return {ColorEntry::Kind::Invalid};
  }
}

std::string fill_color_op(const Rgb& rgb) {
  return fmt::format("{} {} {} rg\n", fmt_number(rgb[0]), fmt_number(rgb[1]), fmt_number(rgb[2]));
}

std::string stroke_color_op(const Rgb& rgb) {
  return fmt::format("{} {} {} RG\n", fmt_number(rgb[0]), fmt_number(rgb[1]), fmt_number(rgb[2]));
}

}  // namespace quill::annot
