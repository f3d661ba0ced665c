// Looking numbers up in the index, and the row formats both readers share.

#include "cos/xref.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "xref_internal.hpp"

namespace quill::cos {

namespace xref_detail {

std::optional<std::uint64_t> parse_offset_token(std::string_view token) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char ch : token) {
    if (ch < '0' || ch > '9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(ch - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::uint16_t parse_generation_token(std::string_view token) {
  auto value = parse_offset_token(token);
  if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return 0;
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(*value, 65535));
}

std::optional<std::uint32_t> header_number_at(FileBytes file, std::uint64_t pos) {
  if (pos >= file.size()) return std::nullopt;
  // A header fits in a short window; reading no further keeps many checks
  // that point at one long run of bytes from rereading it each time.
  constexpr std::uint64_t window = 1024;
  std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), pos + window));
  parser::Cursor cursor(file, end, static_cast<std::size_t>(pos));
  cursor.skip_whitespace();
  auto number = parse_offset_token(cursor.read_token());
  cursor.skip_whitespace();
  auto generation = parse_offset_token(cursor.read_token());
  if (!number || !generation || !cursor.match_keyword("obj")) return std::nullopt;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(*number, 4294967295ULL));
}

TableRow read_table_row(parser::Cursor& cursor) {
  TableRow row;
  cursor.skip_whitespace();
  row.start = cursor.position();
  row.offset = cursor.read_token();
  cursor.skip_whitespace();
  row.generation = cursor.read_token();
  cursor.skip_whitespace();
  row.type = cursor.read_token();
  return row;
}

namespace {
std::uint64_t read_big_endian(const std::uint8_t* p, std::uint64_t width) {
  std::uint64_t value = 0;
  for (std::uint64_t i = 0; i < width; ++i) value = (value << 8) | p[i];
  return value;
}
}  // namespace

StreamRow read_stream_row(const std::uint8_t* row, const std::array<std::uint64_t, 3>& widths) {
  StreamRow r;
  r.type = widths[0] == 0 ? 1 : read_big_endian(row, widths[0]);
  r.field2 = read_big_endian(row + widths[0], widths[1]);
  r.field3 = read_big_endian(row + widths[0] + widths[1], widths[2]);
  return r;
}

std::optional<XrefEntry> stream_row_entry(const StreamRow& row) {
  auto generation = static_cast<std::uint16_t>(std::min<std::uint64_t>(row.field3, 65535));
  switch (row.type) {
    case 0:
      return XrefEntry::free(generation);
    case 1:
      if (row.field2 == 0) return std::nullopt;
      return XrefEntry::in_file(generation, row.field2);
    case 2:
      return XrefEntry::compressed(static_cast<std::uint32_t>(std::min<std::uint64_t>(row.field2, 4294967295ULL)),
                                   static_cast<std::uint32_t>(std::min<std::uint64_t>(row.field3, 4294967295ULL)));
    default:
      return std::nullopt;
  }
}

void record_entry(XrefMap& map, std::vector<std::uint32_t>& suspects, std::uint32_t number, const XrefEntry& entry) {
  auto [it, inserted] = map.try_emplace(number, entry);
  if (!inserted && !(it->second == entry)) suspects.push_back(number);
}

