#pragma once
// What repeated verifications of one open document share: digests of byte
// ranges and opened signed revisions. One cache per open document; safe for
// concurrent callers. No lock is held while hashing or opening.
//
// Entries are keyed by a sampled fingerprint of the file prefix, and a hit
// is confirmed by comparing the whole prefix with the bytes the entry was
// made from, so changed bytes anywhere are never answered from the cache.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include <cos/document.hpp>

#include "sign/digest.hpp"

namespace quill::sign {

inline constexpr std::size_t max_cached_digests = 64;
inline constexpr std::size_t max_cached_revisions = 8;

class VerificationCache {
 public:
  // The digest of bytes [0, b) and [c, c + d) of `file`. `owner` is the
  // buffer `file` lies in, when there is one; it is kept to confirm hits.
  std::vector<std::uint8_t> range_digest(std::span<const std::uint8_t> file, const cos::BufferPtr& owner,
                                         DigestAlgorithm algorithm, std::uint64_t b, std::uint64_t c,
                                         std::uint64_t d);

  // The first `length` bytes of `file` opened as a document with the
  // document's credentials and decode limit; null when it cannot be opened.
  std::shared_ptr<const cos::Document> signed_revision(const cos::Document& document,
                                                       std::span<const std::uint8_t> file, std::uint64_t length);

  // The object ids of the document timestamps found by an earlier scan of
  // this very document (same identity, same changed objects), or none.
  std::optional<std::vector<cos::ObjectId>> earlier_timestamp_scan(const cos::Document& document);
  // Keeps a scan for the next verification when it may be trusted then.
  void keep_timestamp_scan(const cos::Document& document, std::vector<cos::ObjectId> ids);

  // Counters for tests: how many digests were computed and revisions opened.
  std::uint64_t digests_computed() const;
  std::uint64_t revisions_opened() const;

 private:
  struct DigestEntry {
    std::uint64_t length = 0;
    DigestAlgorithm algorithm = DigestAlgorithm::Sha256;
    std::uint64_t b = 0, c = 0, d = 0;
    cos::BufferPtr bytes;  // the bytes the digest was computed from
    std::vector<std::uint8_t> digest;
  };
  struct RevisionEntry {
    cos::BufferPtr prefix;
    std::shared_ptr<const cos::Document> document;  // null: did not open
  };

  mutable std::mutex digest_mutex_;
  bool digests_broken_ = false;
  std::multimap<std::vector<std::uint8_t>, DigestEntry> digests_;
  std::uint64_t digests_computed_ = 0;

  mutable std::mutex revision_mutex_;
  bool revisions_broken_ = false;
  std::multimap<std::vector<std::uint8_t>, RevisionEntry> revisions_;
  std::uint64_t revisions_opened_ = 0;

  struct TimestampScan {
    std::weak_ptr<const cos::IdentityToken> identity;
    std::vector<std::uint32_t> changed;
    std::vector<cos::ObjectId> ids;
  };
  std::mutex scan_mutex_;
  bool scan_broken_ = false;
  std::optional<TimestampScan> scan_;
};

// SHA-256 of 64 evenly spread 1 KiB chunks of the prefix and its length.
std::vector<std::uint8_t> prefix_fingerprint(std::span<const std::uint8_t> prefix);

}  // namespace quill::sign
