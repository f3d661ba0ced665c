#include <fmt/format.h>

#include "engine/edit_context.hpp"

namespace quill::engine {

namespace {

constexpr std::uint64_t golden_gamma = 0x9E3779B97F4A7C15ull;

// The published splitmix64 output for a state already advanced by gamma.
std::uint64_t splitmix64_mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

CommentStamp comment_stamp(EditContext& context) {
  const std::uint64_t s = context.seed;
  const std::uint64_t c = context.seed_counter;
  context.seed_counter = c + 2;
  const std::uint64_t x = splitmix64_mix(s + (c + 1) * golden_gamma);
  const std::uint64_t y = splitmix64_mix(s + (c + 2) * golden_gamma);
  std::string name = fmt::format("{:08x}-{:04x}-4{:03x}-{:04x}-{:012x}", x >> 32, (x >> 16) & 0xFFFF, x & 0xFFF,
                                 ((y >> 48) & 0x3FFF) | 0x8000, y & 0xFFFFFFFFFFFFull);
  return {std::move(name), context.modification_date};
}

}  // namespace quill::engine
