// Embedding a whole TrueType/OpenType font file as a composite (Type0) PDF
// font: a CIDFont with widths, a font descriptor, the font file stream, a
// ToUnicode CMap and, by outline format, a CIDToGIDMap stream (TrueType) or
// a glyph CMap (CFF). The font is entered in a font resource dictionary under
// the first free key "BFFull{n}". Identical fonts, or at least their font
// file streams, written before are reused.
//
// Runs on the caller's thread and changes the document and the resource
// dictionary, which the caller holds exclusively. Every check comes before
// the first object is added, so a refusal leaves both unchanged.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include <cos/document.hpp>
#include <cos/object.hpp>

namespace quill::fonts {

// One glyph of the list to write; entry i gets the two-byte code i + 1.
struct ShapedGlyph {
  std::string text;            // what the glyph stands for (at most 4,096 bytes); may be empty
  std::uint32_t glyph_id = 0;  // 1 to the glyph count - 1, and at most 65,535
};

// The resource key of the written (or reused) font, or the refusal:
// check_font_file's messages, "shaped font mapping exceeds its budget",
// "font glyph limit", "font contains an unavailable shaped glyph",
// "font contains an invalid advance", "the font family name is invalid".
//
// A font with CFF outlines goes into a FontFile3 /OpenType stream, which PDF
// 1.6 introduced: writing one raises the document's version to at least 1.6
// (its header version, and the catalog's /Version when the header is older).
std::expected<std::string, std::string> write_type0_font(cos::Document& document, cos::Dictionary& font_resources,
                                                         std::span<const std::uint8_t> font_file,
                                                         std::string_view family_name,
                                                         std::span<const ShapedGlyph> glyphs);

// write_type0_font with one entry for every character that the font's own
// Unicode character map maps to a glyph, in the map's order.
std::expected<std::string, std::string> embed_font_file(cos::Document& document, cos::Dictionary& font_resources,
                                                        std::span<const std::uint8_t> font_file,
                                                        std::string_view family_name);

// The family name with everything but ASCII letters, digits, "-" and "_"
// removed (the caller checks the length: 1 to 128 bytes).
std::string sanitize_font_name(std::string_view family_name);

// A new Flate-compressed font file stream carrying Length1, /Subtype
// /OpenType for CFF outlines, and the writer's mark BFFullFont.
cos::ObjectId write_font_file_stream(cos::Document& document, std::span<const std::uint8_t> font_file, bool cff);

// A new stream with an empty dictionary and the bytes unfiltered.
cos::ObjectId add_plain_stream(cos::Document& document, std::string_view bytes);

}  // namespace quill::fonts
