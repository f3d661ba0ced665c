#include "render/repeated_runs.hpp"

#include <cmath>
#include <limits>

#include "render/text_order.hpp"

namespace quill::render {
namespace {

constexpr std::uint64_t fnv_offset = 14695981039346656037ull;
constexpr std::uint64_t fnv_prime = 1099511628211ull;

std::uint64_t fnv_byte(std::uint64_t hash, unsigned char byte) { return (hash ^ byte) * fnv_prime; }

std::int32_t saturate_i32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
  return saturate_i32(static_cast<double>(a) + static_cast<double>(b));
}

float height_of(const TextWord& g) { return total_max(g.bounds[3] - g.bounds[1], 0.1f); }

}  // namespace

std::size_t RepeatedRuns::KeyHash::operator()(const LineKey& k) const noexcept {
  std::uint64_t h = k.hash;
  h ^= static_cast<std::uint32_t>(k.column) * 0x9E3779B97F4A7C15ull;
  h ^= (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.row)) << 17) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

RepeatedRuns::RepeatedRuns(std::span<const TextWord> glyphs, std::span<const std::size_t> kept)
    : glyphs_(glyphs), kept_(kept) {}

LineKey RepeatedRuns::key(std::size_t first, std::size_t end, float height) const {
  std::uint64_t hash = fnv_offset;
  for (std::size_t p = first; p < end; ++p) {
    const std::string& text = glyphs_[kept_[p]].text;
    std::uint64_t length = text.size();
    for (int i = 0; i < 8; ++i) {
      hash = fnv_byte(hash, static_cast<unsigned char>(length & 0xFF));
      length >>= 8;
    }
    for (char c : text) hash = fnv_byte(hash, static_cast<unsigned char>(c));
  }
  const float unit = 0.2f * height;
  const TextWord& g = glyphs_[kept_[first]];
  return LineKey{hash, saturate_i32(std::floor(g.bounds[0] / unit)), saturate_i32(std::floor(g.bounds[1] / unit))};
}

bool RepeatedRuns::repeats(const Filed& candidate, std::size_t first, std::size_t end) const {
  if (candidate.end - candidate.first != end - first) return false;
  for (std::size_t i = 0; i < end - first; ++i) {
    const TextWord& old = glyphs_[kept_[candidate.first + i]];
    const TextWord& now = glyphs_[kept_[first + i]];
    if (old.text != now.text) return false;
    const float tolerance = 0.2f * height_of(now);
    if (!(std::fabs(old.bounds[0] - now.bounds[0]) < tolerance)) return false;
    if (!(std::fabs(old.bounds[1] - now.bounds[1]) < tolerance)) return false;
  }
  return true;
}

bool RepeatedRuns::probe(const LineKey& key, std::size_t first, std::size_t end, std::int32_t dx, std::int32_t dy,
                         std::uint32_t& budget) const {
  const LineKey cell{key.hash, saturating_add(key.column, dx), saturating_add(key.row, dy)};
  const auto found = newest_.find(cell);
  if (found == newest_.end()) return false;
  std::ptrdiff_t c = static_cast<std::ptrdiff_t>(found->second);
  while (c >= 0 && static_cast<std::size_t>(c) < filed_.size() && budget > 0) {
    --budget;
    if (repeats(filed_[static_cast<std::size_t>(c)], first, end)) return true;
    c = filed_[static_cast<std::size_t>(c)].older;
  }
  return false;
}

bool RepeatedRuns::check_and_file(std::size_t first, std::size_t end, float height) {
  const LineKey k = key(first, end, height);
  std::uint32_t budget = repeated_run_budget;
  for (std::int32_t dx = -1; dx <= 1; ++dx) {
    for (std::int32_t dy = -1; dy <= 1; ++dy) {
      if (probe(k, first, end, dx, dy, budget)) return true;
    }
  }
  const auto [it, fresh] = newest_.try_emplace(k, filed_.size());
  const std::ptrdiff_t older = fresh ? -1 : static_cast<std::ptrdiff_t>(it->second);
  it->second = filed_.size();
  filed_.push_back(Filed{first, end, older});
  return false;
}

}  // namespace quill::render
