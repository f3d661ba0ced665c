// The font faces compiled into the program, and the orders in which callers
// fall back on its Japanese faces. Constant data; safe from any thread.
//
// The faces are put into the program at build time from the installed font
// files; a build without a file simply lacks its row.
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
  std::span<const std::uint8_t> bytes;        // the complete font file, TrueType

  bool has_script(std::string_view tag) const;
};

// Every built-in face, in the table's fixed order.
std::span<const BuiltinFont> builtin_fonts();

// The matching key of a font name: the part after the last "+", ASCII letters
// and digits only, letters lowered. "ABCDEF+BIZUDPGothic-Bold" and
// "BIZ UDPGothic Bold" have the same key.
std::string font_family_key(std::string_view name);

// The faces whose family, or family and style joined by a space, has the
// name's key, in table order.
std::vector<const BuiltinFont*> builtin_fonts_matching(std::string_view name);

// The faces that cover Japanese ("Jpan"), the "BIZ UDPGothic" rows first,
// otherwise in table order. Empty only when the build has no Japanese face.
std::vector<const BuiltinFont*> japanese_faces();

// The Japanese faces to try, in order of preference, each once: for sans
// serif the "BIZ UDPGothic" face of the asked weight and then the regular
// one, then the Mincho families, then the regular Japanese faces, then the
// rest.
std::vector<const BuiltinFont*> fallback_face_for(bool serif, bool bold);

}  // namespace quill::fonts
