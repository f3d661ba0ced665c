#include "render/render_request.hpp"

#include <bit>

namespace quill::render {
namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  // splitmix64 finaliser over the running value.
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 31;
  return h;
}

}  // namespace

bool operator==(const RenderRequest& a, const RenderRequest& b) {
  return a.page == b.page && a.tag == b.tag && a.region == b.region &&
         std::bit_cast<std::uint32_t>(a.scale) == std::bit_cast<std::uint32_t>(b.scale) && a.text == b.text &&
         a.option == b.option;
}

RenderRequest text_request(std::uint64_t page) {
  RenderRequest request;
  request.page = page;
  request.text = true;
  return request;
}

std::size_t RenderRequestHash::operator()(const RenderRequest& r) const noexcept {
  std::uint64_t h = mix(seed, r.page);
  h = mix(h, r.tag);
  h = mix(h, r.region.index());
  if (const Tile* tile = std::get_if<Tile>(&r.region)) {
    h = mix(h, (std::uint64_t{tile->x} << 32) | tile->y);
    h = mix(h, (std::uint64_t{tile->width} << 32) | tile->height);
  }
  h = mix(h, std::bit_cast<std::uint32_t>(r.scale));
  h = mix(h, (std::uint64_t{r.text} << 8) | r.option);
  return static_cast<std::size_t>(h);
}

}  // namespace quill::render
