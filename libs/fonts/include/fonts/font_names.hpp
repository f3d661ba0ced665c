// The names a font file declares in its name table, and the program's asset
// policy over them. Reads the bytes in place and keeps nothing; safe from any
// thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

namespace quill::fonts {

struct FontNames {
  std::string family;
  std::string postscript;
};

// One name ID: the first record in English ("en": a Macintosh English record
// or a language-tag record "en"; Windows records, which carry regional tags,
// never count), else the first record with that ID; 1 to 128 bytes of UTF-8,
// else none.
std::optional<std::string> name_table_string(std::span<const std::uint8_t> font_file, std::uint16_t name_id);

// The file passes check_font_file and has a family name (ID 1). The
// PostScript name is ID 6, else the family without its spaces.
std::expected<FontNames, std::string> read_font_names(std::span<const std::uint8_t> font_file);

// Nothing when the font may be embedded: its family is not excluded, it does
// not name Adobe in its copyright or manufacturer text, and its licence
// description names an accepted open licence. Else the refusal.
std::expected<void, std::string> font_embedding_policy(std::span<const std::uint8_t> font_file);

}  // namespace quill::fonts
