#include "render/font_selection.hpp"

#include <fonts/substitution.hpp>

namespace quill::render {
namespace {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

const fonts::BuiltinFont* first_with(const std::vector<const fonts::BuiltinFont*>& faces, std::string_view family,
                                     std::string_view style) {
  for (const auto* face : faces) {
    if (face->family == family && face->style == style) return face;
  }
  return nullptr;
}

// Descriptor flags: the font uses symbols outside the standard Latin set, or
// only characters of it.
constexpr std::uint32_t flag_symbolic = 0x4;
constexpr std::uint32_t flag_nonsymbolic = 0x20;
constexpr std::uint8_t symbol_face = 12;
constexpr std::uint8_t dingbats_face = 13;

// Whether the name is the face's own: after a subset tag, with a style suffix
// ("Symbol,Bold", "Symbol-Italic") or a foundry's ending ("SymbolMT").
bool names_face(std::string_view name, std::uint8_t face) {
  std::string base = ascii_lower(strip_subset_tag(name));
  if (const auto cut = base.find_first_of(",-"); cut != std::string::npos) base.resize(cut);
  if (base.ends_with("mt") || base.ends_with("ps")) base.resize(base.size() - 2);
  if (face == symbol_face) return base == "symbol";
  return base == "zapfdingbats" || base == "itczapfdingbats" || base == "dingbats";
}

}  // namespace

std::string_view strip_subset_tag(std::string_view name) {
  if (name.size() >= 7 && name[6] == '+') {
    bool tag = true;
    for (std::size_t i = 0; i < 6; ++i) tag = tag && name[i] >= 'A' && name[i] <= 'Z';
    if (tag) name.remove_prefix(7);
  }
  return name;
}

const fonts::BuiltinFont* japanese_face_for(std::string_view name, std::uint32_t weight, bool serif, bool bold) {
  const std::string lower = ascii_lower(name);
  const bool is_bold = weight >= 600 || bold;
  auto contains = [&](std::string_view part) { return lower.find(part) != std::string::npos; };
  bool serif_class = serif;
  if (contains("min")) {
    serif_class = true;
  } else if (contains("goth") || contains("kakugo") || contains("kozgo") || contains("kaku") || contains("maru")) {
    serif_class = false;
  }
  const auto faces = fonts::japanese_faces();
  if (serif_class) {
    // There is no bold Mincho: bold serif requests get the regular face.
    if (const auto* face = first_with(faces, "BIZ UDMincho", "Regular")) return face;
    const auto fallback = fonts::fallback_face_for(/*serif=*/true, /*bold=*/false);
    return fallback.empty() ? nullptr : fallback.front();
  }
  if (const auto* face = first_with(faces, "BIZ UDPGothic", is_bold ? "Bold" : "Regular")) return face;
  return faces.empty() ? nullptr : faces.front();
}

const fonts::BuiltinFont* select_fallback_font(const FontQuery& query) {
  if (query.standard || query.has_collection) return nullptr;
  return japanese_face_for(query.name.value_or(std::string()), query.weight, query.serif, query.bold);
}

RendererFace renderer_face_for(const NonEmbeddedFont& font) {
  const std::string_view name = strip_subset_tag(font.name);
  if (font.ordering) {
    if (*font.ordering != "Japan1") return {};
    const bool bold = (font.flags & fonts::descriptor_flag_force_bold) != 0 ||
                      ascii_lower(name).find("bold") != std::string::npos;
    const auto* face =
        japanese_face_for(name, font.weight, (font.flags & fonts::descriptor_flag_serif) != 0, bold);
    if (face == nullptr) return {};
    return {RendererFace::Kind::Builtin, 0, face};
  }
  const fonts::Substitution s = fonts::substitution_for(name, std::nullopt, font.flags, false);
  if (const auto* standard = std::get_if<fonts::StandardFace>(&s.substitute)) {
    // A symbol face draws Latin text as Greek letters or dingbats: only fonts
    // that are that face, or say they are symbolic, get it.
    if (standard->number == symbol_face || standard->number == dingbats_face) {
      const bool symbolic = (font.flags & flag_symbolic) != 0 && (font.flags & flag_nonsymbolic) == 0;
      if (!symbolic && !names_face(name, standard->number)) return {};
    }
    return {RendererFace::Kind::Standard, standard->number, nullptr};
  }
  if (const auto* builtin = std::get_if<const fonts::BuiltinFont*>(&s.substitute)) {
    return {RendererFace::Kind::Builtin, 0, *builtin};
  }
  return {};
}

}  // namespace quill::render
