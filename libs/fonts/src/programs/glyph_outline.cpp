#include "fonts/glyph_outline.hpp"

#include <cmath>
#include <optional>


#include "fonts/limits.hpp"
#include "programs/outline_draw.hpp"
#include "programs/sfnt.hpp"
#include "shaping/script_face_data.hpp"

namespace quill::fonts {
namespace {

double ems_scale(std::uint32_t units_per_em) { return 1.0 / (units_per_em < 2 ? 1 : units_per_em); }

std::expected<GlyphOutline, OutlineError> outline_from(const FtFace& face, std::uint32_t glyph, double advance) {
  OutlinePen pen(max_glyph_points);
  pen.scale = ems_scale(face.get()->units_per_EM);
  if (draw_glyph(face, glyph, pen) == DrawResult::Failed) return std::unexpected(OutlineError::Unusable);
  pen.close();
  if (pen.overflow() || pen.contours().size() > max_glyph_contours) return std::unexpected(OutlineError::TooComplex);

  GlyphOutline out;
  out.advance = advance;
  out.contours = pen.take_contours();
  bool any = false;
  for (const Contour& contour : out.contours) {
    for (const OutlinePoint& p : contour) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::unexpected(OutlineError::Unusable);
      if (!any) {
        out.x_min = out.x_max = p.x;
        out.y_min = out.y_max = p.y;
        any = true;
      }
      out.x_min = std::min(out.x_min, p.x);
      out.x_max = std::max(out.x_max, p.x);
      out.y_min = std::min(out.y_min, p.y);
      out.y_max = std::max(out.y_max, p.y);
    }
  }
  if (!any) out.x_max = advance;
  return out;
}

// FreeType ends every contour with a line back to its first point; contours
// are closed anyway, so that segment is dropped rather than stored as a point.
struct Decomposer {
  OutlinePen* pen;
  FT_Vector start{};
  std::optional<FT_Vector> pending;  // a line not yet known to be the closing one

  void flush() {
    if (pending) pen->line_to(pending->x, pending->y);
    pending.reset();
  }
  void end_contour() {
    if (pending && (pending->x != start.x || pending->y != start.y)) flush();
    pending.reset();
  }
};

int on_move(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  d->end_contour();
  d->start = *to;
  d->pen->move_to(to->x, to->y);
  return 0;
}
int on_line(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  d->flush();
  d->pending = *to;
  return 0;
}
int on_conic(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  d->flush();
  d->pen->quad_to(control->x, control->y, to->x, to->y);
  return 0;
}
int on_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  d->flush();
  d->pen->curve_to(c1->x, c1->y, c2->x, c2->y, to->x, to->y);
  return 0;
}

}  // namespace

// ---- The pen ----

OutlinePoint OutlinePen::transform(double x, double y) const {
  return {x * scale + shear * (y * scale) + dx, y * scale};
}

void OutlinePen::store(OutlinePoint p) {
  if (stored_ >= budget_) {
    overflow_ = true;
    return;
  }
  ++stored_;
  current_.push_back(p);
}

OutlinePoint OutlinePen::last() const { return current_.empty() ? OutlinePoint{dx, 0} : current_.back(); }

void OutlinePen::close() {
  if (current_.size() >= 3) contours_.push_back(std::move(current_));
  current_.clear();
}

void OutlinePen::move_to(double x, double y) {
  close();
  store(transform(x, y));
}

void OutlinePen::line_to(double x, double y) { store(transform(x, y)); }

void OutlinePen::quad_to(double cx, double cy, double x, double y) {
  const OutlinePoint p0 = last(), p1 = transform(cx, cy), p2 = transform(x, y);
  for (int i = 1; i <= outline_curve_points; ++i) {
    const double t = static_cast<double>(i) / outline_curve_points, u = 1 - t;
    store({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
  }
}

void OutlinePen::curve_to(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  const OutlinePoint p0 = last(), p1 = transform(c1x, c1y), p2 = transform(c2x, c2y), p3 = transform(x, y);
  for (int i = 1; i <= outline_curve_points; ++i) {
    const double t = static_cast<double>(i) / outline_curve_points, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    store({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
}

DrawResult draw_glyph(const FtFace& face, std::uint32_t glyph, OutlinePen& pen) {
  FT_Face f = face.get();
  if (glyph >= static_cast<std::uint64_t>(f->num_glyphs)) return DrawResult::Failed;
  if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
    return DrawResult::Failed;
  }
  if (f->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return DrawResult::Failed;
  if (f->glyph->outline.n_points == 0) return DrawResult::NoOutline;
  const FT_Outline_Funcs funcs{on_move, on_line, on_conic, on_cubic, 0, 0};
  Decomposer d{&pen};
  if (FT_Outline_Decompose(&f->glyph->outline, &funcs, &d) != 0) return DrawResult::Failed;
  d.end_contour();
  return DrawResult::Drawn;
}

// ---- Glyphs ----

std::expected<GlyphOutline, OutlineError> outline_glyph(std::span<const std::uint8_t> font_file,
                                                        std::uint32_t glyph_id, double advance) {
  auto face = FtFace::open(font_file);
  if (!face) return std::unexpected(OutlineError::Unusable);
  return outline_from(*face, glyph_id, advance);
}

std::expected<GlyphOutline, OutlineError> outline_char(std::span<const std::uint8_t> font_file, char32_t c) {
  const auto font = sfnt::Font::open(font_file);
  if (!font) return std::unexpected(OutlineError::Unusable);
  const auto map = font->unicode_map();
  const std::uint32_t glyph = map ? sfnt::map_char(*map, c) : 0;
  if (glyph == 0) return std::unexpected(OutlineError::Unusable);
  auto face = FtFace::open(font_file);
  if (!face) return std::unexpected(OutlineError::Unusable);
  const double advance = face->advance(glyph).value_or(0) * ems_scale(face->get()->units_per_EM);
  if (!std::isfinite(advance) || advance <= 0 || advance > 2) return std::unexpected(OutlineError::Unusable);
  return outline_from(*face, glyph, advance);
}

std::expected<GlyphOutline, OutlineError> outline_script_glyph(FallbackScript script, std::uint32_t glyph_id) {
  const ScriptFaceData* data = script_face_data(script);
  if (data == nullptr) return std::unexpected(OutlineError::NoFace);
  auto face = FtFace::open(data->face->bytes);
  if (!face || glyph_id >= static_cast<std::uint64_t>(face->get()->num_glyphs)) {
    return std::unexpected(OutlineError::Unusable);
  }
  const double advance = face->advance(glyph_id).value_or(0) * ems_scale(face->get()->units_per_EM);
  if (!std::isfinite(advance) || advance < 0 || advance > 8) return std::unexpected(OutlineError::Unusable);
  OutlinePen probe(max_glyph_points);
  if (draw_glyph(*face, glyph_id, probe) != DrawResult::Drawn) {
    GlyphOutline empty;
    empty.advance = advance;
    empty.x_max = advance;
    return empty;
  }
  return outline_from(*face, glyph_id, advance);
}

}  // namespace quill::fonts
