#include "measure/page_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "measure/limits.hpp"

namespace quill::measure {

namespace {

constexpr Box default_box = {0, 0, 612, 792};

cos::ObjectPtr resolved_entry(const cos::Dictionary& page, const cos::Document& document, std::string_view key) {
  const cos::Object* value = page.get(key);
  if (value == nullptr) return nullptr;
  return document.resolve(*value);
}

}  // namespace

std::optional<Box> read_rect(const cos::Document& document, const cos::Object* value) {
  if (value == nullptr) return std::nullopt;
  const cos::ObjectPtr resolved = document.resolve(*value);
  const cos::Array* array = resolved->as_array();
  if (array == nullptr) return std::nullopt;
  std::vector<double> numbers;
  for (const cos::Object& element : *array) {
    const cos::ObjectPtr item = document.resolve(element);
    if (const auto n = item->as_number()) numbers.push_back(*n);
  }
  if (numbers.size() != 4) return std::nullopt;
  for (double n : numbers) {
    if (!std::isfinite(n)) return std::nullopt;
  }
  return Box{std::min(numbers[0], numbers[2]), std::min(numbers[1], numbers[3]), std::max(numbers[0], numbers[2]),
             std::max(numbers[1], numbers[3])};
}

Box page_crop_box(const cos::Dictionary& page, const cos::Document& document) {
  const Box media = read_rect(document, page.get("MediaBox")).value_or(default_box);
  const auto crop = read_rect(document, page.get("CropBox"));
  if (!crop) return media;
  const Box both = {std::max(media[0], (*crop)[0]), std::max(media[1], (*crop)[1]), std::min(media[2], (*crop)[2]),
                    std::min(media[3], (*crop)[3])};
  if (both[2] > both[0] && both[3] > both[1]) return both;
  return media;
}

int page_rotation(const cos::Dictionary& page, const cos::Document& document) {
  const cos::ObjectPtr value = resolved_entry(page, document, "Rotate");
  if (!value) return 0;
  std::int64_t r = 0;
  if (const auto i = value->as_integer()) {
    r = *i;
  } else if (value->is_real()) {
    const double d = *value->as_number();
    if (!std::isfinite(d) || std::trunc(d) != d) return 0;
    if (d >= 9.2233720368547758e18) {
      r = std::numeric_limits<std::int64_t>::max();
    } else if (d <= -9.2233720368547758e18) {
      r = std::numeric_limits<std::int64_t>::min();
    } else {
      r = static_cast<std::int64_t>(d);
    }
  } else {
    return 0;
  }
  std::int64_t m = r % 360;
  if (m < 0) m += 360;
  return m % 90 == 0 ? static_cast<int>(m) : 0;
}

double page_user_unit(const cos::Dictionary& page, const cos::Document& document) {
  const cos::ObjectPtr value = resolved_entry(page, document, "UserUnit");
  if (!value) return 1;
  const auto x = value->as_number();
  if (!x || std::isnan(*x)) return 1;
  if (*x > max_user_unit) return max_user_unit;
  if (*x < 1) return 1;
  return *x;
}

std::array<double, 2> page_view_size(const cos::Dictionary& page, const cos::Document& document) {
  const Box box = page_crop_box(page, document);
  const double unit = page_user_unit(page, document);
  const double w = (box[2] - box[0]) * unit;
  const double h = (box[3] - box[1]) * unit;
  const int r = page_rotation(page, document);
  if (r == 90 || r == 270) return {h, w};
  return {w, h};
}

std::array<double, 6> page_view_matrix(const cos::Dictionary& page, const cos::Document& document) {
  const Box b = page_crop_box(page, document);
  std::array<double, 6> m;
  switch (page_rotation(page, document)) {
    case 90: m = {0, 1, -1, 0, b[2], b[1]}; break;
    case 180: m = {-1, 0, 0, -1, b[2], b[3]}; break;
    case 270: m = {0, -1, 1, 0, b[0], b[3]}; break;
    default: m = {1, 0, 0, 1, b[0], b[1]}; break;
  }
  const cos::ObjectPtr value = resolved_entry(page, document, "UserUnit");
  if (value && value->is_number()) {
    const double u = page_user_unit(page, document);
    if (u != 1) {
      for (int i = 0; i < 4; ++i) m[i] /= u;
    }
  }
  return m;
}

}  // namespace quill::measure
