#include "fonts/typed_signature.hpp"

#include <algorithm>
#include <cmath>

#include "fonts/builtin_faces.hpp"
#include "fonts/limits.hpp"
#include "programs/outline_draw.hpp"
#include "programs/sfnt.hpp"
#include "utf8.hpp"

namespace quill::fonts {
namespace {

// One face of the signature: its reader, character map and scale.
struct SignatureFace {
  std::optional<sfnt::Font> font;
  std::optional<sfnt::CharMap> map;
  std::optional<FtFace> face;
  double scale = 1;

  explicit SignatureFace(const BuiltinFont* builtin) {
    if (builtin == nullptr) return;
    font = sfnt::Font::open(builtin->bytes);
    if (font) map = font->unicode_map();
    face = FtFace::open(builtin->bytes);
    if (face) scale = 1.0 / (face->get()->units_per_EM == 0 ? 1 : face->get()->units_per_EM);
  }
  std::uint32_t glyph(char32_t c) const { return map && face ? sfnt::map_char(*map, c) : 0; }
  double cap_height() const {
    const auto cap = font ? font->cap_height() : std::nullopt;
    return cap ? *cap : 0;
  }
};

}  // namespace

SignatureOutline prepare_font_face(std::string_view text) {
  std::vector<char32_t> chars;
  std::size_t pos = 0;
  while (pos < text.size()) {
    chars.push_back(utf8::next(text, pos));
    if (chars.size() > max_signature_chars) return {};
  }

  const SignatureFace dancing(dancing_script_face());
  SignatureFace inter(inter_regular_face());
  if (dancing.cap_height() > 0 && inter.cap_height() > 0) {
    const double ratio = (dancing.cap_height() * dancing.scale) / (inter.cap_height() * inter.scale);
    if (std::isfinite(ratio)) inter.scale *= std::clamp(ratio, signature_scale_min, signature_scale_max);
  }

  OutlinePen pen(max_signature_points);
  pen.dx = 0;
  for (char32_t c : chars) {
    const SignatureFace* face = nullptr;
    std::uint32_t glyph = dancing.glyph(c);
    double shear = 0;
    if (glyph != 0) {
      face = &dancing;
    } else if ((glyph = inter.glyph(c)) != 0) {
      face = &inter;
      shear = signature_fallback_slant;
    } else {
      continue;
    }
    pen.scale = face->scale;
    pen.shear = shear;
    draw_glyph(*face->face, glyph, pen);
    pen.close();
    pen.dx += face->face->advance(glyph).value_or(0) * face->scale;
  }
  if (pen.overflow()) return {};

  SignatureOutline out;
  out.advance = pen.dx;
  out.contours = pen.take_contours();
  if (dancing.font) {
    out.ascent = dancing.font->ascent() * dancing.scale;
    out.descent = dancing.font->descent() * dancing.scale;
  }
  return out;
}

double inter_text_width(std::string_view text, double font_size) {
  const BuiltinFont* inter = inter_regular_face();
  const auto font = inter ? sfnt::Font::open(inter->bytes) : std::nullopt;
  const auto map = font ? font->unicode_map() : std::nullopt;
  if (!map) return 0;
  const std::uint16_t upem = font->units_per_em();
  const double scale = font_size / (upem == 0 ? 1 : upem);
  double width = 0;
  utf8::for_each_char(text, [&](char32_t c) {
    if (const std::uint32_t glyph = sfnt::map_char(*map, c); glyph != 0) width += font->advance(glyph).value_or(0) * scale;
  });
  return width;
}

}  // namespace quill::fonts
