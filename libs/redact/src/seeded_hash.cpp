#include "redact/seeded_hash.hpp"

#include <sys/random.h>

#include <atomic>
#include <chrono>

namespace quill::redact {

std::uint64_t fresh_hash_key() {
  std::uint64_t key = 0;
  if (getrandom(&key, sizeof key, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof key)) return key;
  static std::atomic<std::uint64_t> counter{0};
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return now * 0x9e3779b97f4a7c15ULL + counter.fetch_add(1);
}

}  // namespace quill::redact
