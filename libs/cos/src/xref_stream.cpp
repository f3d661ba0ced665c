// Cross-reference stream sections (/Type /XRef): binary rows of three
// big-endian fields, decoded once and kept shared.

#include <algorithm>
#include <limits>

#include "cos/keyword_index.hpp"
#include "cos/limits.hpp"
#include "xref_internal.hpp"

namespace quill::cos {

using namespace xref_detail;

namespace {

inline constexpr std::int64_t max_field_width = 8;  // bytes of one field: a u64

struct IndexPair {
  std::uint64_t first = 0;
  std::uint64_t count = 0;
};

// S1 to S5: the stream, its widths and the (first, count) pairs it lists.
struct StreamSource {
  Stream stream;
  std::array<std::uint64_t, 3> widths{};
  std::uint64_t row_width = 0;
  std::vector<IndexPair> pairs;
};

std::expected<StreamSource, Error> read_source(const Document& document, std::uint64_t offset) {
  FileBytes file = document.file_bytes();
  auto index = KeywordIndex::for_buffer(document.file);
  auto parsed = parser::parse_indirect_object(file, file.size(), nullptr, static_cast<std::size_t>(offset),
                                              parser::LengthResolver{}, index.get());
  if (!parsed) return std::unexpected(parsed.error());
  auto at = static_cast<std::size_t>(offset);
  auto* stream = parsed->object.as_stream_mut();
  if (!stream) return std::unexpected(Error::syntax("expected xref table or stream", at));

  StreamSource source;
  source.stream = std::move(*stream);
  const Dictionary& dict = source.stream.dict;
  const Object* type = dict.get("Type");
  if (!type || !type->is_name("XRef"))
    return std::unexpected(Error::syntax("stream at startxref is not /Type /XRef", at));

  const Object* w = dict.get("W");
  const Array* w_array = w ? w->as_array() : nullptr;
  if (!w_array || w_array->size() < 3) return std::unexpected(Error::syntax("xref stream /W invalid", at));
  for (std::size_t i = 0; i < 3; ++i) {
    auto v = integral_value((*w_array)[i]).value_or(0);
    source.widths[i] = static_cast<std::uint64_t>(std::clamp<std::int64_t>(v, 0, max_field_width));
  }
  source.row_width = source.widths[0] + source.widths[1] + source.widths[2];
  if (source.row_width == 0) return std::unexpected(Error::syntax("xref stream row width 0", at));

  std::int64_t size = 0;
  if (const Object* s = dict.get("Size")) size = std::max<std::int64_t>(integral_value(*s).value_or(0), 0);
  std::vector<std::int64_t> numbers;
  const Object* index_entry = dict.get("Index");
  if (const Array* index_array = index_entry ? index_entry->as_array() : nullptr) {
    for (const auto& element : *index_array)
      if (element.is_number())
        if (auto v = integral_value(element)) numbers.push_back(*v);
  } else {
    numbers = {0, size};
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
    std::int64_t first = numbers[i];
    std::int64_t count = numbers[i + 1];
    // A negative first number would wrap round the number space.
    if (first < 0 || static_cast<std::uint64_t>(first) >= two_pow_32 || count < 0 ||
        static_cast<std::uint64_t>(count) > two_pow_32 - static_cast<std::uint64_t>(first))
      return std::unexpected(Error::syntax("invalid xref object range", at));
    source.pairs.push_back({static_cast<std::uint64_t>(first), static_cast<std::uint64_t>(count)});
  }
  return source;
}

std::expected<Buffer, Error> decode_rows(const Document& document, const StreamSource& source,
                                         std::uint64_t cap) {
  std::uint64_t limit = std::min(document.decode_limit, source.row_width * limits::max_xref_stream_rows);
  limit = std::min(limit, cap);
  auto decoded = source.stream.decode_lenient(limit);
  if (!decoded) return std::unexpected(decoded.error());
  return std::move(*decoded);
}

}  // namespace

namespace xref_detail {

std::expected<XrefMapSection, Error> read_stream_into_map(const Document& document, std::uint64_t offset,
                                                          XrefMap& section_map,
                                                          std::vector<std::uint32_t>& suspects) {
  auto source = read_source(document, offset);
  if (!source) return std::unexpected(source.error());
  auto data = decode_rows(document, *source, std::numeric_limits<std::uint64_t>::max());
  if (!data) return std::unexpected(data.error());

  std::uint64_t rows = data->size() / source->row_width;
  std::uint64_t row = 0;
  std::uint64_t missing = 0;
  for (const auto& pair : source->pairs) {
    // Rows the data does not hold (corrupt or cut data) leave their numbers
    // as suspects: the objects are looked for by their headers.
    for (std::uint64_t i = std::min(pair.count, rows - std::min(rows, row)); i < pair.count && i < two_pow_32; ++i)
      if (pair.first + i != 0 && missing++ < limits::max_missing_row_suspects)
        suspects.push_back(static_cast<std::uint32_t>(pair.first + i));
    for (std::uint64_t i = 0; i < pair.count && row < rows; ++i, ++row) {
      auto number = static_cast<std::uint32_t>(pair.first + i);
      StreamRow r = read_stream_row(data->data() + row * source->row_width, source->widths);
      auto generation = static_cast<std::uint16_t>(std::min<std::uint64_t>(r.field3, 65535));
      switch (r.type) {
        case 0:
          record_entry(section_map, suspects, number, XrefEntry::free(generation));
          break;
        case 1:
          if (r.field2 != 0)
            record_entry(section_map, suspects, number, XrefEntry::in_file(generation, r.field2));
          else if (number != 0)
            suspects.push_back(number);
          break;
        case 2:
          record_entry(section_map, suspects, number, *stream_row_entry(r));
          break;
        default:
          suspects.push_back(number);
          break;
      }
    }
  }
  return XrefMapSection{std::move(source->stream.dict), true};
}

std::expected<XrefSectionRead, Error> read_stream_on_demand(const Document& document, std::uint64_t offset) {
  auto source = read_source(document, offset);
  if (!source) return std::unexpected(source.error());

  // Limits and order that the arithmetic lookup needs, checked before decoding.
  std::uint64_t listed = 0;
  std::uint64_t previous_end = 0;
  bool have_previous = false;
  for (const auto& pair : source->pairs) {
    listed += pair.count;
    if (listed > limits::max_on_demand_xref_entries) return XrefSectionRead{};
    if (pair.count == 0) continue;
    if (have_previous && pair.first < previous_end) return XrefSectionRead{};
    previous_end = pair.first + pair.count;
    have_previous = true;
  }
  if (listed * source->row_width > limits::max_on_demand_xref_bytes) return XrefSectionRead{};

  auto data = decode_rows(document, *source, limits::max_on_demand_xref_bytes);
  if (!data) return std::unexpected(data.error());
  if (data->size() > limits::max_on_demand_xref_bytes) return XrefSectionRead{};

  XrefSectionRead result;
  XrefSection& section = result.section;
  section.is_stream = true;
  section.widths = source->widths;
  std::uint64_t rows = data->size() / source->row_width;
  std::uint64_t row = 0;
  for (const auto& pair : source->pairs) {
    if (pair.count == 0) continue;
    // Missing rows are suspects, which only the map reader keeps.
    if (rows - row < pair.count) return XrefSectionRead{};
    std::uint64_t present = pair.count;
    for (std::uint64_t i = 0; i < present; ++i) {
      auto number = static_cast<std::uint32_t>(pair.first + i);
      StreamRow r = read_stream_row(data->data() + (row + i) * source->row_width, source->widths);
      if (r.type > 2 || (r.type == 1 && r.field2 == 0 && number != 0)) return XrefSectionRead{};
      if (r.type == 0 || r.type == 2 || (r.type == 1 && r.field2 != 0)) section.has_entries = true;
    }
    XrefSubsection sub;
    sub.start = row * source->row_width;
    sub.stride = source->row_width;
    sub.first = static_cast<std::uint32_t>(pair.first);
    sub.count = static_cast<std::uint32_t>(present);
    section.subsections.push_back(sub);
    section.entry_count += present;
    section.highest_number =
        std::max(section.highest_number, static_cast<std::uint32_t>(pair.first + present - 1));
    row += present;
  }
  section.data = std::make_shared<const Buffer>(std::move(*data));
  result.trailer = std::move(source->stream.dict);
  result.representable = true;
  return result;
}

}  // namespace xref_detail

}  // namespace quill::cos
