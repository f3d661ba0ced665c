// Keeping the shared caches within their bounds. Sizes count only data an
// object owns beyond the file buffer: objects read from the file cost little.

#include "cos/object_cache.hpp"

#include <algorithm>
#include <limits>
#include <random>
#include <unordered_set>
#include <vector>

#include "cos/document.hpp"
#include "cos/limits.hpp"

namespace quill::cos {

namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t random_u64(std::random_device& device) {
  return (std::uint64_t{device()} << 32) ^ std::uint64_t{device()};
}

}  // namespace

KeyedNumberHash::KeyedNumberHash() {
  std::random_device device;
  k0_ = random_u64(device);
  k1_ = random_u64(device) | 1;  // odd, so the multiplication is a bijection
}

std::size_t KeyedNumberHash::operator()(std::uint32_t number) const noexcept {
  std::uint64_t x = (std::uint64_t{number} ^ k0_) * k1_;
  x ^= x >> 32;
  x *= 0xD6E8FEB86659FD93ULL;
  x ^= x >> 32;
  return static_cast<std::size_t>(x);
}

std::uint64_t ObjectStreamIndex::memory_size() const {
  std::uint64_t entry_bytes = entries.capacity() > std::numeric_limits<std::uint64_t>::max() / 24
                                  ? std::numeric_limits<std::uint64_t>::max()
                                  : std::uint64_t{entries.capacity()} * 24;
  std::uint64_t number_bytes = std::uint64_t{by_number.capacity()} * 8;
  return saturating_add(saturating_add(entry_bytes, number_bytes), data ? data->capacity() : 0);
}

void ObjectStreamIndex::index_numbers() {
  by_number.clear();
  by_number.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i]) by_number.emplace_back(entries[i]->number, static_cast<std::uint32_t>(i));
  std::sort(by_number.begin(), by_number.end());
}

const ObjectStreamIndex::Entry* ObjectStreamIndex::find(std::uint32_t number) const {
  auto it = std::lower_bound(by_number.begin(), by_number.end(), std::pair<std::uint32_t, std::uint32_t>{number, 0});
  if (it == by_number.end() || it->first != number) return nullptr;
  return &*entries[it->second];
}

std::expected<void, Error> Document::trim_object_cache(std::uint32_t keep, const Object& incoming) const {
  const Buffer* file_buffer = file.get();
  auto count = object_cache->size();
  if (!count) return std::unexpected(count.error());
  if (*count <= limits::object_cache_entries &&
      incoming.owned_data_size(file_buffer) <= limits::object_cache_quick_object_bytes)
    return {};

  using Snapshot = std::vector<std::pair<std::uint32_t, ObjectPtr>>;
  auto snapshot = object_cache->with_lock([](ObjectCache::Map& map) { return Snapshot(map.begin(), map.end()); });
  if (!snapshot) return std::unexpected(snapshot.error());
  std::uint64_t total = 0;
  for (const auto& [number, object] : *snapshot) total = saturating_add(total, object->owned_data_size(file_buffer));
  if (snapshot->size() <= limits::object_cache_entries && total <= limits::object_cache_bytes) return {};

  std::unordered_set<std::uint32_t> seen;
  seen.reserve(snapshot->size());
  for (const auto& item : *snapshot) seen.insert(item.first);
  snapshot->clear();  // drop our references before evicting

  return object_cache->with_lock([&](ObjectCache::Map& map) {
    if (map.size() <= limits::object_cache_entries) {
      std::uint64_t now = 0;
      for (const auto& [number, object] : map) now = saturating_add(now, object->owned_data_size(file_buffer));
      if (now <= limits::object_cache_bytes) return;
    }
    // Entries inserted since the snapshot survive.
    std::erase_if(map, [&](const auto& item) { return item.first != keep && seen.contains(item.first); });
  });
}

std::expected<void, Error> Document::trim_object_stream_cache(std::uint32_t keep) const {
  return stream_cache->with_lock([&](ObjectStreamCache::Map& map) {
    std::uint64_t total = 0;
    for (const auto& [number, index] : map) total = saturating_add(total, index->memory_size());
    if (total <= limits::stream_cache_bytes && map.size() <= limits::stream_cache_entries) return;
    std::erase_if(map, [&](const auto& item) { return item.first != keep; });
  });
}

}  // namespace quill::cos
