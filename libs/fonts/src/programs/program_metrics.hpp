// What the library learns from an embedded font program, from the program's
// bytes alone. The document-facing entry points are in fonts/font_program.hpp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace quill::fonts {

// How CIDs select glyphs: CID i is glyph i; a CIDToGIDMap stream's bytes;
// or no CID has a glyph (a CIDToGIDMap of any other kind).
struct IdentityCidToGid {};
struct NoCidToGid {};
using CidToGid = std::variant<IdentityCidToGid, std::vector<std::uint8_t>, NoCidToGid>;

// Bit c of the result is set when CID c (up to 65,535) has outline data;
// empty when the program does not open or its head or loca table is unusable.
std::vector<std::uint64_t> glyph_presence_bits(std::span<const std::uint8_t> program,
                                               const CidToGid& cid_to_gid);

// Widths of codes 0 to 255 in thousandths of the font size, glyphs chosen by
// each code's encoding text, then by the raw cmap; none when the program does
// not open or has no units per em.
std::optional<std::vector<double>> widths_from_program(
    std::span<const std::uint8_t> program,
    const std::unordered_map<std::uint32_t, std::string>& encoding_text, bool is_subset);

}  // namespace quill::fonts
