#include "content/inline_image.hpp"

#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>

#include <cos/parser.hpp>

#include "scan_context.hpp"

namespace quill::content {
namespace {

using cos::parser::is_delimiter;
using cos::parser::is_whitespace;

std::string_view as_text(std::span<const std::uint8_t> data) {
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

bool ends_cleanly(std::span<const std::uint8_t> data, std::size_t after) {
  return after >= data.size() || is_whitespace(data[after]) || is_delimiter(data[after]);
}

// The value of the full key, else of the abbreviated one.
const cos::Object* lookup(const cos::Dictionary& dict, std::string_view full, std::string_view abbreviated) {
  if (const cos::Object* value = dict.get(full)) return value;
  return dict.get(abbreviated);
}

// An Integer, or a finite Real without fractional part, converted with
// saturation.
std::optional<std::int64_t> whole_number(const cos::Object* value) {
  if (value == nullptr) return std::nullopt;
  if (auto integer = value->as_integer()) return *integer;
  if (!value->is_real()) return std::nullopt;
  const double real = *value->as_number();
  if (!std::isfinite(real) || std::trunc(real) != real) return std::nullopt;
  if (real >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (real <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(real);
}

bool is_absent_or_null(const cos::Object* value) { return value == nullptr || value->is_null(); }

// Absent, Null or an empty array: no filter.
bool no_filter_entry(const cos::Object* value) {
  if (is_absent_or_null(value)) return true;
  const cos::Array* array = value->as_array();
  return array != nullptr && array->empty();
}

// The byte length that the image's geometry gives, when the image is
// unfiltered and its geometry is complete and consistent.
std::optional<std::uint64_t> computed_length(const cos::Dictionary& dict) {
  if (!no_filter_entry(dict.get("Filter")) || !no_filter_entry(dict.get("F"))) return std::nullopt;

  static constexpr std::string_view pairs[][2] = {
      {"Width", "W"}, {"Height", "H"}, {"ColorSpace", "CS"}, {"BitsPerComponent", "BPC"}, {"ImageMask", "IM"}};
  for (const auto& pair : pairs) {
    const cos::Object* full = dict.get(pair[0]);
    const cos::Object* abbreviated = dict.get(pair[1]);
    if (full != nullptr && abbreviated != nullptr && !full->eq(*abbreviated)) return std::nullopt;
  }

  const auto width = whole_number(lookup(dict, "Width", "W"));
  const auto height = whole_number(lookup(dict, "Height", "H"));
  if (!width || !height || *width <= 0 || *height <= 0) return std::nullopt;

  bool mask = false;
  if (const cos::Object* flag = lookup(dict, "ImageMask", "IM"); !is_absent_or_null(flag)) {
    const auto value = flag->as_bool();
    if (!value) return std::nullopt;
    mask = *value;
  }

  std::optional<std::int64_t> bits;
  if (const cos::Object* value = lookup(dict, "BitsPerComponent", "BPC"); !is_absent_or_null(value)) {
    bits = whole_number(value);
    if (!bits) return std::nullopt;
  }

  std::uint64_t components = 0;
  if (mask) {
    if (bits && *bits != 1) return std::nullopt;
    components = 1;
    bits = 1;
  } else {
    const cos::Object* space = lookup(dict, "ColorSpace", "CS");
    if (space == nullptr) return std::nullopt;
    std::int64_t max_bits = 0;
    if (space->is_name("G") || space->is_name("DeviceGray")) {
      components = 1, max_bits = 16;
    } else if (space->is_name("RGB") || space->is_name("DeviceRGB")) {
      components = 3, max_bits = 16;
    } else if (space->is_name("CMYK") || space->is_name("DeviceCMYK")) {
      components = 4, max_bits = 16;
    } else if (const cos::Array* array = space->as_array();
               array != nullptr && array->size() == 4 && ((*array)[0].is_name("I") || (*array)[0].is_name("Indexed"))) {
      components = 1, max_bits = 8;
    } else {
      return std::nullopt;
    }
    if (!bits) return std::nullopt;
    const std::int64_t b = *bits;
    if ((b != 1 && b != 2 && b != 4 && b != 8 && b != 16) || b > max_bits) return std::nullopt;
  }

  std::uint64_t row_bits = 0;
  std::uint64_t length = 0;
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(*width), components * static_cast<std::uint64_t>(*bits),
                             &row_bits))
    return std::nullopt;
  const std::uint64_t row_bytes = row_bits / 8 + (row_bits % 8 != 0 ? 1 : 0);
  if (__builtin_mul_overflow(row_bytes, static_cast<std::uint64_t>(*height), &length)) return std::nullopt;
  return length;
}

// The data end `data_end` holds when, after whitespace, a cleanly ended EI
// follows it; gives the offset just past that EI. With `last_byte_rule`, EI
// right at the data end needs a last data byte that is not whitespace.
std::optional<std::size_t> ei_after(detail::ScanContext& context, std::size_t data_end, bool last_byte_rule) {
  const auto data = context.data();
  const std::size_t ei = context.skip_whitespace_from(data_end);
  if (data.size() - ei < 2 || data[ei] != 'E' || data[ei + 1] != 'I' || !ends_cleanly(data, ei + 2))
    return std::nullopt;
  if (last_byte_rule && ei == data_end && data_end > 0 && is_whitespace(data[data_end - 1])) return std::nullopt;
  return ei + 2;
}

// ">" for ASCIIHex and "~>" for ASCII85 data, whose end marker may stand
// right before EI.
std::string_view end_marker(const cos::Dictionary& dict) {
  const cos::Object* filter = lookup(dict, "Filter", "F");
  if (filter == nullptr) return {};
  const cos::Name* name = filter->as_name();
  if (const cos::Array* array = filter->as_array(); array != nullptr && !array->empty())
    name = array->front().as_name();
  if (name == nullptr) return {};
  if (name->bytes == "AHx" || name->bytes == "ASCIIHexDecode") return ">";
  if (name->bytes == "A85" || name->bytes == "ASCII85Decode") return "~>";
  return {};
}

bool is_bi_at(std::string_view gap, std::size_t at) { return gap.size() - at >= 2 && gap.substr(at, 2) == "BI"; }

// Whether the bytes between one candidate EI and the next suggest that the
// first one really ended the image: they hold no binary bytes, or they start
// the next inline image.
bool gap_ends_image(std::string_view gap) {
  bool high = false;
  for (const char c : gap) high = high || static_cast<std::uint8_t>(c) >= 0x80;
  if (!high) return true;
  if (gap.size() == 1 || gap.size() == 2) return false;
  auto separates = [&](std::size_t at) {
    return at >= gap.size() || is_whitespace(static_cast<std::uint8_t>(gap[at])) ||
           is_delimiter(static_cast<std::uint8_t>(gap[at]));
  };
  if (is_bi_at(gap, 0) && gap.size() > 2 && separates(2)) return true;
  for (std::size_t i = 0; i + 2 < gap.size(); ++i) {
    if (is_whitespace(static_cast<std::uint8_t>(gap[i])) && is_bi_at(gap, i + 1) && separates(i + 3)) return true;
  }
  return false;
}

InlineImageRead image_read(cos::Dictionary dict, std::span<const std::uint8_t> data, std::size_t from,
                           std::size_t to, std::size_t end) {
  const std::string_view bytes = as_text(data).substr(from, to - from);
  return {InlineImage{std::move(dict), cos::Bytes(bytes)}, end, true};
}

}  // namespace

namespace detail {

std::size_t ScanContext::skip_whitespace_from(std::size_t from) {
  const std::size_t n = data_.size();
  if (from >= n) return n;
  auto next = whitespace_runs_.upper_bound(from);
  if (next != whitespace_runs_.begin()) {
    const auto holding = std::prev(next);
    if (from < holding->second) return holding->second;
  }
  std::size_t position = from;
  while (position < n) {
    if (next != whitespace_runs_.end() && position == next->first) {
      position = next->second;
      whitespace_runs_.erase(next);
      break;
    }
    if (!is_whitespace(data_[position])) break;
    ++position;
  }
  if (position > from) whitespace_runs_.emplace(from, position);
  return position;
}

InlineImageRead read_inline_image(ScanContext& context, std::size_t bi_offset, std::size_t after_bi,
                                  std::size_t* dictionary_read_end) {
  const auto data = context.data();
  const std::size_t n = data.size();

  // A. The dictionary up to ID.
  cos::parser::Cursor cursor(data, std::min(after_bi, n));
  cos::Dictionary dict;
  bool id_found = false;
  std::size_t failure_offset = n;
  for (;;) {
    cursor.skip_whitespace();
    if (cursor.match_keyword("ID")) {
      id_found = true;
      break;
    }
    const std::size_t key_start = cursor.position();
    const cos::Error* error = nullptr;
    auto key = cos::parser::parse_object(cursor, 0);
    std::expected<cos::Object, cos::Error> value;
    if (!key) {
      error = &key.error();
    } else if (key->is_name()) {
      value = cos::parser::parse_object(cursor, 0);
      if (value) {
        dict.set(key->as_name()->bytes, std::move(*value));
        continue;
      }
      error = &value.error();
    }
    failure_offset = key_start;
    if (dictionary_read_end != nullptr) {
      std::size_t read_end = cursor.position();
      if (const auto* syntax = error ? std::get_if<cos::Error::Syntax>(&error->detail) : nullptr)
        read_end = std::max(read_end, std::min(syntax->offset, n));
      *dictionary_read_end = read_end;
    }
    break;
  }
  if (!id_found && failure_offset >= n) return {InlineImage{std::move(dict), {}}, n, false};

  // C1. Without ID the image is lost; skip to the first EI that could end it.
  if (!id_found) {
    const auto ei = find_inline_image_end(data, failure_offset);
    return {std::nullopt, ei ? ei->after_ei : n, true};
  }

  // The byte after ID separates it from the data, whatever it is.
  const std::size_t start = std::min(cursor.position() + 1, n);

  // C2. The length the geometry gives.
  if (const auto length = computed_length(dict); length && *length < n - start) {
    const std::size_t data_end = start + static_cast<std::size_t>(*length);
    if (const auto end = ei_after(context, data_end, true)) return image_read(std::move(dict), data, start, data_end, *end);
  }

  // C3. The length the dictionary states.
  if (const auto length = whole_number(lookup(dict, "L", "Length"));
      length && *length >= 0 && static_cast<std::uint64_t>(*length) < n - start) {
    const std::size_t data_end = start + static_cast<std::size_t>(*length);
    if (const auto end = ei_after(context, data_end, false))
      return image_read(std::move(dict), data, start, data_end, *end);
  }

  // C4. Search for EI; a later EI wins while the bytes between look binary
  // and do not start another image.
  const std::string_view marker = end_marker(dict);
  auto current = find_inline_image_end(data, start, marker);
  if (!current) return image_read(std::move(dict), data, start, n, n);
  for (;;) {
    const auto next = find_inline_image_end(data, current->after_ei, marker);
    if (!next) break;
    const std::string_view gap = as_text(data).substr(current->after_ei, next->data_end - current->after_ei);
    if (gap_ends_image(gap)) break;
    current = next;
  }
  return image_read(std::move(dict), data, start, current->data_end, current->after_ei);
}

}  // namespace detail

InlineImageRead parse_inline_image(std::span<const std::uint8_t> data, std::size_t bi_offset,
                                   std::size_t after_bi) {
  detail::ScanContext context(data);
  return detail::read_inline_image(context, bi_offset, after_bi, nullptr);
}

std::optional<InlineImageEnd> find_inline_image_end(std::span<const std::uint8_t> data, std::size_t from,
                                                    std::string_view end_marker) {
  const std::size_t n = data.size();
  if (from >= n || n - from < 2) return std::nullopt;
  if (data[from] == 'E' && data[from + 1] == 'I' && ends_cleanly(data, from + 2)) return InlineImageEnd{from, from + 2};

  const std::string_view text = as_text(data);
  for (std::size_t ei = text.find("EI", from + 1); ei != std::string_view::npos; ei = text.find("EI", ei + 1)) {
    const std::size_t p = ei - 1;  // the byte before EI, at or after `from`
    if (!ends_cleanly(data, ei + 2)) continue;
    if (is_whitespace(data[p])) return InlineImageEnd{p, ei + 2};
    if (!end_marker.empty() && ei - from >= end_marker.size() &&
        text.substr(ei - end_marker.size(), end_marker.size()) == end_marker)
      return InlineImageEnd{ei, ei + 2};
  }
  return std::nullopt;
}

}  // namespace quill::content
