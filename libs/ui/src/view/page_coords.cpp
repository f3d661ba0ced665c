#include "ui/view/page_coords.hpp"

#include <algorithm>
#include <cmath>

namespace quill::ui::view {

namespace {

struct Unit {
  double u = 0, v = 0;
};

// A user-space point in the unit square of the visible box, y down.
Unit normalised(const render::PageGeometry& page, double x, double y, double least) {
  const double w = std::max(double(page.box[2]) - page.box[0], least);
  const double h = std::max(double(page.box[3]) - page.box[1], least);
  return {(x - page.box[0]) / w, (page.box[3] - y) / h};
}

Unit turn(Unit p, int degrees) {
  switch (quarter_turn(degrees)) {
    case 90: return {1 - p.v, p.u};
    case 180: return {1 - p.u, 1 - p.v};
    case 270: return {p.v, 1 - p.u};
    default: return p;
  }
}

ImVec2 on_screen(const PlacedPage& placed, Unit p) {
  return ImVec2(float(placed.screen.min_x + p.u * placed.screen.width()),
                float(placed.screen.min_y + p.v * placed.screen.height()));
}

float pick(float a, float b, bool min) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return min ? std::min(a, b) : std::max(a, b);
}

void paint_quad(ImDrawList& painter, ImTextureID texture, const std::array<ImVec2, 4>& corners, ImU32 tint) {
  painter.PushTextureID(texture);
  painter.PrimReserve(6, 4);
  const ImDrawIdx base = static_cast<ImDrawIdx>(painter._VtxCurrentIdx);
  painter.PrimWriteIdx(base);
  painter.PrimWriteIdx(static_cast<ImDrawIdx>(base + 1));
  painter.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2));
  painter.PrimWriteIdx(base);
  painter.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2));
  painter.PrimWriteIdx(static_cast<ImDrawIdx>(base + 3));
  const ImVec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i) painter.PrimWriteVtx(corners[i], uv[i], tint);
  painter.PopTextureID();
}

}  // namespace

Rect page_rect_to_screen(const PlacedPage& placed, std::span<const render::PageGeometry> pages, std::uint64_t index,
                         const std::array<float, 4>& rect) {
  const render::PageGeometry& page = pages[index];
  Unit a = normalised(page, rect[0], rect[1], 1.0);
  Unit b = normalised(page, rect[2], rect[3], 1.0);
  a = turn(turn(a, page.rotation), placed.view_rotation);
  b = turn(turn(b, page.rotation), placed.view_rotation);
  const ImVec2 pa = on_screen(placed, a), pb = on_screen(placed, b);
  return {pick(pa.x, pb.x, true), pick(pa.y, pb.y, true), pick(pa.x, pb.x, false), pick(pa.y, pb.y, false)};
}

Point screen_to_page_point(const PlacedPage& placed, float x, float y) {
  const float w = std::max(placed.screen.width(), 0.001f), h = std::max(placed.screen.height(), 0.001f);
  const Point p = unturn_unit({(x - placed.screen.min_x) / w, (y - placed.screen.min_y) / h}, placed.view_rotation);
  return {p.x * placed.display_width, p.y * placed.display_height};
}

DisplayRect page_rect_to_display(const render::PageGeometry& page, std::array<double, 2> a, std::array<double, 2> b) {
  const Unit ua = turn(normalised(page, a[0], a[1], 0.001), page.rotation);
  const Unit ub = turn(normalised(page, b[0], b[1], 0.001), page.rotation);
  const double ax = ua.u * page.view_width, ay = ua.v * page.view_height;
  const double bx = ub.u * page.view_width, by = ub.v * page.view_height;
  return {std::min(ax, bx), std::min(ay, by), std::fabs(ax - bx), std::fabs(ay - by), quarter_turn(page.rotation)};
}

std::optional<TextInsertion> text_insertion_at_word(const render::PageGeometry& page, const render::PageText& text,
                                                    Point point) {
  if (page.rotation % 360 != 0) return std::nullopt;
  const auto index = text.word_at(point.x, point.y);
  if (!index || *index >= text.words.size()) return std::nullopt;
  const render::TextWord& word = text.words[*index];
  const float angle = std::atan2(word.direction[1], word.direction[0]);
  if (!(std::fabs(angle) <= 0.02f)) return std::nullopt;
  const auto& q = word.quad;  // start-descent, end-descent, end-ascent, start-ascent
  const float glyph_height = std::hypot(q[3][0] - q[0][0], q[3][1] - q[0][1]);
  if (!(glyph_height > 0)) return std::nullopt;
  const float half = (word.bounds[3] - word.bounds[1]) / 2;
  if (!(point.x >= word.bounds[0] - half && point.x <= word.bounds[2] + half && point.y >= word.bounds[1] - half &&
        point.y <= word.bounds[3] + half))
    return std::nullopt;
  const bool at_start = point.x < (q[0][0] + q[1][0]) / 2;
  const auto& b = at_start ? q[0] : q[1];
  const auto& u = at_start ? q[3] : q[2];
  const double ix = b[0] + 0.2 * (u[0] - b[0]);
  const double iy = b[1] + 0.2 * (u[1] - b[1]);
  double size = std::clamp(std::hypot(double(u[0]) - b[0], double(u[1]) - b[1]) / 2, 4.0, 36.0);
  const double sx = (double(page.box[2]) - page.box[0]) / std::max(double(page.view_width), 0.001);
  const double sy = (double(page.box[3]) - page.box[1]) / std::max(double(page.view_height), 0.001);
  size *= sy;
  if (!std::isfinite(size) || size <= 0) return std::nullopt;
  return TextInsertion{{page.box[0] + ix * sx, page.box[3] - iy * sy}, size};
}

void paint_page_region(const PlacedPage& placed, ImDrawList& painter, ImTextureID texture, Rect region) {
  const Unit corners[4] = {{region.min_x, region.min_y}, {region.max_x, region.min_y}, {region.max_x, region.max_y},
                           {region.min_x, region.max_y}};
  std::array<ImVec2, 4> screen;
  for (int i = 0; i < 4; ++i) screen[i] = on_screen(placed, turn(corners[i], placed.view_rotation));
  paint_quad(painter, texture, screen, IM_COL32_WHITE);
}

void paint_texture_in_page_rect(const PlacedPage& placed, ImDrawList& painter, ImTextureID texture,
                                const render::PageGeometry& page, const std::array<double, 4>& rect,
                                int content_rotation, ImU32 tint) {
  const int c = quarter_turn(content_rotation);
  const double x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
  const double w = x1 - x0, h = y1 - y0;
  const bool upright = c == 0 || c == 180;
  const double st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const double scale_x = page.view_width / std::max(double(placed.display_width), 0.001);
  const double scale_y = page.view_height / std::max(double(placed.display_height), 0.001);
  std::array<ImVec2, 4> screen;
  for (int i = 0; i < 4; ++i) {
    const double s = st[i][0], t = st[i][1];
    const double e = (1 - t) * (upright ? h : w);
    const double f = s * (upright ? w : h);
    double px = 0, py = 0;
    switch (c) {
      case 90: px = x1 - e; py = y0 + f; break;
      case 180: px = x1 - f; py = y1 - e; break;
      case 270: px = x0 + e; py = y1 - f; break;
      default: px = x0 + f; py = y0 + e; break;
    }
    Unit p = turn(normalised(page, px, py, 0.001), page.rotation);
    p = {p.u * scale_x, p.v * scale_y};
    screen[i] = on_screen(placed, turn(p, placed.view_rotation));
  }
  paint_quad(painter, texture, screen, tint);
}

}  // namespace quill::ui::view
