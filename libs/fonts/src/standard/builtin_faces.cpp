#include "fonts/builtin_faces.hpp"

#include <algorithm>
#include <array>
#include <optional>

// The font files, embedded by quill_embed_file (cmake/EmbedFiles.cmake).
#define QUILL_DECLARE_EMBEDDED(symbol)             \
  extern "C" const unsigned char symbol##_begin[]; \
  extern "C" const unsigned char symbol##_end[];

#if defined(QUILL_EMBEDDED_QUILL_FONT_SHIPPORIMINCHO_REGULAR)
QUILL_DECLARE_EMBEDDED(quill_font_shipporimincho_regular)
#endif
#if defined(QUILL_EMBEDDED_QUILL_FONT_BIZUDPGOTHIC_REGULAR)
QUILL_DECLARE_EMBEDDED(quill_font_bizudpgothic_regular)
#endif
#if defined(QUILL_EMBEDDED_QUILL_FONT_BIZUDPGOTHIC_BOLD)
QUILL_DECLARE_EMBEDDED(quill_font_bizudpgothic_bold)
#endif
#if defined(QUILL_EMBEDDED_QUILL_FONT_BIZUDMINCHO_REGULAR)
QUILL_DECLARE_EMBEDDED(quill_font_bizudmincho_regular)
#endif
#if defined(QUILL_EMBEDDED_QUILL_FONT_NOTOSANSARABIC_REGULAR)
QUILL_DECLARE_EMBEDDED(quill_font_notosansarabic_regular)
#endif
#if defined(QUILL_EMBEDDED_QUILL_FONT_NOTOSANSTHAI_REGULAR)
QUILL_DECLARE_EMBEDDED(quill_font_notosansthai_regular)
#endif
#if defined(QUILL_EMBEDDED_QUILL_FONT_INTER_REGULAR)
QUILL_DECLARE_EMBEDDED(quill_font_inter_regular)
#endif
#if defined(QUILL_EMBEDDED_QUILL_FONT_INTER_SEMIBOLD)
QUILL_DECLARE_EMBEDDED(quill_font_inter_semibold)
#endif
#if defined(QUILL_EMBEDDED_QUILL_FONT_DANCINGSCRIPT_REGULAR)
QUILL_DECLARE_EMBEDDED(quill_font_dancingscript_regular)
#endif

namespace quill::fonts {
namespace {

constexpr std::array<std::string_view, 2> kJapaneseScripts = {"Jpan", "Latn"};
constexpr std::array<std::string_view, 1> kArabicScripts = {"Arab"};
constexpr std::array<std::string_view, 1> kThaiScripts = {"Thai"};
constexpr std::array<std::string_view, 3> kLatinScripts = {"Latn", "Cyrl", "Grek"};

[[maybe_unused]] std::span<const std::uint8_t> embedded(const unsigned char* begin, const unsigned char* end) {
  return {reinterpret_cast<const std::uint8_t*>(begin), static_cast<std::size_t>(end - begin)};
}

#define QUILL_EMBEDDED_BYTES(symbol) embedded(symbol##_begin, symbol##_end)

// Rows absent from this build are left out; the order of the others is fixed.
// Shippori Mincho has no Debian package, so a build from Debian's fonts lacks
// the first row.
const std::vector<BuiltinFont>& table() {
  static const std::vector<BuiltinFont> rows = [] {
    std::vector<BuiltinFont> out;
#if defined(QUILL_EMBEDDED_QUILL_FONT_SHIPPORIMINCHO_REGULAR)
    out.push_back({"Shippori Mincho", "Regular", kJapaneseScripts,
                   QUILL_EMBEDDED_BYTES(quill_font_shipporimincho_regular)});
#endif
#if defined(QUILL_EMBEDDED_QUILL_FONT_BIZUDPGOTHIC_REGULAR)
    out.push_back({"BIZ UDPGothic", "Regular", kJapaneseScripts,
                   QUILL_EMBEDDED_BYTES(quill_font_bizudpgothic_regular)});
#endif
#if defined(QUILL_EMBEDDED_QUILL_FONT_BIZUDPGOTHIC_BOLD)
    out.push_back({"BIZ UDPGothic", "Bold", kJapaneseScripts, QUILL_EMBEDDED_BYTES(quill_font_bizudpgothic_bold)});
#endif
#if defined(QUILL_EMBEDDED_QUILL_FONT_BIZUDMINCHO_REGULAR)
    out.push_back({"BIZ UDMincho", "Regular", kJapaneseScripts,
                   QUILL_EMBEDDED_BYTES(quill_font_bizudmincho_regular)});
#endif
#if defined(QUILL_EMBEDDED_QUILL_FONT_NOTOSANSARABIC_REGULAR)
    out.push_back({"Noto Sans Arabic", "Regular", kArabicScripts,
                   QUILL_EMBEDDED_BYTES(quill_font_notosansarabic_regular)});
#endif
#if defined(QUILL_EMBEDDED_QUILL_FONT_NOTOSANSTHAI_REGULAR)
    out.push_back({"Noto Sans Thai", "Regular", kThaiScripts, QUILL_EMBEDDED_BYTES(quill_font_notosansthai_regular)});
#endif
    return out;
  }();
  return rows;
}

struct DirectFaces {
  std::optional<BuiltinFont> inter_regular;
  std::optional<BuiltinFont> inter_semibold;
  std::optional<BuiltinFont> dancing_script;
};

const DirectFaces& direct_faces() {
  static const DirectFaces faces = [] {
    DirectFaces out;
#if defined(QUILL_EMBEDDED_QUILL_FONT_INTER_REGULAR)
    out.inter_regular = BuiltinFont{"Inter", "Regular", kLatinScripts, QUILL_EMBEDDED_BYTES(quill_font_inter_regular)};
#endif
#if defined(QUILL_EMBEDDED_QUILL_FONT_INTER_SEMIBOLD)
    out.inter_semibold =
        BuiltinFont{"Inter", "SemiBold", kLatinScripts, QUILL_EMBEDDED_BYTES(quill_font_inter_semibold)};
#endif
#if defined(QUILL_EMBEDDED_QUILL_FONT_DANCINGSCRIPT_REGULAR)
    out.dancing_script =
        BuiltinFont{"Dancing Script", "Regular", kLatinScripts, QUILL_EMBEDDED_BYTES(quill_font_dancingscript_regular)};
#endif
    return out;
  }();
  return faces;
}

const BuiltinFont* present(const std::optional<BuiltinFont>& face) { return face ? &*face : nullptr; }

void append_once(std::vector<const BuiltinFont*>& list, const BuiltinFont* face) {
  if (face != nullptr && std::find(list.begin(), list.end(), face) == list.end()) list.push_back(face);
}

const BuiltinFont* find_face(std::string_view family, std::string_view style) {
  for (const BuiltinFont& face : table()) {
    if (face.family == family && (style.empty() || face.style == style)) return &face;
  }
  return nullptr;
}

}  // namespace

bool BuiltinFont::has_script(std::string_view tag) const {
  return std::find(scripts.begin(), scripts.end(), tag) != scripts.end();
}

std::span<const BuiltinFont> builtin_fonts() { return table(); }

const BuiltinFont* inter_regular_face() { return present(direct_faces().inter_regular); }
const BuiltinFont* inter_semibold_face() { return present(direct_faces().inter_semibold); }
const BuiltinFont* dancing_script_face() { return present(direct_faces().dancing_script); }

std::string font_family_key(std::string_view name) {
  if (auto plus = name.rfind('+'); plus != std::string_view::npos) name.remove_prefix(plus + 1);
  std::string key;
  key.reserve(name.size());
  for (char ch : name) {
    if (ch >= 'A' && ch <= 'Z') key.push_back(static_cast<char>(ch - 'A' + 'a'));
    else if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) key.push_back(ch);
  }
  return key;
}

