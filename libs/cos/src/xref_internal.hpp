#pragma once
// Pieces shared by the cross-reference readers: the decimal fields of table
// rows, the binary rows of stream sections, and the two section readers.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cos/document.hpp"
#include "cos/parser.hpp"
#include "cos/xref.hpp"

namespace quill::cos::xref_detail {

inline constexpr std::uint64_t two_pow_32 = 4294967296ULL;

// An offset field: optional "+", then digits only, no overflow.
std::optional<std::uint64_t> parse_offset_token(std::string_view token);
// A generation field: read like an offset as a 32-bit number and clamped to
// 65535; anything unreadable counts as 0.
std::uint16_t parse_generation_token(std::string_view token);
// The number of the "N G obj" header at pos, read as the indirect-object
// parser reads headers within 1024 bytes; nothing when there is none.
std::optional<std::uint32_t> header_number_at(FileBytes file, std::uint64_t pos);

// One classic table row: three tokens separated by whitespace and comments.
struct TableRow {
  std::size_t start = 0;  // first byte after leading whitespace
  std::string_view offset;
  std::string_view generation;
  std::string_view type;
};
TableRow read_table_row(parser::Cursor& cursor);

// One row of a cross-reference stream. A missing type field counts as 1.
struct StreamRow {
  std::uint64_t type = 1;
  std::uint64_t field2 = 0;
  std::uint64_t field3 = 0;
};
StreamRow read_stream_row(const std::uint8_t* row, const std::array<std::uint64_t, 3>& widths);
std::optional<XrefEntry> stream_row_entry(const StreamRow& row);

// Reading a whole section: a classic table when "xref" stands at the offset,
// else a cross-reference stream.
std::expected<XrefSectionRead, Error> read_table_on_demand(const Document& document, parser::Cursor& cursor);
std::expected<XrefMapSection, Error> read_table_into_map(const Document& document, std::uint64_t offset,
                                                         parser::Cursor& cursor, XrefMap& section_map,
                                                         std::vector<std::uint32_t>& suspects,
                                                         std::vector<std::string>& warnings);
std::expected<XrefSectionRead, Error> read_stream_on_demand(const Document& document, std::uint64_t offset);
std::expected<XrefMapSection, Error> read_stream_into_map(const Document& document, std::uint64_t offset,
                                                          XrefMap& section_map, std::vector<std::uint32_t>& suspects);

// Records an entry unless the map holds a different one for the number, in
// which case the first stays and the number becomes a suspect.
void record_entry(XrefMap& map, std::vector<std::uint32_t>& suspects, std::uint32_t number, const XrefEntry& entry);

// The effective entry over pairs, newest first (see XrefTable::lookup).
std::optional<XrefEntry> lookup_in_pairs(const std::vector<XrefSectionPair>& pairs, std::uint32_t number,
                                         FileBytes file);

// An Integer, or a finite Real without fraction converted with saturation.
std::optional<std::int64_t> integral_value(const Object& object);

std::string renumbering_warning(std::uint64_t offset);

}  // namespace quill::cos::xref_detail
