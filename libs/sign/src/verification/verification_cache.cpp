#include "sign/verification_cache.hpp"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

namespace quill::sign {
namespace {

constexpr std::uint64_t fingerprint_chunks = 64;
constexpr std::uint64_t fingerprint_chunk = 1024;

// Runs `body` under `mutex` unless the member is broken; an exception leaving
// it marks the member broken (C++ mutexes do not poison themselves).
template <class F>
void guarded(std::mutex& mutex, bool& broken, F&& body) {
  std::lock_guard lock(mutex);
  if (broken) return;
  try {
    body();
  } catch (...) {
    broken = true;
  }
}

std::size_t fingerprint_hash(const Fingerprint& fingerprint) {
  std::size_t hash = 0;
  std::memcpy(&hash, fingerprint.data(), sizeof hash);
  return hash;
}

}  // namespace

Fingerprint prefix_fingerprint(std::span<const std::uint8_t> prefix) {
  const std::uint64_t n = prefix.size();
  const std::uint64_t spread = n < fingerprint_chunk ? 0 : n - fingerprint_chunk;
  std::vector<ByteSlice> slices;
  slices.reserve(fingerprint_chunks + 1);
  for (std::uint64_t k = 0; k < fingerprint_chunks; ++k) {
    const std::uint64_t start = k * spread / (fingerprint_chunks - 1);
    slices.push_back(prefix.subspan(start, std::min(fingerprint_chunk, n - start)));
  }
  std::uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(n >> (8 * (7 - i)));
  slices.push_back(ByteSlice(length, 8));
  const auto digest = digest_byte_ranges(DigestAlgorithm::Sha256, slices);
  Fingerprint fingerprint{};
  std::copy_n(digest.begin(), fingerprint.size(), fingerprint.begin());
  return fingerprint;
}

FileView::FileView(std::span<const std::uint8_t> bytes, cos::BufferPtr owner) : bytes_(bytes) {
  if (owner && owner->data() == bytes.data() && owner->size() >= bytes.size()) owner_ = std::move(owner);
}

const Fingerprint& FileView::fingerprint(std::uint64_t length) {
  const auto found = fingerprints_.find(length);
  if (found != fingerprints_.end()) return found->second;
  ++computed_;
  return fingerprints_.emplace(length, prefix_fingerprint(bytes_.first(length))).first->second;
}

bool FileView::matches(const cos::BufferPtr& kept, std::uint64_t length) {
  if (!kept || kept->size() < length || bytes_.size() < length) return false;
  if (owner_ && kept == owner_) return true;
  for (const auto& [buffer, equal_up_to] : confirmed_)
    if (buffer == kept && equal_up_to >= length) return true;
  if (length > 0 && std::memcmp(kept->data(), bytes_.data(), length) != 0) return false;
  confirmed_.emplace_back(kept, length);
  return true;
}

std::size_t VerificationCache::KeyHash::operator()(const DigestKey& key) const {
  return fingerprint_hash(key.fingerprint) ^ (key.b * 0x9E3779B97F4A7C15ull) ^ (key.c * 31) ^ (key.e * 131) ^
         key.algorithm;
}

std::size_t VerificationCache::KeyHash::operator()(const RevisionKey& key) const {
  return fingerprint_hash(key.fingerprint) ^ key.length;
}

std::vector<std::uint8_t> VerificationCache::range_digest(FileView& file, DigestAlgorithm algorithm, std::uint64_t b,
                                                          std::uint64_t c, std::uint64_t e) {
  const auto prefix = file.bytes().first(e);
  const DigestKey key{b, c, e, algorithm.id(), file.fingerprint(e)};
  // The candidate is taken under the lock and confirmed outside it.
  std::optional<DigestEntry> candidate;
  guarded(digest_mutex_, digests_broken_, [&] {
    if (const auto found = digests_.find(key); found != digests_.end()) candidate = found->second;
  });
  if (candidate && file.matches(candidate->bytes, e)) return std::move(candidate->digest);
  if (miss_hook_) miss_hook_("digest");

  const ByteSlice ranges[2] = {prefix.first(b), prefix.subspan(c, e - c)};
  auto digest = digest_byte_ranges(algorithm, ranges);
  const cos::BufferPtr kept =
      file.owner() ? file.owner() : std::make_shared<const cos::Buffer>(prefix.begin(), prefix.end());
  guarded(digest_mutex_, digests_broken_, [&] {
    ++digests_computed_;
    if (digests_.size() > max_cached_digests) digests_.clear();
    digests_.insert_or_assign(key, DigestEntry{kept, digest});
  });
  return digest;
}

std::shared_ptr<const cos::Document> VerificationCache::signed_revision(const cos::Document& document,
                                                                        FileView& file, std::uint64_t length) {
  const auto prefix = file.bytes().first(length);
  const RevisionKey key{length, file.fingerprint(length)};
  std::optional<RevisionEntry> candidate;
  guarded(revision_mutex_, revisions_broken_, [&] {
    if (const auto found = revisions_.find(key); found != revisions_.end()) candidate = found->second;
  });
  if (candidate && candidate->bytes->size() == length && file.matches(candidate->bytes, length))
    return candidate->document;
  if (miss_hook_) miss_hook_("revision");

  auto bytes = std::make_shared<const cos::Buffer>(prefix.begin(), prefix.end());
  auto revision = document.load_revision(bytes);
  guarded(revision_mutex_, revisions_broken_, [&] { ++revisions_opened_; });
  if (!revision) return nullptr;
  auto opened = std::make_shared<const cos::Document>(std::move(*revision));
  guarded(revision_mutex_, revisions_broken_, [&] {
    if (revisions_.size() > max_cached_revisions) revisions_.clear();
    revisions_.insert_or_assign(key, RevisionEntry{bytes, opened});
  });
  return opened;
}

VerificationCache::ScanSlot::ScanSlot(VerificationCache& cache)
    : cache_(cache), lock_(cache.scan_mutex_), exceptions_(std::uncaught_exceptions()) {}

VerificationCache::ScanSlot::~ScanSlot() {
  // Left by an exception: what the slot holds may be half made.
  if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_) {
    cache_.scan_broken_ = true;
    cache_.scan_.reset();
  }
}

std::optional<TimestampScan> VerificationCache::ScanSlot::take() {
  if (!usable()) return std::nullopt;
  return std::exchange(cache_.scan_, std::nullopt);
}

void VerificationCache::ScanSlot::keep(TimestampScan scan) {
  if (usable()) cache_.scan_ = std::move(scan);
}

void VerificationCache::ScanSlot::note_full_scan() {
  if (lock_.owns_lock()) ++cache_.full_scans_;
}

void VerificationCache::ScanSlot::release() {
  if (lock_.owns_lock()) lock_.unlock();
}

VerificationCache::ScanSlot VerificationCache::timestamp_scan_slot() { return ScanSlot(*this); }

std::uint64_t VerificationCache::digests_computed() const {
  std::lock_guard lock(digest_mutex_);
  return digests_computed_;
}

std::uint64_t VerificationCache::revisions_opened() const {
  std::lock_guard lock(revision_mutex_);
  return revisions_opened_;
}

std::uint64_t VerificationCache::full_timestamp_scans() const {
  std::lock_guard lock(scan_mutex_);
  return full_scans_;
}

std::size_t VerificationCache::digests_held() const {
  std::lock_guard lock(digest_mutex_);
  return digests_.size();
}

std::size_t VerificationCache::revisions_held() const {
  std::lock_guard lock(revision_mutex_);
  return revisions_.size();
}

}  // namespace quill::sign
