// Which face stands in for a font of a document that does not embed its
// program, and why. The renderer draws with this choice and the font report
// names it, so both say the same. Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "fonts/builtin_faces.hpp"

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

// The name of a standard-14 face by number ("Times-Roman"); empty past 13.
std::string_view standard_face_name(std::uint8_t number);

// `name` is the font's name without a subset tag; `ordering` the Ordering of
// its CID system information, when it has one.
Substitution substitution_for(std::string_view name, std::optional<std::string_view> ordering,
                              std::uint32_t flags, bool embedded);

}  // namespace quill::fonts
