// Comparing our rasters with MuPDF's own command-line renderer.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "render/render_result.hpp"
#include "test_pdf.hpp"

namespace quill::test {

struct Rgb24Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;
};

// A binary PPM (P6, maximum 255).
inline std::optional<Rgb24Image> read_ppm(const std::filesystem::path& path) {
  auto bytes = read_file(path);
  if (!bytes) return std::nullopt;
  std::size_t pos = 0;
  auto token = [&]() -> std::string {
    while (pos < bytes->size()) {
      if ((*bytes)[pos] == '#') {
        while (pos < bytes->size() && (*bytes)[pos] != '\n') ++pos;
      } else if (std::isspace(static_cast<unsigned char>((*bytes)[pos]))) {
        ++pos;
      } else {
        break;
      }
    }
    std::string t;
    while (pos < bytes->size() && !std::isspace(static_cast<unsigned char>((*bytes)[pos]))) t += (*bytes)[pos++];
    return t;
  };
  if (token() != "P6") return std::nullopt;
  Rgb24Image image;
  image.width = static_cast<std::uint32_t>(std::stoul(token()));
  image.height = static_cast<std::uint32_t>(std::stoul(token()));
  if (token() != "255") return std::nullopt;
  ++pos;  // the one white-space byte before the samples
  const std::size_t size = std::size_t{image.width} * image.height * 3;
  if (bytes->size() < pos + size) return std::nullopt;
  image.rgb.assign(bytes->begin() + static_cast<std::ptrdiff_t>(pos),
                   bytes->begin() + static_cast<std::ptrdiff_t>(pos + size));
  return image;
}

// `mutool draw` of one page (1-based) at a resolution, into a PPM.
inline std::optional<Rgb24Image> mutool_raster(const std::filesystem::path& pdf, int page, float dpi,
                                               const std::filesystem::path& dir, const std::string& password = "") {
  const auto out = dir / fmt::format("mutool-{}-{}.ppm", page, dpi);
  std::string command = fmt::format("mutool draw -q -r {} -o '{}'", dpi, out.string());
  if (!password.empty()) command += fmt::format(" -p '{}'", password);
  command += fmt::format(" '{}' {} >/dev/null 2>&1", pdf.string(), page);
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return read_ppm(out);
}

struct RasterDifference {
  bool same_size_within_one = false;
  double differing_fraction = 1.0;  // over the common area
};

// A pixel differs when one of its channels is off by more than `tolerance`.
inline RasterDifference compare_raster(const render::RenderResult& ours, const Rgb24Image& theirs,
                                       int tolerance = 16) {
  RasterDifference d;
  const auto dw = static_cast<long>(ours.width) - static_cast<long>(theirs.width);
  const auto dh = static_cast<long>(ours.height) - static_cast<long>(theirs.height);
  d.same_size_within_one = std::labs(dw) <= 1 && std::labs(dh) <= 1;
  const std::uint32_t w = std::min(ours.width, theirs.width);
  const std::uint32_t h = std::min(ours.height, theirs.height);
  if (w == 0 || h == 0) return d;
  std::uint64_t differing = 0;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint32_t p = ours.pixels[std::size_t{y} * ours.width + x];
      const std::uint8_t* q = &theirs.rgb[(std::size_t{y} * theirs.width + x) * 3];
      const int r = static_cast<int>(p & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                b = static_cast<int>((p >> 16) & 0xFF);
      if (std::abs(r - q[0]) > tolerance || std::abs(g - q[1]) > tolerance || std::abs(b - q[2]) > tolerance) {
        ++differing;
      }
    }
  }
  d.differing_fraction = static_cast<double>(differing) / (double(w) * h);
  return d;
}

// The red, green, blue and alpha bytes of one pixel of a result.
struct Rgba {
  int r, g, b, a;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};
inline Rgba pixel_at(const render::RenderResult& result, std::uint32_t x, std::uint32_t y) {
  const std::uint32_t p = result.pixels.at(std::size_t{y} * result.width + x);
  return {static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>((p >> 16) & 0xFF),
          static_cast<int>(p >> 24)};
}

inline void PrintTo(const Rgba& c, std::ostream* os) { *os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")"; }

}  // namespace quill::test
