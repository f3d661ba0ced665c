#include <algorithm>

#include "pictures/picture_codecs.hpp"

namespace quill::engine::picture {

int exif_orientation(std::span<const std::uint8_t> app1) {
  static constexpr std::uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0};
  if (app1.size() < 14 || !std::equal(std::begin(exif), std::end(exif), app1.begin())) return 1;
  const std::span<const std::uint8_t> tiff = app1.subspan(6);
  bool little;
  if (tiff[0] == 'I' && tiff[1] == 'I') little = true;
  else if (tiff[0] == 'M' && tiff[1] == 'M') little = false;
  else return 1;
  auto u16 = [&](std::size_t at) -> std::uint32_t {
    return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1];
  };
  auto u32 = [&](std::size_t at) -> std::uint64_t {
    return little ? u16(at) | std::uint64_t{u16(at + 2)} << 16 : std::uint64_t{u16(at)} << 16 | u16(at + 2);
  };
  if (u16(2) != 42) return 1;
  const std::uint64_t ifd = u32(4);
  if (ifd + 2 > tiff.size()) return 1;
  const std::uint32_t entries = u16(ifd);
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint64_t entry = ifd + 2 + std::uint64_t{i} * 12;
    if (entry + 12 > tiff.size()) return 1;
    // Orientation: one SHORT held in the entry itself.
    if (u16(entry) == 0x0112 && u16(entry + 2) == 3) {
      const std::uint32_t value = u16(entry + 8);
      return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
  }
  return 1;
}

Picture apply_orientation(Picture picture, int orientation) {
  if (orientation < 2 || orientation > 8) return picture;
  const std::size_t w = picture.width, h = picture.height, n = picture.channels;
  const bool swap = orientation >= 5;
  Picture out;
  out.width = swap ? picture.height : picture.width;
  out.height = swap ? picture.width : picture.height;
  out.channels = picture.channels;
  out.pixels.resize(picture.pixels.size());
  const std::size_t ow = out.width, oh = out.height;
  for (std::size_t oy = 0; oy < oh; ++oy) {
    for (std::size_t ox = 0; ox < ow; ++ox) {
      std::size_t sx = ox, sy = oy;
      switch (orientation) {
        case 2: sx = w - 1 - ox; break;                          // mirrored
        case 3: sx = w - 1 - ox; sy = h - 1 - oy; break;         // half turn
        case 4: sy = h - 1 - oy; break;                          // flipped
        case 5: sx = oy; sy = ox; break;                         // transposed
        case 6: sx = oy; sy = h - 1 - ox; break;                 // quarter turn clockwise
        case 7: sx = w - 1 - oy; sy = h - 1 - ox; break;         // transversed
        case 8: sx = w - 1 - oy; sy = ox; break;                 // quarter turn anticlockwise
      }
      std::copy_n(picture.pixels.data() + (sy * w + sx) * n, n, out.pixels.data() + (oy * ow + ox) * n);
    }
  }
  return out;
}

}  // namespace quill::engine::picture
