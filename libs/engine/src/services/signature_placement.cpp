#include "engine/signature_placement.hpp"

#include <algorithm>
#include <cmath>

#include <fonts/typed_signature.hpp>

namespace quill::engine {

namespace {

constexpr double max_length = 150;
constexpr double signature_height = 32;
constexpr double initials_height = 24;

// The box of length L along the writing direction and T across it.
Rect box_at(Point anchor, double length, double thickness, std::uint16_t rotation) {
  const double x = anchor[0], y = anchor[1], half = thickness / 2;
  switch (rotation) {
    case 90: return {x - half, y, x + half, y + length};
    case 180: return {x - length, y - half, x, y + half};
    case 270: return {x - half, y - length, x + half, y};
    default: return {x, y - half, x + length, y + half};
  }
}

bool finite(Point p) { return std::isfinite(p[0]) && std::isfinite(p[1]); }

}  // namespace

std::optional<Rect> signature_preview_rect(std::uint32_t width, std::uint32_t height,
                                           const render::PageGeometry& page, Point anchor, bool initials) {
  const double limit = initials ? initials_height : signature_height;
  const double w = width, h = height;
  const double k = std::min(max_length / w, limit / h);
  const double length = w * k, thickness = h * k;
  if (!finite(anchor) || !std::isfinite(length) || !std::isfinite(thickness)) return std::nullopt;
  return box_at(anchor, length, thickness, page.rotation);
}

std::optional<EditOp> place_signature_image(const SignaturePicture& picture, std::uint64_t page_index,
                                            const render::PageGeometry& page, Point anchor, bool initials,
                                            std::string author) {
  auto rect = signature_preview_rect(picture.width, picture.height, page, anchor, initials);
  if (!rect) return std::nullopt;
  op::AddImageStamp stamp;
  stamp.page = page_index;
  stamp.rect = *rect;
  stamp.image = ImageSource{"signature.png", picture.bytes, 0};
  stamp.text = initials ? "Initials" : "Signature";
  stamp.author = std::move(author);
  op::Batch batch{initials ? "Add initials" : "Add signature", {}};
  batch.ops.push_back(EditOp{std::move(stamp)});
  return EditOp{std::move(batch)};
}

TypedSignatureStrokes typed_signature_strokes(Point anchor, std::string_view text, double height,
                                              std::uint16_t rotation) {
  TypedSignatureStrokes result;
  const fonts::SignatureOutline outline = fonts::prepare_font_face(text);
  if (outline.contours.empty() || !(outline.advance > 0)) return result;
  double min_x = 0, max_x = outline.advance, min_y = outline.descent, max_y = outline.ascent;
  for (const fonts::Contour& contour : outline.contours) {
    for (const fonts::OutlinePoint& p : contour) {
      min_x = std::min(min_x, p.x);
      max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y);
      max_y = std::max(max_y, p.y);
    }
  }
  const double span = max_x - min_x;
  if (!(height > 0) || !(span > 0)) return result;
  const double font_height = std::max(max_y - min_y, 0.1);
  const double length = height / font_height * span;
  if (!finite(anchor) || !std::isfinite(height) || !std::isfinite(length)) return result;

  result.rect = box_at(anchor, length, height, rotation);
  for (const fonts::Contour& contour : outline.contours) {
    std::vector<Point>& stroke = result.strokes.emplace_back();
    stroke.reserve(contour.size());
    for (const fonts::OutlinePoint& p : contour) {
      const double nx = (p.x - min_x) / span, ny = (p.y - min_y) / font_height;
      switch (rotation) {
        case 90: stroke.push_back({1 - ny, nx}); break;
        case 180: stroke.push_back({1 - nx, 1 - ny}); break;
        case 270: stroke.push_back({ny, 1 - nx}); break;
        default: stroke.push_back({nx, ny}); break;
      }
    }
  }
  result.kind = kind_freehand;
  return result;
}

}  // namespace quill::engine
