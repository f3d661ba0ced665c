// Owning handles for HarfBuzz objects, and a font opened over bytes in place.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <hb.h>

namespace quill::fonts {

struct HbBlobFree {
  void operator()(hb_blob_t* p) const { hb_blob_destroy(p); }
};
struct HbFaceFree {
  void operator()(hb_face_t* p) const { hb_face_destroy(p); }
};
struct HbFontFree {
  void operator()(hb_font_t* p) const { hb_font_destroy(p); }
};
struct HbBufferFree {
  void operator()(hb_buffer_t* p) const { hb_buffer_destroy(p); }
};
using HbFont = std::unique_ptr<hb_font_t, HbFontFree>;
using HbBuffer = std::unique_ptr<hb_buffer_t, HbBufferFree>;

// A HarfBuzz font over the first face of the bytes, which must outlive it;
// its scale is the face's units per em, so positions come out in font units.
inline HbFont open_hb_font(std::span<const std::uint8_t> bytes) {
  std::unique_ptr<hb_blob_t, HbBlobFree> blob(hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                                             static_cast<unsigned>(bytes.size()),
                                                             HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  std::unique_ptr<hb_face_t, HbFaceFree> face(hb_face_create(blob.get(), 0));
  HbFont font(hb_font_create(face.get()));
  return font;
}

// The distinct cluster values of a shaped buffer's glyphs, ascending: where
// each cluster's text starts.
inline std::vector<std::uint32_t> cluster_starts(const hb_glyph_info_t* infos, unsigned count) {
  std::vector<std::uint32_t> starts;
  starts.reserve(count);
  for (unsigned i = 0; i < count; ++i) starts.push_back(infos[i].cluster);
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  return starts;
}

}  // namespace quill::fonts
