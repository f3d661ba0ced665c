#include "fonts/substitution.hpp"

#include <array>

#include "fonts/standard_font.hpp"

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

}  // namespace

std::string_view standard_face_name(std::uint8_t number) {
  return number < kStandardFaceNames.size() ? kStandardFaceNames[number] : std::string_view{};
}

Substitution substitution_for(std::string_view name, std::optional<std::string_view> ordering, std::uint32_t flags,
                              bool embedded) {
  if (embedded) return {std::monostate{}, SubstituteReason::Embedded};

  if (auto match = standard_font_for_name(name)) {
    StandardFace face{static_cast<std::uint8_t>(match->font)};
    return {face, match->approximate ? SubstituteReason::NameHint : SubstituteReason::StandardName};
  }

  if (auto same = builtin_fonts_matching(name); !same.empty()) return {same.front(), SubstituteReason::SameFamily};

  if (ordering) {
    const std::string_view o = *ordering;
    if (o == "KR" || o == "GB1" || o == "CNS1" || o == "Korea1") return {std::monostate{}, SubstituteReason::NoScriptFace};
    if (o == "Japan1") {
      // The serif face stands for a Japanese font the program cannot name more
      // closely, as the Mincho faces are the conventional body text.
      auto faces = fallback_face_for(/*serif=*/true, /*bold=*/false);
      if (faces.empty()) return {std::monostate{}, SubstituteReason::NoScriptFace};
      return {faces.front(), SubstituteReason::ScriptFallback};
    }
  }

  std::uint8_t family = kHelvetica;
  if (flags & descriptor_flag_fixed_pitch) family = kCourier;
  else if (flags & descriptor_flag_serif) family = kTimes;
  std::uint8_t number = family;
  if (flags & descriptor_flag_force_bold) number += 1;
  if (flags & descriptor_flag_italic) number += 2;
  return {StandardFace{number}, SubstituteReason::DescriptorFlags};
}

}  // namespace quill::fonts
