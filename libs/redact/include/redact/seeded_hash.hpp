#pragma once
// Hashes keyed with fresh random bytes, one key per map, so that hostile
// content cannot pick colliding keys. Nothing the library writes depends on
// the order of such a map.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include <cos/object.hpp>

namespace quill::redact {

// Random bytes from the kernel; a fixed mix of the clock and a counter when
// it gives none.
std::uint64_t fresh_hash_key();

template <class Key, class Base = std::hash<Key>>
struct SeededHash {
  std::uint64_t key = fresh_hash_key();
  std::size_t operator()(const Key& value) const noexcept {
    std::uint64_t x = static_cast<std::uint64_t>(Base{}(value)) ^ key;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return static_cast<std::size_t>(x);
  }
};

template <class Value>
using IdMap = std::unordered_map<cos::ObjectId, Value, SeededHash<cos::ObjectId, cos::ObjectIdHash>>;
template <class Value>
using BytesMap = std::unordered_map<cos::Bytes, Value, SeededHash<cos::Bytes>>;
using IdSet = std::unordered_set<cos::ObjectId, SeededHash<cos::ObjectId, cos::ObjectIdHash>>;
template <class Key, class Value>
using SeededMap = std::unordered_map<Key, Value, SeededHash<Key>>;
template <class Key>
using SeededSet = std::unordered_set<Key, SeededHash<Key>>;

}  // namespace quill::redact
