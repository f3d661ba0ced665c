#include "fonts/builtin_faces.hpp"

#include <algorithm>
#include <array>

// The font files, embedded by quill_embed_file (cmake/EmbedFiles.cmake).
#define QUILL_DECLARE_EMBEDDED(symbol)             \
  extern "C" const unsigned char symbol##_begin[]; \
  extern "C" const unsigned char symbol##_end[];

#if defined(QUILL_EMBEDDED_QUILL_FONT_BIZUDPGOTHIC_REGULAR)
QUILL_DECLARE_EMBEDDED(quill_font_bizudpgothic_regular)
#endif
#if defined(QUILL_EMBEDDED_QUILL_FONT_BIZUDPGOTHIC_BOLD)
QUILL_DECLARE_EMBEDDED(quill_font_bizudpgothic_bold)
#endif
#if defined(QUILL_EMBEDDED_QUILL_FONT_BIZUDMINCHO_REGULAR)
QUILL_DECLARE_EMBEDDED(quill_font_bizudmincho_regular)
#endif

namespace quill::fonts {
namespace {

constexpr std::array<std::string_view, 2> kJapaneseScripts = {"Jpan", "Latn"};

std::span<const std::uint8_t> embedded(const unsigned char* begin, const unsigned char* end) {
  return {reinterpret_cast<const std::uint8_t*>(begin), static_cast<std::size_t>(end - begin)};
}

#define QUILL_EMBEDDED_BYTES(symbol) embedded(symbol##_begin, symbol##_end)

// Rows absent from this build are left out; the order of the others is fixed.
// Shippori Mincho, the table's first serif face elsewhere, has no Debian
// package and is not built in.
const std::vector<BuiltinFont>& table() {
  static const std::vector<BuiltinFont> rows = [] {
    std::vector<BuiltinFont> out;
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
    return out;
  }();
  return rows;
}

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
  if (key.empty()) return out;
  for (const BuiltinFont& face : table()) {
    std::string with_style(face.family);
    with_style += ' ';
    with_style += face.style;
    if (font_family_key(face.family) == key || font_family_key(with_style) == key) out.push_back(&face);
  }
  return out;
}

std::vector<const BuiltinFont*> japanese_faces() {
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
