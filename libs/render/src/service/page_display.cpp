#include "service/page_display.hpp"

#include <algorithm>
#include <cmath>

namespace quill::render {
namespace {

bool empty_box(fz_rect r) { return !(r.x1 > r.x0) || !(r.y1 > r.y0); }

}  // namespace

void read_page_object(fz_context* ctx, pdf_obj* obj, PageInfo* info) {
  pdf_obj* media = pdf_dict_get_inheritable(ctx, obj, PDF_NAME(MediaBox));
  info->has_media = pdf_is_array(ctx, media);
  if (info->has_media) info->media = pdf_to_rect(ctx, media);
  pdf_obj* crop = pdf_dict_get_inheritable(ctx, obj, PDF_NAME(CropBox));
  info->has_crop = pdf_is_array(ctx, crop);
  if (info->has_crop) info->crop = pdf_to_rect(ctx, crop);
  pdf_obj* unit = pdf_dict_get(ctx, obj, PDF_NAME(UserUnit));
  info->user_unit = pdf_is_number(ctx, unit) ? pdf_to_real(ctx, unit) : 1.0f;
  info->rotate = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, obj, PDF_NAME(Rotate)));
}

void read_page_info(fz_context* ctx, pdf_page* page, PageInfo* info) {
  read_page_object(ctx, page->obj, info);
  pdf_page_transform(ctx, page, nullptr, &info->mupdf_ctm);
}

std::uint8_t rotation_code(int rotate) {
  long r = rotate % 360;
  if (r < 0) r += 360;
  r = ((r + 45) / 90) % 4;
  return static_cast<std::uint8_t>(r);
}

PageBoxes page_boxes(const PageInfo& info) {
  PageBoxes boxes;
  if (info.has_media && !empty_box(info.media)) {
    boxes.media = {info.media.x0, info.media.y0, info.media.x1, info.media.y1};
  }
  if (info.has_crop && !empty_box(info.crop)) {
    boxes.crop = std::array<double, 4>{info.crop.x0, info.crop.y0, info.crop.x1, info.crop.y1};
  }
  boxes.user_unit = std::isfinite(info.user_unit) && info.user_unit > 0 ? info.user_unit : 1.0f;
  boxes.rotation = rotation_code(info.rotate);
  return boxes;
}

// User space scaled by UserUnit, turned by /Rotate and moved so that the
// visible box starts at the origin.
fz_matrix display_transform(const PageInfo& info, const PageBoxes& boxes) {
  const auto& m = boxes.media;
  const auto& c = boxes.crop.value_or(boxes.media);
  fz_rect visible = fz_make_rect(static_cast<float>(std::max(std::min(m[0], m[2]), std::min(c[0], c[2]))),
                                 static_cast<float>(std::max(std::min(m[1], m[3]), std::min(c[1], c[3]))),
                                 static_cast<float>(std::min(std::max(m[0], m[2]), std::max(c[0], c[2]))),
                                 static_cast<float>(std::min(std::max(m[1], m[3]), std::max(c[1], c[3]))));
  if (empty_box(visible)) {
    visible = fz_make_rect(static_cast<float>(std::min(m[0], m[2])), static_cast<float>(std::min(m[1], m[3])),
                           static_cast<float>(std::max(m[0], m[2])), static_cast<float>(std::max(m[1], m[3])));
  }
  fz_matrix ours = fz_scale(boxes.user_unit, -boxes.user_unit);
  ours = fz_pre_rotate(ours, -90.0f * boxes.rotation);
  const fz_rect real = fz_transform_rect(visible, ours);
  ours = fz_concat(ours, fz_translate(-real.x0, -real.y0));
  const fz_matrix mupdf = info.mupdf_ctm;
  const float det = mupdf.a * mupdf.d - mupdf.b * mupdf.c;
  if (!(std::fabs(det) > 1e-12f)) return ours;
  return fz_concat(fz_invert_matrix(mupdf), ours);
}

}  // namespace quill::render
