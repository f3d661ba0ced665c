// Which face stands in for a font of a document that does not embed its
// program, and why. The renderer draws with this choice and the font report
// names it, so both say the same. Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "fonts/builtin_faces.hpp"
#include "fonts/standard_font.hpp"

namespace quill::fonts {

// Font descriptor flag bits that the choice reads.
inline constexpr std::uint32_t descriptor_flag_fixed_pitch = 0x1;
inline constexpr std::uint32_t descriptor_flag_serif = 0x2;
inline constexpr std::uint32_t descriptor_flag_italic = 0x40;
inline constexpr std::uint32_t descriptor_flag_force_bold = 0x40000;

enum class SubstituteReason : std::uint8_t {
  Embedded = 0,         // the program is embedded: nothing needed
  StandardName = 1,     // names a standard-14 face or a well-known alias
  NameHint = 2,         // the name only hints at a family (Serif, Roman, Mono)
  SameFamily = 3,       // a built-in face has exactly this family
  ScriptFallback = 4,   // the declared script has a built-in face
  NoScriptFace = 5,     // the declared script has no licensed face: draw nothing
  DescriptorFlags = 6,  // chosen from the descriptor flags
};

// A standard-14 face by its number 0-13: Helvetica, Helvetica-Bold,
// Helvetica-Oblique, Helvetica-BoldOblique, Times-Roman, Times-Bold,
// Times-Italic, Times-BoldItalic, Courier, Courier-Bold, Courier-Oblique,
// Courier-BoldOblique, Symbol, ZapfDingbats.
struct StandardFace {
  std::uint8_t number = 0;
  friend bool operator==(const StandardFace&, const StandardFace&) = default;
};

// No face, a standard-14 face, or a built-in face.
using Substitute = std::variant<std::monostate, StandardFace, const BuiltinFont*>;

struct Substitution {
  Substitute substitute;
  SubstituteReason reason = SubstituteReason::Embedded;
};

// What is known of a font of a document.
struct FontFacts {
  std::string name;                     // BaseFont without a subset tag
  std::optional<std::string> ordering;  // CIDSystemInfo Ordering
  std::uint32_t flags = 0;              // font descriptor Flags
  bool embedded = false;                // its program is embedded
};

struct NothingNeeded {
  friend bool operator==(const NothingNeeded&, const NothingNeeded&) = default;
};
struct NoFace {
  friend bool operator==(const NoFace&, const NoFace&) = default;
};

struct FontSubstitute {
  std::variant<NothingNeeded, StandardFont, const BuiltinFont*, NoFace> face;
  SubstituteReason reason = SubstituteReason::Embedded;
};

// What stands in for the font and why. A Japanese (Japan1) font gets the
// first built-in face for Japanese; Chinese and Korean orderings get no face.
FontSubstitute substitute_font(const FontFacts& facts);

// The name of a standard-14 face by number ("Times-Roman"); empty past 13.
std::string_view standard_face_name(std::uint8_t number);

// substitute_font in the renderer's terms: no face for both "nothing needed"
// and "no face" (the reason tells them apart). `name` is the font's name
// without a subset tag; `ordering` the Ordering of
// its CID system information, when it has one.
Substitution substitution_for(std::string_view name, std::optional<std::string_view> ordering,
                              std::uint32_t flags, bool embedded);

}  // namespace quill::fonts
