// Opens arbitrary bytes with the page renderer and draws the first pages
// small, as rasters, tiles and text. Any outcome but a crash, a hang or a
// sanitizer report is fine. (The interpreter itself is a prebuilt library
// without instrumentation: this reaches our side of every call into it.)
#include <cstdint>

#include "render/pdf_handle.hpp"

using namespace quill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  render::PdfHandle handle(cos::SharedBytes::from_copy({data, size}), {});
  if (!handle.is_parsed()) return 0;
  for (std::uint64_t page = 0; page < 2 && page < handle.page_count(); ++page) {
    render::RenderRequest raster;
    raster.page = page;
    raster.scale = 0.25f;
    (void)handle.render_page(raster);
    render::RenderRequest tile = raster;
    tile.region = render::Tile{16, 16, 32, 32};
    (void)handle.render_page(tile);
    (void)handle.render_page(render::text_request(page));
  }
  return 0;
}
