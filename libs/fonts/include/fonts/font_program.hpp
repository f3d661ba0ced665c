// Facts that only a font's embedded program can tell: which CIDs of a subset
// TrueType font have outlines, and the widths of a simple font that carries
// its program but no Widths array. Both only read; any failure gives nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>

namespace quill::fonts {

// For a subset Type0 font: bit c of the words is set when CID c (up to
// 65,535) has outline data in the descendant's FontFile2; empty when unknown.
std::vector<std::uint64_t> subset_glyph_presence(const cos::Document& document,
                                                 const cos::Dictionary& font);

// For a simple font without Widths: 256 widths in thousandths of the font
// size for codes 0 to 255, from FontFile2 or else FontFile3 of its
// descriptor, glyphs chosen by each code's encoding text.
std::optional<std::vector<double>> program_widths(
    const cos::Document& document, const cos::Dictionary& font,
    const std::unordered_map<std::uint32_t, std::string>& encoding_text, bool is_subset);

}  // namespace quill::fonts
