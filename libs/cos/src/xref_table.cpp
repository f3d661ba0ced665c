// Classic "xref" table sections, read either row by row into a map or only
// measured, so that rows can later be found by arithmetic.

#include <limits>

#include "cos/limits.hpp"

#include "xref_internal.hpp"

namespace quill::cos {

using namespace xref_detail;

namespace {

struct SubsectionHeader {
  std::uint64_t first = 0;
  std::uint64_t count = 0;
};

// T1: after "trailer", one object that must be a dictionary.
std::expected<Dictionary, Error> read_trailer(parser::Cursor& cursor) {
  auto object = parser::parse_object(cursor);
  if (!object) return std::unexpected(object.error());
  if (auto* d = object->as_dictionary()) return std::move(*d);
  if (auto* s = object->as_stream()) return s->dict;
  return std::unexpected(Error::syntax("trailer is not a dictionary", cursor.position()));
}

// T2: "first count", both Integers, within the object-number range.
std::expected<SubsectionHeader, Error> read_subsection_header(parser::Cursor& cursor) {
  auto first = parser::parse_object(cursor);
  if (!first || !first->is_integer())
    return std::unexpected(Error::syntax("bad xref subsection header", cursor.position()));
  auto count = parser::parse_object(cursor);
  if (!count || !count->is_integer())
    return std::unexpected(Error::syntax("bad xref subsection header", cursor.position()));
  std::int64_t f = *first->as_integer();
  std::int64_t c = *count->as_integer();
  // A negative first number would wrap round the number space.
  if (f < 0 || static_cast<std::uint64_t>(f) >= two_pow_32 || c < 0 ||
      static_cast<std::uint64_t>(c) > limits::max_xref_subsection_count ||
      static_cast<std::uint64_t>(f) + static_cast<std::uint64_t>(c) > two_pow_32)
    return std::unexpected(Error::syntax("invalid xref object range", cursor.position()));
  return SubsectionHeader{static_cast<std::uint64_t>(f), static_cast<std::uint64_t>(c)};
}

// T4: a row whose type is not "n" or "f", or an "n" row without a readable
// offset, is an error for both readers.
struct CheckedRow {
  TableRow row;
  char type = 0;
  std::optional<std::uint64_t> offset;  // "n" rows only
};

std::expected<CheckedRow, Error> read_checked_row(parser::Cursor& cursor) {
  CheckedRow r;
  r.row = read_table_row(cursor);
  if (r.row.type.size() != 1 || (r.row.type[0] != 'n' && r.row.type[0] != 'f'))
    return std::unexpected(Error::syntax("bad xref entry", cursor.position()));
  r.type = r.row.type[0];
  if (r.type == 'n') {
    r.offset = parse_offset_token(r.row.offset);
    if (!r.offset) return std::unexpected(Error::syntax("bad xref entry", cursor.position()));
  }
  return r;
}

}  // namespace

std::uint32_t subsection_first_number(FileBytes file, std::uint64_t header_offset, std::uint64_t first_row,
                                      std::uint64_t first, std::uint64_t count) {
  auto unchanged = static_cast<std::uint32_t>(first);
  if (first != 1 || count < 2 || first_row >= file.size()) return unchanged;
  parser::Cursor cursor(file, static_cast<std::size_t>(first_row));
  TableRow row0 = read_table_row(cursor);
  auto offset0 = parse_offset_token(row0.offset);
  if (row0.type != "f" || !offset0 || *offset0 != 0 || parse_generation_token(row0.generation) != 65535)
    return unchanged;
  TableRow row1 = read_table_row(cursor);
  auto offset1 = parse_offset_token(row1.offset);
  if (row1.type != "n" || !offset1) return unchanged;
  if (header_number_at(file, *offset1) == 1u) return 0;
  if (header_offset != 0 && *offset1 <= std::numeric_limits<std::uint64_t>::max() - header_offset &&
      header_number_at(file, *offset1 + header_offset) == 1u)
    return 0;
  return unchanged;
}

namespace xref_detail {

std::expected<XrefMapSection, Error> read_table_into_map(const Document& document, std::uint64_t offset,
                                                         parser::Cursor& cursor, XrefMap& section_map,
                                                         std::vector<std::uint32_t>& suspects,
                                                         std::vector<std::string>& warnings) {
  FileBytes file = document.file_bytes();
  for (;;) {
    if (cursor.match_keyword("trailer")) {
      auto trailer = read_trailer(cursor);
      if (!trailer) return std::unexpected(trailer.error());
      return XrefMapSection{std::move(*trailer), false};
    }
    auto header = read_subsection_header(cursor);
    if (!header) return std::unexpected(header.error());
    cursor.skip_whitespace();
    std::uint32_t first =
        subsection_first_number(file, document.header_offset, cursor.position(), header->first, header->count);
    if (first != header->first) warnings.push_back(renumbering_warning(offset));
    for (std::uint64_t i = 0; i < header->count; ++i) {
      auto row = read_checked_row(cursor);
      if (!row) return std::unexpected(row.error());
      auto number = static_cast<std::uint32_t>(first + i);
      std::uint16_t generation = parse_generation_token(row->row.generation);
      if (row->type == 'f') {
        record_entry(section_map, suspects, number, XrefEntry::free(generation));
      } else if (*row->offset == 0) {
        if (number != 0) suspects.push_back(number);
      } else {
        record_entry(section_map, suspects, number, XrefEntry::in_file(generation, *row->offset));
      }
    }
  }
}

std::expected<XrefSectionRead, Error> read_table_on_demand(const Document& document, parser::Cursor& cursor) {
  FileBytes file = document.file_bytes();
  XrefSectionRead result;
  XrefSection& section = result.section;
  bool irregular = false;
  std::uint64_t rows_seen = 0;
  std::uint64_t previous_end = 0;  // one past the last number of the previous stored subsection
  bool have_previous = false;

  for (;;) {
    if (cursor.match_keyword("trailer")) {
      auto trailer = read_trailer(cursor);
      if (!trailer) return std::unexpected(trailer.error());
      if (irregular) return XrefSectionRead{};
      result.trailer = std::move(*trailer);
      result.representable = true;
      return result;
    }
    auto header = read_subsection_header(cursor);
    if (!header) return std::unexpected(header.error());
    cursor.skip_whitespace();
    std::uint32_t first =
        subsection_first_number(file, document.header_offset, cursor.position(), header->first, header->count);
    if (first != header->first) section.renumbered = true;

    XrefSubsection sub;
    sub.first = first;
    sub.count = static_cast<std::uint32_t>(header->count);
    sub.stride = 1;
    std::size_t previous_start = 0;
    for (std::uint64_t i = 0; i < header->count; ++i) {
      auto row = read_checked_row(cursor);
      if (!row) return std::unexpected(row.error());
      if (++rows_seen > limits::max_on_demand_xref_entries) return XrefSectionRead{};
      auto number = static_cast<std::uint32_t>(first + i);
      if (i == 0) {
        sub.start = row->row.start;
      } else {
        std::uint64_t distance = row->row.start - previous_start;
        if (i == 1)
          sub.stride = distance;
        else if (distance != sub.stride)
          irregular = true;
      }
      previous_start = row->row.start;
      if (row->type == 'n' && *row->offset == 0) {
        if (number != 0) return XrefSectionRead{};
        continue;
      }
      section.has_entries = true;
      section.highest_number = std::max(section.highest_number, number);
    }
    if (sub.count == 0) continue;
    if (have_previous && sub.first < previous_end) irregular = true;
    previous_end = std::uint64_t{sub.first} + sub.count;
    have_previous = true;
    section.entry_count += sub.count;
    section.subsections.push_back(sub);
  }
}

}  // namespace xref_detail

}  // namespace quill::cos
