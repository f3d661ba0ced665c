#include "fonts/substitution.hpp"

#include <array>

namespace quill::fonts {
namespace {

constexpr std::array<std::string_view, 14> kStandardFaceNames = {
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Symbol",      "ZapfDingbats"};

constexpr std::uint8_t kHelvetica = 0;
constexpr std::uint8_t kTimes = 4;
constexpr std::uint8_t kCourier = 8;

// Shippori Mincho, the face the table puts first for Japanese, is missing
// from builds made from Debian's fonts; the first row for Japanese stands in.
const BuiltinFont* first_japanese_row() {
  for (const BuiltinFont& face : builtin_fonts()) {
    if (face.has_script("Jpan")) return &face;
  }
  return nullptr;
}

}  // namespace

std::string_view standard_face_name(std::uint8_t number) {
  return number < kStandardFaceNames.size() ? kStandardFaceNames[number] : std::string_view{};
}

FontSubstitute substitute_font(const FontFacts& facts) {
  if (facts.embedded) return {NothingNeeded{}, SubstituteReason::Embedded};

  if (auto match = standard_font_for_name(facts.name)) {
    return {match->font, match->approximate ? SubstituteReason::NameHint : SubstituteReason::StandardName};
  }

  if (auto same = builtin_fonts_matching(facts.name); !same.empty()) {
    return {same.front(), SubstituteReason::SameFamily};
  }

  if (facts.ordering) {
    const std::string_view o = *facts.ordering;
    if (o == "Japan1") {
      if (const BuiltinFont* face = first_japanese_row()) return {face, SubstituteReason::ScriptFallback};
      return {NoFace{}, SubstituteReason::NoScriptFace};
    }
    if (o == "GB1" || o == "CNS1" || o == "Korea1" || o == "KR") return {NoFace{}, SubstituteReason::NoScriptFace};
  }

  std::uint8_t number = kHelvetica;
  if (facts.flags & descriptor_flag_fixed_pitch) number = kCourier;
  else if (facts.flags & descriptor_flag_serif) number = kTimes;
  if (facts.flags & descriptor_flag_force_bold) number += 1;
  if (facts.flags & descriptor_flag_italic) number += 2;
  return {static_cast<StandardFont>(number), SubstituteReason::DescriptorFlags};
}

Substitution substitution_for(std::string_view name, std::optional<std::string_view> ordering, std::uint32_t flags,
                              bool embedded) {
  FontFacts facts{std::string(name), ordering ? std::optional<std::string>(*ordering) : std::nullopt, flags, embedded};
  const FontSubstitute s = substitute_font(facts);
  if (const auto* standard = std::get_if<StandardFont>(&s.face)) {
    return {StandardFace{static_cast<std::uint8_t>(*standard)}, s.reason};
  }
  if (const auto* builtin = std::get_if<const BuiltinFont*>(&s.face)) return {*builtin, s.reason};
  return {std::monostate{}, s.reason};
}

}  // namespace quill::fonts