std::vector<const BuiltinFont*> builtin_fonts_matching(std::string_view name) {
  const std::string key = font_family_key(name);
  std::vector<const BuiltinFont*> out;
  for (const BuiltinFont& face : table()) {
    std::string with_style(face.family);
    with_style += ' ';
    with_style += face.style;
    if (font_family_key(face.family) == key || font_family_key(with_style) == key) out.push_back(&face);
  }
  return out;
}

std::vector<const BuiltinFont*> cjk_builtin_fonts(bool prefer_simplified_chinese) {
  const std::string_view preferred = prefer_simplified_chinese ? "Hans" : "Jpan";
  std::vector<const BuiltinFont*> out;
  for (const BuiltinFont& face : table()) {
    if (face.has_script("Hans") || face.has_script("Jpan")) out.push_back(&face);
  }
  std::stable_sort(out.begin(), out.end(), [&](const BuiltinFont* a, const BuiltinFont* b) {
    const bool pa = a->has_script(preferred), pb = b->has_script(preferred);
    if (pa != pb) return pa;
    return a->family == "BIZ UDPGothic" && b->family != "BIZ UDPGothic";
  });
  return out;
}

std::vector<const BuiltinFont*> japanese_builtin_fonts() {
  std::vector<const BuiltinFont*> out;
  for (const BuiltinFont& face : table()) {
    if (face.has_script("Jpan") && face.family == "BIZ UDPGothic") out.push_back(&face);
  }
  for (const BuiltinFont& face : table()) {
    if (face.has_script("Jpan") && face.family != "BIZ UDPGothic") out.push_back(&face);
  }
  return out;
}

std::vector<const BuiltinFont*> fallback_face_for(bool serif, bool bold) {
  std::vector<const BuiltinFont*> out;
  if (!serif) {
    append_once(out, find_face("BIZ UDPGothic", bold ? "Bold" : "Regular"));
    append_once(out, find_face("BIZ UDPGothic", "Regular"));
  }
  append_once(out, find_face("Shippori Mincho", {}));
  append_once(out, find_face("BIZ UDMincho", {}));
  for (const BuiltinFont& face : table()) {
    if (face.has_script("Jpan") && face.style == "Regular") append_once(out, &face);
  }
  for (const BuiltinFont& face : table()) {
    if (face.has_script("Jpan")) append_once(out, &face);
  }
  return out;
}

}  // namespace quill::fonts
