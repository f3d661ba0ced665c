// The font faces compiled into the program, and the orders in which callers
// fall back on its Japanese faces. Constant data; safe from any thread.
//
// The faces are put into the program at build time from the installed font
// files (the folder LOOMWRIGHT_FONTS_DIR); a build without a file simply lacks
// its face, and every lookup then finds nothing for it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quill::fonts {

struct BuiltinFont {
  std::string_view family;
  std::string_view style;
  std::span<const std::string_view> scripts;  // ISO 15924 tags
  std::span<const std::uint8_t> bytes;        // the complete font file

  bool has_script(std::string_view tag) const;
};

// The table of built-in faces, in its fixed row order: Shippori Mincho
// Regular, BIZ UDPGothic Regular and Bold, BIZ UDMincho Regular, Noto Sans
// Arabic, Noto Sans Thai; rows absent from the build are left out.
std::span<const BuiltinFont> builtin_fonts();

// The faces reached directly rather than through the table: Inter Regular and
// SemiBold for Latin, Cyrillic and Greek text, and the handwriting face of
// typed signatures. Null when the build lacks the face.
const BuiltinFont* inter_regular_face();
const BuiltinFont* inter_semibold_face();
const BuiltinFont* dancing_script_face();

// The matching key of a font name: the part after the last "+", ASCII letters
// and digits only, letters lowered. "ABCDEF+BIZUDPGothic-Bold" and
// "BIZ UDPGothic Bold" have the same key.
std::string font_family_key(std::string_view name);

// The table rows whose family, or family and style joined by a space, has the
// name's key, in table order.
std::vector<const BuiltinFont*> builtin_fonts_matching(std::string_view name);

// The rows for Simplified Chinese ("Hans") or Japanese ("Jpan"): rows with the
// preferred tag first, then the "BIZ UDPGothic" rows, otherwise table order.
std::vector<const BuiltinFont*> cjk_builtin_fonts(bool prefer_simplified_chinese);

// The rows that cover Japanese, the "BIZ UDPGothic" rows first, otherwise in
// table order. Empty only when the build has no Japanese face.
std::vector<const BuiltinFont*> japanese_builtin_fonts();
// The same list (the renderer's name for it).
inline std::vector<const BuiltinFont*> japanese_faces() { return japanese_builtin_fonts(); }

// The Japanese faces to try, in order of preference, each once: for sans
// serif the "BIZ UDPGothic" face of the asked weight and then the regular
// one, then the Mincho families, then the regular Japanese faces, then the
// rest.
std::vector<const BuiltinFont*> fallback_face_for(bool serif, bool bold);

}  // namespace quill::fonts
