// Where a page's content lands in page display space: its boxes as MuPDF
// reads them and the transform from MuPDF's page space to display space
// (UserUnit, /Rotate, visible box at the origin, y downwards). Rasters and
// page text both use it, so that text boxes lie exactly over the pixels.
#pragma once

#include <cstdint>

#include "service/mupdf_call.hpp"
#include "render/raster_plan.hpp"

namespace quill::render {

// Plain values read from the page object (filled inside mupdf_try).
struct PageInfo {
  fz_rect media;
  int has_media;
  fz_rect crop;
  int has_crop;
  float user_unit;
  int rotate;
  fz_matrix mupdf_ctm;
};

// Plain C: call inside mupdf_try. The boxes, UserUnit and /Rotate of a page
// object (inherited entries followed); mupdf_ctm is left alone.
void read_page_object(fz_context* ctx, pdf_obj* obj, PageInfo* info);
// read_page_object, then MuPDF's own page transform.
void read_page_info(fz_context* ctx, pdf_page* page, PageInfo* info);

// /Rotate snapped to a quarter turn, as code 0-3.
std::uint8_t rotation_code(int rotate);

// The boxes as MuPDF's parser reports them: an absent or empty media box is
// US Letter; an absent or empty crop box is no crop box.
PageBoxes page_boxes(const PageInfo& info);

// From MuPDF's page space to display space.
fz_matrix display_transform(const PageInfo& info, const PageBoxes& boxes);

}  // namespace quill::render
