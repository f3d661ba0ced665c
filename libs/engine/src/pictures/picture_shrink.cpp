#include <algorithm>
#include <cmath>

#include "engine/limits.hpp"
#include "pictures/picture_codecs.hpp"

namespace quill::engine::picture {

namespace {

// The largest n with n * n * den <= num, in exact integers.
std::uint64_t isqrt_ratio(unsigned __int128 num, std::uint64_t den) {
  std::uint64_t lo = 0, hi = 1ull << 32;
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo + 1) / 2;
    if (static_cast<unsigned __int128>(mid) * mid * den <= num) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

struct Tap {
  std::size_t source;
  double weight;
};

// For each output index, the source indexes it covers and how much of each.
std::vector<std::vector<Tap>> coverage(std::size_t from, std::size_t to) {
  std::vector<std::vector<Tap>> taps(to);
  const double step = static_cast<double>(from) / static_cast<double>(to);
  for (std::size_t o = 0; o < to; ++o) {
    const double start = o * step, end = std::min((o + 1) * step, static_cast<double>(from));
    for (auto s = static_cast<std::size_t>(start); s < from && static_cast<double>(s) < end; ++s) {
      const double weight = std::min(end, s + 1.0) - std::max(start, static_cast<double>(s));
      if (weight > 0) taps[o].push_back({s, weight});
    }
  }
  return taps;
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> working_box(std::uint32_t width, std::uint32_t height) {
  // floor(side * f), f = min(sqrt(P / (w h)), S / max(w, h)), without
  // rounding error: floor(w * sqrt(P / (w h))) is the largest n with
  // n^2 h <= P w.
  const std::uint64_t longest = std::max(width, height);
  const unsigned __int128 p = limits::picture_working_pixels;
  const std::uint64_t w = std::min(isqrt_ratio(p * width, height), std::uint64_t{width} * limits::picture_working_side / longest);
  const std::uint64_t h = std::min(isqrt_ratio(p * height, width), std::uint64_t{height} * limits::picture_working_side / longest);
  return {static_cast<std::uint32_t>(std::max<std::uint64_t>(w, 1)), static_cast<std::uint32_t>(std::max<std::uint64_t>(h, 1))};
}

Picture shrink_to_working_size(Picture picture) {
  const std::uint64_t w = picture.width, h = picture.height;
  if (w * h <= limits::picture_working_pixels && std::max(w, h) <= limits::picture_working_side) return picture;
  const auto [box_w, box_h] = working_box(picture.width, picture.height);
  // Fit the box, keeping the aspect ratio; sides rounded, at least 1.
  const double ratio = std::min(static_cast<double>(box_w) / w, static_cast<double>(box_h) / h);
  const auto nw = static_cast<std::size_t>(std::max(1.0, std::round(w * ratio)));
  const auto nh = static_cast<std::size_t>(std::max(1.0, std::round(h * ratio)));

  const std::size_t n = picture.channels;
  const auto columns = coverage(w, nw);
  const auto rows = coverage(h, nh);
  Picture out;
  out.width = static_cast<std::uint32_t>(nw);
  out.height = static_cast<std::uint32_t>(nh);
  out.channels = picture.channels;
  out.pixels.resize(nw * nh * n);
  std::vector<double> row(w * n);
  for (std::size_t oy = 0; oy < nh; ++oy) {
    std::fill(row.begin(), row.end(), 0.0);
    double row_weight = 0;
    for (const Tap& tap : rows[oy]) {
      const std::uint8_t* source = picture.pixels.data() + tap.source * w * n;
      for (std::size_t i = 0; i < w * n; ++i) row[i] += source[i] * tap.weight;
      row_weight += tap.weight;
    }
    for (std::size_t ox = 0; ox < nw; ++ox) {
      double weight = 0;
      for (const Tap& tap : columns[ox]) weight += tap.weight;
      weight *= row_weight;
      for (std::size_t c = 0; c < n; ++c) {
        double sum = 0;
        for (const Tap& tap : columns[ox]) sum += row[tap.source * n + c] * tap.weight;
        out.pixels[(oy * nw + ox) * n + c] = static_cast<std::uint8_t>(std::clamp(std::round(sum / weight), 0.0, 255.0));
      }
    }
  }
  return out;
}

}  // namespace quill::engine::picture
