#pragma once
// The two shared caches of a document (loaded objects by number, parsed
// object streams by stream number): a hash map behind a poisonable mutex.
//
// Thread safety: every access goes through with_lock, which holds the lock
// only while the given function runs; callers never parse, decode or decrypt
// inside it. A function that throws poisons the cache for good: every later
// with_lock returns LockPoisoned ("internal lock poisoned").

#include <cstdint>
#include <expected>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "cos/error.hpp"
#include "cos/object.hpp"
#include "cos/object_stream.hpp"
#include "cos/poisonable_mutex.hpp"

namespace quill::cos {

// Object numbers hashed under random keys chosen per map, so that a file
// cannot pick numbers that collide.
class KeyedNumberHash {
 public:
  KeyedNumberHash();  // fresh random keys
  std::size_t operator()(std::uint32_t number) const noexcept;

 private:
  std::uint64_t k0_;
  std::uint64_t k1_;
};

template <class T>
class LockedCache {
 public:
  using Map = std::unordered_map<std::uint32_t, std::shared_ptr<const T>, KeyedNumberHash>;

  LockedCache() : map_(16, KeyedNumberHash()) {}
  LockedCache(const LockedCache&) = delete;
  LockedCache& operator=(const LockedCache&) = delete;

  // Runs f(map) under the lock and returns its result.
  template <class F>
  auto with_lock(F&& f) -> std::expected<std::invoke_result_t<F, Map&>, Error> {
    auto guard = mutex_.lock();
    if (!guard) return std::unexpected(guard.error());
    if constexpr (std::is_void_v<std::invoke_result_t<F, Map&>>) {
      std::forward<F>(f)(map_);
      return {};
    } else {
      return std::forward<F>(f)(map_);
    }
  }

  std::expected<std::shared_ptr<const T>, Error> find(std::uint32_t number) {
    return with_lock([&](Map& m) -> std::shared_ptr<const T> {
      auto it = m.find(number);
      return it == m.end() ? nullptr : it->second;
    });
  }
  // Inserts, replacing (and dropping) whatever is stored under the number.
  std::expected<void, Error> insert(std::uint32_t number, std::shared_ptr<const T> value) {
    return with_lock([&](Map& m) { m.insert_or_assign(number, std::move(value)); });
  }
  // Inserts as insert does; a cache that already holds `limit` other entries
  // is emptied first. Trimming after the insertion would empty it anyway;
  // doing it here keeps concurrent loaders from pushing the count past the
  // bound while their trims are pending.
  std::expected<void, Error> insert_bounded(std::uint32_t number, std::shared_ptr<const T> value,
                                            std::size_t limit) {
    return with_lock([&](Map& m) {
      if (m.size() >= limit && !m.contains(number)) m.clear();
      m.insert_or_assign(number, std::move(value));
    });
  }
  std::expected<std::size_t, Error> size() {
    return with_lock([](Map& m) { return m.size(); });
  }
  std::expected<void, Error> clear() {
    return with_lock([](Map& m) { m.clear(); });
  }
  bool poisoned() const { return mutex_.poisoned(); }

 private:
  PoisonableMutex mutex_;
  Map map_;
};

using ObjectCache = LockedCache<Object>;
using ObjectStreamCache = LockedCache<ObjectStreamIndex>;

}  // namespace quill::cos
