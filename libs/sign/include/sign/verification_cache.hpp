#pragma once
// What repeated verifications of one open document share: digests of byte
// ranges, opened signed revisions and the last scan for document
// timestamps. One cache per open document session, shared by its
// verifications, which may run on several threads at once.
//
// Each of the three members sits behind its own mutex, held only for a
// lookup or an insertion (the scan slot: for one whole scan), never while
// hashing or opening, and never two at once. An exception that leaves a
// locked region marks that member broken: it is neither read nor written
// again, and every lookup in it is a miss.
//
// Entries are keyed by a sampled fingerprint of the file prefix. A hit is
// confirmed by comparing the whole prefix with the bytes the entry was made
// from (each entry keeps them), so bytes changed anywhere, also outside the
// sampled chunks, are never answered from the cache.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <cos/document.hpp>

#include "sign/digest.hpp"

namespace quill::sign {

// The maps are emptied whole when an insertion finds more entries than this.
inline constexpr std::size_t max_cached_digests = 64;
inline constexpr std::size_t max_cached_revisions = 8;

using Fingerprint = std::array<std::uint8_t, 32>;

// SHA-256 of 64 chunks of up to 1 KiB spread evenly from the start to the end
// of the prefix (each the whole prefix below 1 KiB), then the length as
// eight big-endian bytes. Reads at most 64 KiB whatever the length.
Fingerprint prefix_fingerprint(std::span<const std::uint8_t> prefix);

// The file bytes of one verification, the buffer they lie in (cache entries
// keep it to confirm later hits; without one they keep a copy), and the
// fingerprints of their prefixes, each computed once. Belongs to one
// verification on one thread.
class FileView {
 public:
  FileView(std::span<const std::uint8_t> bytes, cos::BufferPtr owner);

  std::span<const std::uint8_t> bytes() const { return bytes_; }
  // The shared buffer whose first bytes are these bytes, or null.
  const cos::BufferPtr& owner() const { return owner_; }
  // The fingerprint of the first `length` bytes (length <= the size).
  const Fingerprint& fingerprint(std::uint64_t length);
  std::uint64_t fingerprints_computed() const { return computed_; }
  // Whether `kept` begins with the first `length` bytes: the very buffer, a
  // buffer already compared, or one compared now.
  bool matches(const cos::BufferPtr& kept, std::uint64_t length);

 private:
  std::span<const std::uint8_t> bytes_;
  cos::BufferPtr owner_;
  std::map<std::uint64_t, Fingerprint> fingerprints_;
  std::uint64_t computed_ = 0;
  std::vector<std::pair<cos::BufferPtr, std::uint64_t>> confirmed_;  // equal up to that length
};

// The document timestamps an earlier scan found, with the changed object
// numbers of the document at that time and a weak handle of its identity.
struct TimestampScan {
  std::vector<std::uint32_t> changed;  // ascending
  std::vector<cos::ObjectId> ids;      // ascending by number
  std::weak_ptr<const cos::IdentityToken> identity;
};

class VerificationCache {
 public:
  // The digest of bytes [0, b) and [c, e) of the file; b <= c <= e <= size.
  std::vector<std::uint8_t> range_digest(FileView& file, DigestAlgorithm algorithm, std::uint64_t b, std::uint64_t c,
                                         std::uint64_t e);

  // The first `length` bytes opened as a document the way `document` was
  // opened (credentials, decode limit); null when they cannot be opened,
  // which is not remembered. The document returned is shared and immutable.
  std::shared_ptr<const cos::Document> signed_revision(const cos::Document& document, FileView& file,
                                                       std::uint64_t length);

  // The timestamp-scan slot, locked while this guard lives. When the slot is
  // broken, nothing is taken or kept.
  class ScanSlot {
   public:
    ScanSlot(ScanSlot&&) = delete;
    ~ScanSlot();
    // Held and not broken.
    bool usable() const { return lock_.owns_lock() && !cache_.scan_broken_; }
    // The slot's content, leaving it empty; none when not usable.
    std::optional<TimestampScan> take();
    // Does nothing when not usable.
    void keep(TimestampScan scan);
    // Counts a scan of every object, for tests.
    void note_full_scan();
    // Unlocks early; the guard is then no longer usable.
    void release();

   private:
    friend class VerificationCache;
    explicit ScanSlot(VerificationCache& cache);
    VerificationCache& cache_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_ = 0;
  };
  ScanSlot timestamp_scan_slot();

  // For tests: how many digests were computed, revisions opened (tried) and
  // full timestamp scans made, and how many entries each map holds.
  std::uint64_t digests_computed() const;
  std::uint64_t full_timestamp_scans() const;
  std::uint64_t revisions_opened() const;
  std::size_t digests_held() const;
  std::size_t revisions_held() const;
  // For tests: called with "digest" or "revision" after a lookup missed and
  // before the result is computed, with no lock held. Set it before any
  // verification uses the cache.
  void set_miss_hook(std::function<void(std::string_view member)> hook) { miss_hook_ = std::move(hook); }

 private:
  struct DigestKey {
    std::uint64_t b = 0, c = 0, e = 0;
    DigestAlgorithm::Id algorithm = DigestAlgorithm::Sha256;
    Fingerprint fingerprint{};
    friend bool operator==(const DigestKey&, const DigestKey&) = default;
  };
  struct RevisionKey {
    std::uint64_t length = 0;
    Fingerprint fingerprint{};
    friend bool operator==(const RevisionKey&, const RevisionKey&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const DigestKey& key) const;
    std::size_t operator()(const RevisionKey& key) const;
  };
  struct DigestEntry {
    cos::BufferPtr bytes;  // holds the prefix the digest was computed from
    std::vector<std::uint8_t> digest;
  };
  struct RevisionEntry {
    cos::BufferPtr bytes;  // the prefix the document was opened from
    std::shared_ptr<const cos::Document> document;
  };

  mutable std::mutex digest_mutex_;
  bool digests_broken_ = false;
  std::unordered_map<DigestKey, DigestEntry, KeyHash> digests_;
  std::uint64_t digests_computed_ = 0;

  mutable std::mutex revision_mutex_;
  bool revisions_broken_ = false;
  std::unordered_map<RevisionKey, RevisionEntry, KeyHash> revisions_;
  std::uint64_t revisions_opened_ = 0;

  std::function<void(std::string_view)> miss_hook_;

  mutable std::mutex scan_mutex_;
  bool scan_broken_ = false;
  std::uint64_t full_scans_ = 0;
  std::optional<TimestampScan> scan_;
};

}  // namespace quill::sign
