#include "sign/verification_cache.hpp"

#include <algorithm>
#include <cstring>

namespace quill::sign {
namespace {

constexpr std::size_t fingerprint_chunks = 64;
constexpr std::size_t fingerprint_chunk = 1024;

bool same_prefix(const cos::BufferPtr& kept, std::span<const std::uint8_t> prefix) {
  return kept && kept->size() >= prefix.size() &&
         (prefix.empty() || std::memcmp(kept->data(), prefix.data(), prefix.size()) == 0);
}

// Runs `body` under `mutex`; an exception leaving it marks the member broken
// (C++ mutexes do not poison themselves).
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

}  // namespace

std::vector<std::uint8_t> prefix_fingerprint(std::span<const std::uint8_t> prefix) {
  std::vector<ByteSlice> slices;
  const std::size_t size = prefix.size();
  if (size <= fingerprint_chunks * fingerprint_chunk) {
    slices.push_back(prefix);
  } else {
    const std::size_t step = (size - fingerprint_chunk) / (fingerprint_chunks - 1);
    for (std::size_t i = 0; i < fingerprint_chunks; ++i) slices.push_back(prefix.subspan(i * step, fingerprint_chunk));
  }
  std::uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(std::uint64_t{size} >> (8 * i));
  slices.push_back(ByteSlice(length, 8));
  return digest_byte_ranges(DigestAlgorithm::Sha256, slices);
}

std::vector<std::uint8_t> VerificationCache::range_digest(std::span<const std::uint8_t> file,
                                                          const cos::BufferPtr& owner, DigestAlgorithm algorithm,
                                                          std::uint64_t b, std::uint64_t c, std::uint64_t d) {
  const auto prefix = file.first(c + d);
  const auto key = prefix_fingerprint(prefix);
  // Candidates are taken under the lock and confirmed outside it.
  std::vector<std::pair<cos::BufferPtr, std::vector<std::uint8_t>>> candidates;
  guarded(digest_mutex_, digests_broken_, [&] {
    auto [first, last] = digests_.equal_range(key);
    for (auto it = first; it != last; ++it) {
      const auto& e = it->second;
      if (e.length == prefix.size() && e.algorithm == algorithm && e.b == b && e.c == c && e.d == d)
        candidates.emplace_back(e.bytes, e.digest);
    }
  });
  for (const auto& [bytes, digest] : candidates)
    if (same_prefix(bytes, prefix)) return digest;

  const ByteSlice ranges[2] = {prefix.first(b), prefix.subspan(c, d)};
  auto digest = digest_byte_ranges(algorithm, ranges);
  cos::BufferPtr kept = owner && owner->data() == file.data() && owner->size() >= prefix.size()
                            ? owner
                            : std::make_shared<const cos::Buffer>(prefix.begin(), prefix.end());
  guarded(digest_mutex_, digests_broken_, [&] {
    ++digests_computed_;
    if (digests_.size() >= max_cached_digests) digests_.clear();
    digests_.emplace(key, DigestEntry{prefix.size(), algorithm, b, c, d, kept, digest});
  });
  return digest;
}

std::shared_ptr<const cos::Document> VerificationCache::signed_revision(const cos::Document& document,
                                                                        std::span<const std::uint8_t> file,
                                                                        std::uint64_t length) {
  const auto prefix = file.first(length);
  const auto key = prefix_fingerprint(prefix);
  std::vector<RevisionEntry> candidates;
  guarded(revision_mutex_, revisions_broken_, [&] {
    auto [first, last] = revisions_.equal_range(key);
    for (auto it = first; it != last; ++it) candidates.push_back(it->second);
  });
  for (const auto& candidate : candidates)
    if (candidate.prefix && candidate.prefix->size() == prefix.size() && same_prefix(candidate.prefix, prefix))
      return candidate.document;

  auto bytes = std::make_shared<const cos::Buffer>(prefix.begin(), prefix.end());
  std::shared_ptr<const cos::Document> opened;
  if (auto revision = document.load_revision(bytes)) opened = std::make_shared<const cos::Document>(std::move(*revision));
  guarded(revision_mutex_, revisions_broken_, [&] {
    ++revisions_opened_;
    if (revisions_.size() >= max_cached_revisions) revisions_.clear();
    revisions_.emplace(key, RevisionEntry{bytes, opened});
  });
  return opened;
}

namespace {

constexpr std::size_t max_scan_numbers = 4096;

// A scan can be reused only for a document read plainly from its file.
bool scan_may_be_kept(const cos::Document& document, const std::vector<std::uint32_t>& changed) {
  return (!document.warnings || document.warnings->empty()) && document.revisions && !document.revisions->empty() &&
         !document.needs_full_rewrite && changed.size() <= max_scan_numbers;
}

}  // namespace

std::optional<std::vector<cos::ObjectId>> VerificationCache::earlier_timestamp_scan(const cos::Document& document) {
  const auto changed = document.changed_object_numbers();
  if (!scan_may_be_kept(document, changed)) return std::nullopt;
  std::optional<std::vector<cos::ObjectId>> found;
  guarded(scan_mutex_, scan_broken_, [&] {
    if (!scan_) return;
    const auto identity = scan_->identity.lock();
    if (identity && identity == document.identity && scan_->changed == changed) found = scan_->ids;
  });
  return found;
}

void VerificationCache::keep_timestamp_scan(const cos::Document& document, std::vector<cos::ObjectId> ids) {
  auto changed = document.changed_object_numbers();
  const bool keep = scan_may_be_kept(document, changed) && ids.size() <= max_scan_numbers;
  guarded(scan_mutex_, scan_broken_, [&] {
    if (keep) {
      scan_ = TimestampScan{document.identity, std::move(changed), std::move(ids)};
    } else {
      scan_.reset();
    }
  });
}

std::uint64_t VerificationCache::digests_computed() const {
  std::lock_guard lock(digest_mutex_);
  return digests_computed_;
}

std::uint64_t VerificationCache::revisions_opened() const {
  std::lock_guard lock(revision_mutex_);
  return revisions_opened_;
}

}  // namespace quill::sign
