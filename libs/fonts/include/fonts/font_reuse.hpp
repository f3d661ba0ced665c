// Finding what the Type0 writer wrote before: an identical complete font in a
// font resource dictionary, or the same font file stream anywhere in the
// document. Only the writer's own objects count: resource keys starting with
// "BFFull" and font file streams carrying the key BFFullFont. Every search is
// bounded and only reads; an unreadable object simply does not match.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>

namespace quill::fonts {

// A font resource the writer wrote, resolved.
struct WrittenFont {
  std::string key;            // the resource key as UTF-8 (invalid bytes as U+FFFD)
  cos::Dictionary type0;      // the Type0 font dictionary
  cos::Dictionary cid_font;   // its first descendant
  cos::Object font_file;      // the descriptor's FontFile2, else FontFile3: a reference

  bool font_file_matches(const cos::Document& document, std::span<const std::uint8_t> font_file_bytes) const;
};

// The key of a written font with this PDF name, ToUnicode text, glyph data
// (the CIDToGIDMap bytes for TrueType outlines, the glyph CMap text for CFF)
// and font file; among the first 256 candidates of the entries.
std::optional<std::string> find_written_font(const cos::Document& document, const std::vector<cos::DictEntry>& entries,
                                             std::string_view pdf_name, std::span<const std::uint8_t> font_file,
                                             std::span<const std::uint8_t> glyph_data,
                                             std::span<const std::uint8_t> to_unicode);

// None unless the value leads to a Type0 font with a descendant, a
// descriptor and a referenced font file.
std::optional<WrittenFont> written_font_parts(const cos::Document& document, std::string_view key,
                                              const cos::Object& value);

// The stream carries BFFullFont, its Length1 equals the file's length, and
// only then: its decoded data equal the bytes.
bool font_file_stream_matches(const cos::Document& document, const cos::Stream& stream,
                              std::span<const std::uint8_t> font_file);

// The decoded data (17 MiB at most) of the stream the object is or refers to.
std::optional<std::vector<std::uint8_t>> decoded_stream_bytes(const cos::Document& document,
                                                               const cos::Object* object);

// The font file reference of the first of the first 256 candidates whose
// stream holds these bytes.
std::optional<cos::Object> find_font_file_in_resources(const cos::Document& document,
                                                       const std::vector<cos::DictEntry>& entries,
                                                       std::span<const std::uint8_t> font_file);

// A stream among the first 8,192 objects in use that holds these bytes,
// loaded through a copy of the document with caches of its own.
std::optional<cos::ObjectId> find_font_file_in_document(const cos::Document& document,
                                                        std::span<const std::uint8_t> font_file);

}  // namespace quill::fonts
