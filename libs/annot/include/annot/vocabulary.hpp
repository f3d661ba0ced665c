#pragma once
// The small vocabularies the whole library shares: annotation flags, note
// icons, line endings and the standard font resource of appearances.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <cos/object.hpp>

namespace quill::annot {

inline constexpr std::int64_t flag_hidden = 2;
inline constexpr std::int64_t flag_print = 4;
inline constexpr std::int64_t flag_no_zoom = 8;
inline constexpr std::int64_t flag_no_rotate = 16;
inline constexpr std::int64_t flag_no_view = 32;
inline constexpr std::int64_t flag_locked = 128;

enum class NoteIcon : std::uint8_t { Comment = 0, Note, Help, Insert, Key, NewParagraph, Paragraph };
inline constexpr std::uint8_t unknown_icon = 255;

std::string_view note_icon_name(NoteIcon icon);
// The code of an icon name; 255 for any other name.
std::uint8_t note_icon_code(std::string_view name);
// The code of a dictionary's /Name; Note (1) when missing, not a name or unknown.
std::uint8_t note_icon_of(const cos::Dictionary& dict);

enum class LineEnding : std::uint8_t {
  None = 0,
  Square,
  Circle,
  Diamond,
  OpenArrow,
  ClosedArrow,
  Butt,
  ROpenArrow,
  RClosedArrow,
  Slash
};

std::string_view line_ending_name(LineEnding ending);
// Exactly one of the ten PDF names, byte for byte.
std::optional<LineEnding> line_ending_from_name(std::string_view name);
// The same on bytes that may not be UTF-8 (those give none).
std::optional<LineEnding> line_ending_of(std::string_view name_bytes);
// The ending's code; none for any other name.
inline std::optional<std::uint8_t> parse_line_ending(std::string_view name) {
  const auto ending = line_ending_of(name);
  if (!ending) return std::nullopt;
  return static_cast<std::uint8_t>(*ending);
}
// True when a name is not UTF-8 or not a line-ending name.
bool any_unknown_line_ending(const std::vector<std::string_view>& names);

// The ending codes of a line or polyline (two) or of a callout (one).
std::optional<std::vector<std::uint8_t>> line_endings_of(const cos::Dictionary& dict);

// << /Type /Font /Subtype /Type1 /BaseFont /{base} /Encoding /WinAnsiEncoding >>
cos::Object standard_font_dictionary(std::string_view base_font);
inline cos::Object standard_font_dict(std::string_view base_font) { return standard_font_dictionary(base_font); }

// The name's bytes as text, invalid UTF-8 replaced.
std::string name_text(std::string_view bytes);

}  // namespace quill::annot
