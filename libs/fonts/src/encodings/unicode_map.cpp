#include "fonts/unicode_map.hpp"

#include <algorithm>

#include "fonts/limits.hpp"
#include "utf8.hpp"

namespace quill::fonts {
namespace {

bool is_high_surrogate(std::uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(std::uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Decodes units[0..n) with the last unit replaced by `last`.
std::string decode_units(const std::vector<std::uint16_t>& units, std::uint16_t last) {
  std::string out;
  const std::size_t n = units.size();
  auto unit = [&](std::size_t i) { return i + 1 == n ? last : units[i]; };
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint16_t u = unit(i);
    if (is_high_surrogate(u) && i + 1 < n && is_low_surrogate(unit(i + 1))) {
      utf8::append(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else if (is_high_surrogate(u) || is_low_surrogate(u)) {
      utf8::append(out, utf8::replacement);
    } else {
      utf8::append(out, u);
    }
  }
  return out;
}

}  // namespace

std::string UnicodeRange::text_for(std::uint32_t code) const {
  if (base.empty()) return {};
  const std::uint32_t offset = code < low ? 0 : code - low;
  return decode_units(base, static_cast<std::uint16_t>(base.back() + offset));
}

std::optional<std::string> UnicodeMap::lookup(std::uint32_t code) const {
  const UnicodeRange* range = nullptr;
  if (code < dense_code_limit) {
    if (code < dense_ranges.size() && dense_ranges[code] < ranges.size()) range = &ranges[dense_ranges[code]];
  } else if (auto found = range_index.find(code)) {
    range = &ranges[*found];
  }

  const bool may_have_single =
      code >= dense_code_limit ||
      (code / 64 < single_bits.size() && (single_bits[code / 64] >> (code % 64)) & 1);
  if (may_have_single) {
    if (auto it = singles.find(code); it != singles.end()) {
      if (range != nullptr && range->order >= it->second.order) return range->text_for(code);
      return it->second.text;
    }
  }
  if (range != nullptr) return range->text_for(code);
  if (auto it = encoding_text.find(code); it != encoding_text.end()) return it->second;
  return std::nullopt;
}

void UnicodeMap::rebuild_indexes() {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> bounds;
  bounds.reserve(ranges.size());
  for (const auto& r : ranges) bounds.emplace_back(r.low, r.high);
  range_index = IntervalIndex::build(bounds, IntervalIndex::Winner::Latest);

  const auto& segments = range_index.segments();
  std::uint64_t dense_length = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (!segments[i].covered || segments[i].start > dense_code_limit - 1) continue;
    // A covered segment is never the last one, so it always has an end.
    const std::uint64_t end = i + 1 < segments.size() ? segments[i + 1].start : dense_code_limit;
    dense_length = std::max(dense_length, std::min<std::uint64_t>(end, dense_code_limit));
  }
  dense_ranges.assign(dense_length, no_range);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (!segments[i].covered || segments[i].start >= dense_length) continue;
    const std::uint64_t end =
        std::min<std::uint64_t>(i + 1 < segments.size() ? segments[i + 1].start : dense_length, dense_length);
    std::fill(dense_ranges.begin() + static_cast<std::ptrdiff_t>(segments[i].start),
              dense_ranges.begin() + static_cast<std::ptrdiff_t>(end), segments[i].range);
  }

  std::uint32_t largest = 0;
  bool any = false;
  for (const auto& [code, single] : singles) {
    if (code < dense_code_limit) {
      largest = std::max(largest, code);
      any = true;
    }
  }
  single_bits.assign(any ? largest / 64 + 1 : 0, 0);
  for (const auto& [code, single] : singles) {
    if (code < dense_code_limit) single_bits[code / 64] |= std::uint64_t{1} << (code % 64);
  }
}

std::vector<std::uint16_t> utf16be_units(std::string_view bytes) {
  if (bytes.size() > 2 * max_destination_units) bytes = bytes.substr(0, 2 * max_destination_units);
  std::vector<std::uint16_t> units;
  units.reserve((bytes.size() + 1) / 2);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const auto high = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[i]) << 8);
    const auto low = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    units.push_back(static_cast<std::uint16_t>(high | low));
  }
  return units;
}

std::string utf16be_text(std::string_view bytes) {
  const auto units = utf16be_units(bytes);
  if (units.empty()) return {};
  return decode_units(units, units.back());
}

}  // namespace quill::fonts