std::optional<std::int64_t> integral_value(const Object& object) {
  if (auto i = object.as_integer()) return *i;
  if (object.is_real()) {
    double d = std::get<double>(object.value());
    if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
    if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

std::optional<XrefEntry> lookup_in_pairs(const std::vector<XrefSectionPair>& pairs, std::uint32_t number,
                                         FileBytes file) {
  // The first pair with any entry decides; within a pair the hybrid stream
  // fills in what the table leaves out or marks free.
  for (const auto& pair : pairs) {
    auto found = pair.main.entry(number, file);
    if ((!found || found->is_free()) && pair.hybrid) {
      if (auto hybrid = pair.hybrid->entry(number, file)) found = hybrid;
    }
    if (found) return found;
  }
  return std::nullopt;
}

std::string renumbering_warning(std::uint64_t offset) {
  return fmt::format("xref subsection at {} is numbered from 1 but begins with object 0's entry; read from 0", offset);
}

}  // namespace xref_detail

using namespace xref_detail;

namespace {

// The subsection holding number, by bisection on first.
const XrefSubsection* find_subsection(const std::vector<XrefSubsection>& subsections, std::uint32_t number) {
  auto it = std::upper_bound(subsections.begin(), subsections.end(), number,
                             [](std::uint32_t n, const XrefSubsection& s) { return n < s.first; });
  if (it == subsections.begin()) return nullptr;
  --it;
  if (std::uint64_t{number} - it->first >= it->count) return nullptr;
  return &*it;
}

bool is_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    std::uint32_t min = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      min = 0x10000;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    std::uint32_t cp = c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

}  // namespace

std::optional<XrefEntry> XrefSection::entry(std::uint32_t number, FileBytes file) const {
  const XrefSubsection* sub = find_subsection(subsections, number);
  if (!sub) return std::nullopt;
  std::uint64_t index = std::uint64_t{number} - sub->first;
  if (sub->stride != 0 && index > (std::numeric_limits<std::uint64_t>::max() - sub->start) / sub->stride)
    return std::nullopt;
  std::uint64_t pos = sub->start + index * sub->stride;

  if (is_stream) {
    std::uint64_t width = widths[0] + widths[1] + widths[2];
    if (!data || width == 0 || pos > data->size() || data->size() - pos < width) return std::nullopt;
    return stream_row_entry(read_stream_row(data->data() + pos, widths));
  }

  if (pos >= file.size()) return std::nullopt;
  parser::Cursor cursor(file, static_cast<std::size_t>(pos));
  TableRow row = read_table_row(cursor);
  if (row.type.size() != 1) return std::nullopt;
  if (!is_utf8(row.generation)) return std::nullopt;
  std::uint16_t generation = parse_generation_token(row.generation);
  if (row.type[0] == 'f') return XrefEntry::free(generation);
  if (row.type[0] == 'n') {
    auto offset = parse_offset_token(row.offset);
    if (!offset || *offset == 0) return std::nullopt;
    return XrefEntry::in_file(generation, *offset);
  }
  return std::nullopt;
}

void XrefSection::numbers(std::vector<std::uint32_t>& out) const {
  std::uint64_t width = widths[0] + widths[1] + widths[2];
  for (const auto& sub : subsections) {
    std::uint64_t count = sub.count;
    if (is_stream) {
      // Only the rows actually present in the decoded data.
      std::uint64_t size = data ? data->size() : 0;
      std::uint64_t present = (width == 0 || sub.start >= size) ? 0 : (size - sub.start) / width;
      count = std::min(count, present);
    }
    for (std::uint64_t i = 0; i < count; ++i) out.push_back(static_cast<std::uint32_t>(sub.first + i));
  }
}

const XrefMap* XrefTable::map() const {
  if (auto* r = std::get_if<Rebuilt>(&shape)) return r->map.get();
  return nullptr;
}

std::optional<XrefEntry> XrefTable::lookup(std::uint32_t number, FileBytes file) const {
  if (auto* r = std::get_if<Rebuilt>(&shape)) {
    if (!r->map) return std::nullopt;
    auto it = r->map->find(number);
    if (it == r->map->end()) return std::nullopt;
    return it->second;
  }
  return lookup_in_pairs(std::get<Sections>(shape).pairs, number, file);
}

std::vector<std::uint32_t> XrefTable::numbers_in_use(FileBytes file) const {
  std::vector<std::uint32_t> out;
  if (auto* r = std::get_if<Rebuilt>(&shape)) {
    if (!r->map) return out;
    for (const auto& [number, entry] : *r->map)
      if (entry.in_use()) out.push_back(number);
    return out;
  }
  const auto& pairs = std::get<Sections>(shape).pairs;
  std::vector<std::uint32_t> numbers;
  if (pairs.size() == 1 && !pairs.front().hybrid) {
    pairs.front().main.numbers(numbers);
  } else {
    for (const auto& pair : pairs) {
      pair.main.numbers(numbers);
      if (pair.hybrid) pair.hybrid->numbers(numbers);
    }
  }
  // Subsections of one section ascend without overlapping; sorting guards the
  // general case at no cost for that one.
  if (!std::is_sorted(numbers.begin(), numbers.end())) std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  for (auto n : numbers) {
    auto entry = lookup(n, file);
    if (entry && entry->in_use()) out.push_back(n);
  }
  return out;
}

std::uint32_t XrefIndex::highest_listed() const {
  if (const XrefMap* m = table.map()) return m->empty() ? 0 : m->rbegin()->first;
  return highest_number;
}

bool XrefIndex::any_entries() const {
  if (const XrefMap* m = table.map()) return !m->empty();
  return has_entries;
}

}  // namespace quill::cos
