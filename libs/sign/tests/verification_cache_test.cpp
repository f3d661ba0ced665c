// The verification cache: its fingerprint, bounds, confirmed hits, the
// scan slot, and callers that miss at the same moment.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <testkit/pdf_file.hpp>

#include "sign/verification_cache.hpp"
#include "sign/verify_signatures.hpp"
#include "sign/wordings.hpp"

namespace quill::sign {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 131 + i / 251) & 0xFF);
  return bytes;
}

cos::BufferPtr buffer(Bytes bytes) { return std::make_shared<const cos::Buffer>(std::move(bytes)); }

Bytes sha256_of(const std::vector<ByteSlice>& slices) { return digest_byte_ranges(DigestAlgorithm::Sha256, slices); }

Bytes big_endian(std::uint64_t n) {
  Bytes out(8);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(n >> (8 * (7 - i)));
  return out;
}

Bytes as_bytes(const Fingerprint& f) { return Bytes(f.begin(), f.end()); }

TEST(PrefixFingerprint, SixtyFourSpreadChunksAndTheLength) {
  // Below 1 KiB every chunk is the whole prefix.
  const auto small = pattern(100);
  std::vector<ByteSlice> slices(64, ByteSlice(small));
  const auto length = big_endian(100);
  slices.push_back(length);
  EXPECT_EQ(as_bytes(prefix_fingerprint(small)), sha256_of(slices));

  // Chunk k starts at k * (n - 1024) / 63; the last one ends at n.
  const std::size_t n = 200'000;
  const auto large = pattern(n);
  slices.clear();
  for (std::uint64_t k = 0; k < 64; ++k) slices.push_back(ByteSlice(large).subspan(k * (n - 1024) / 63, 1024));
  const auto large_length = big_endian(n);
  slices.push_back(large_length);
  EXPECT_EQ(as_bytes(prefix_fingerprint(large)), sha256_of(slices));

  // A byte among the samples changes it; one between them does not.
  auto sampled = large;
  sampled[500] ^= 1;
  EXPECT_NE(prefix_fingerprint(sampled), prefix_fingerprint(large));
  auto unsampled = large;
  unsampled[2000] ^= 1;
  EXPECT_EQ(prefix_fingerprint(unsampled), prefix_fingerprint(large));
}

// A small PDF file followed by `spaces` spaces: every length from the end of
// the file on opens as the same document.
Bytes padded_pdf(std::size_t spaces) {
  std::string text = testkit::assemble_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
  text.append(spaces, ' ');
  return Bytes(text.begin(), text.end());
}

cos::Document load(const cos::BufferPtr& bytes) {
  auto document = cos::Document::load(bytes, cos::SecuritySource::none());
  EXPECT_TRUE(document) << document.error().message();
  return std::move(*document);
}

TEST(VerificationCache, FingerprintsAreComputedOncePerVerification) {
  const auto file = buffer(padded_pdf(0));
  const auto document = load(file);
  VerificationCache cache;
  FileView view(*file, file);
  const std::uint64_t length = file->size();
  // What one signature needs: its digest and its signed revision, opened
  // for the revision number, the signed values and the change analysis.
  cache.range_digest(view, DigestAlgorithm::Sha256, 10, 20, length);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(cache.signed_revision(document, view, length));
  EXPECT_EQ(view.fingerprints_computed(), 1u);
  EXPECT_EQ(cache.revisions_opened(), 1u);
  EXPECT_EQ(view.fingerprint(length), prefix_fingerprint(*file));
  view.fingerprint(length - 1);
  EXPECT_EQ(view.fingerprints_computed(), 2u);
}

TEST(VerificationCache, RangeDigestsAreKeptAndConfirmed) {
  const auto original = pattern(200'000);
  const auto file = buffer(original);
  VerificationCache cache;
  FileView view(*file, file);
  const auto expected = digest_byte_ranges(
      DigestAlgorithm::Sha256, std::vector<ByteSlice>{ByteSlice(original).first(1000), ByteSlice(original).subspan(3000, 97'000)});
  EXPECT_EQ(cache.range_digest(view, DigestAlgorithm::Sha256, 1000, 3000, 100'000), expected);
  EXPECT_EQ(cache.range_digest(view, DigestAlgorithm::Sha256, 1000, 3000, 100'000), expected);
  EXPECT_EQ(cache.digests_computed(), 1u);
  cache.range_digest(view, DigestAlgorithm::Sha1, 1000, 3000, 100'000);
  EXPECT_EQ(cache.digests_computed(), 2u);

  // Bytes appended after the second range: the same entry answers.
  auto longer = original;
  longer.insert(longer.end(), 5000, 'x');
  const auto appended = buffer(longer);
  FileView appended_view(*appended, appended);
  EXPECT_EQ(cache.range_digest(appended_view, DigestAlgorithm::Sha256, 1000, 3000, 100'000), expected);
  EXPECT_EQ(cache.digests_computed(), 2u);

  // A signed byte changed between the samples (chunks of this prefix start
  // every 1571 bytes) keeps the fingerprint but is never answered from the
  // entry; one in the first KiB changes the key.
  for (std::size_t at : {3050u, 500u}) {
    auto changed = original;
    changed[at] ^= 0x40;
    const auto changed_file = buffer(changed);
    FileView changed_view(*changed_file, nullptr);  // entries then keep a copy
    EXPECT_EQ(changed_view.fingerprint(100'000) == view.fingerprint(100'000), at == 3050) << at;
    const auto before = cache.digests_computed();
    const auto digest = cache.range_digest(changed_view, DigestAlgorithm::Sha256, 1000, 3000, 100'000);
    EXPECT_EQ(cache.digests_computed(), before + 1) << at;
    EXPECT_NE(digest, expected) << at;
    EXPECT_EQ(digest, digest_byte_ranges(DigestAlgorithm::Sha256,
                                         std::vector<ByteSlice>{ByteSlice(changed).first(1000),
                                                                ByteSlice(changed).subspan(3000, 97'000)}));
  }
}

TEST(VerificationCache, MapsAreEmptiedWholeAboveTheirBounds) {
  const auto file = buffer(pattern(4096));
  VerificationCache cache;
  FileView view(*file, file);
  for (std::uint64_t b = 1; b <= max_cached_digests + 1; ++b) cache.range_digest(view, DigestAlgorithm::Sha256, b, 2000, 4000);
  EXPECT_EQ(cache.digests_held(), max_cached_digests + 1);
  cache.range_digest(view, DigestAlgorithm::Sha256, 0, 2000, 4000);  // the 66th
  EXPECT_EQ(cache.digests_held(), 1u);

  const auto padded = buffer(padded_pdf(20));
  const auto document = load(padded);
  FileView padded_view(*padded, padded);
  const std::uint64_t end = padded->size() - 20;
  for (std::uint64_t i = 0; i <= max_cached_revisions; ++i)
    EXPECT_TRUE(cache.signed_revision(document, padded_view, end + i));
  EXPECT_EQ(cache.revisions_held(), max_cached_revisions + 1);
  EXPECT_TRUE(cache.signed_revision(document, padded_view, end + max_cached_revisions + 1));  // the 10th
  EXPECT_EQ(cache.revisions_held(), 1u);
  // A repeat is answered; a length that does not open is tried every time.
  const auto opened = cache.revisions_opened();
  EXPECT_TRUE(cache.signed_revision(document, padded_view, end + max_cached_revisions + 1));
  EXPECT_EQ(cache.revisions_opened(), opened);
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(cache.signed_revision(document, padded_view, 40));
  EXPECT_EQ(cache.revisions_opened(), opened + 2);
  EXPECT_EQ(cache.revisions_held(), 1u);
}

TEST(VerificationCache, RevisionsAreConfirmedByTheirBytes) {
  // 200,000 bytes of padding after the file: chunks start every 3159 bytes,
  // so the byte at 2000 lies between the first two.
  const auto original = padded_pdf(200'000);
  const auto file = buffer(original);
  const auto document = load(file);
  VerificationCache cache;
  FileView view(*file, file);
  const auto first = cache.signed_revision(document, view, file->size());
  ASSERT_TRUE(first);
  auto changed = original;
  changed[2000] = '\n';
  const auto changed_file = buffer(changed);
  FileView changed_view(*changed_file, changed_file);
  ASSERT_EQ(changed_view.fingerprint(changed.size()), view.fingerprint(original.size()));
  const auto second = cache.signed_revision(document, changed_view, changed.size());
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->file->at(2000), '\n');
  EXPECT_EQ(cache.revisions_opened(), 2u);
  EXPECT_EQ(cache.revisions_held(), 1u);  // the later one replaced the earlier
}

// Lets `count` threads through only together; gives up after a minute so
// that a fault shows as a failure, not a hang.
class Rendezvous {
 public:
  explicit Rendezvous(int count) : count_(count) {}
  bool arrive_and_wait() {
    std::unique_lock lock(mutex_);
    if (++arrived_ >= count_) {
      ready_.notify_all();
      return true;
    }
    return ready_.wait_for(lock, std::chrono::minutes(1), [&] { return arrived_ >= count_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  int count_;
  int arrived_ = 0;
};

TEST(VerificationCache, CallersThatMissTogetherComputeOutsideTheLocks) {
  // Two threads miss the same entries at the same moment; each computes
  // while the other waits in the hook, which it could not reach if a lock
  // were held. Both get the same answers; the later insertion replaces the
  // earlier one.
  const auto padded = buffer(padded_pdf(0));
  const auto document = load(padded);
  VerificationCache cache;
  Rendezvous digests(2), revisions(2);
  std::atomic<bool> met = true;
  cache.set_miss_hook([&](std::string_view member) {
    if (!(member == "digest" ? digests : revisions).arrive_and_wait()) met = false;
  });
  Bytes results[2];
  std::shared_ptr<const cos::Document> opened[2];
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i)
    threads.emplace_back([&, i] {
      FileView view(*padded, padded);
      results[i] = cache.range_digest(view, DigestAlgorithm::Sha256, 10, 20, padded->size());
      opened[i] = cache.signed_revision(document, view, padded->size());
    });
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(met);
  EXPECT_EQ(results[0], results[1]);
  ASSERT_TRUE(opened[0] && opened[1]);
  EXPECT_EQ(cache.digests_computed(), 2u);
  EXPECT_EQ(cache.revisions_opened(), 2u);
  EXPECT_EQ(cache.digests_held(), 1u);
  EXPECT_EQ(cache.revisions_held(), 1u);

  // Afterwards every caller is answered from the cache.
  cache.set_miss_hook(nullptr);
  FileView view(*padded, padded);
  EXPECT_EQ(cache.range_digest(view, DigestAlgorithm::Sha256, 10, 20, padded->size()), results[0]);
  EXPECT_EQ(cache.digests_computed(), 2u);
}

// A catalog, no pages, and a document timestamp dictionary no field names.
std::string timestamp_pdf() {
  return testkit::assemble_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
                                "<< /Type /DocTimeStamp /SubFilter /ETSI.RFC3161 /ByteRange [0 1 2] >>",
                                "<< /Type /Annot >>", testkit::stream_object("", "data"), "null"});
}

TEST(TimestampScan, FindingTimestampsAmongChangedObjects) {
  const auto text = timestamp_pdf();
  auto document = load(buffer(Bytes(text.begin(), text.end())));
  EXPECT_EQ(find_document_timestamps(document, {3, 4}), (std::vector<cos::ObjectId>{{3, 0}}));
  // A stream, or a null the file lists, cannot be vouched for.
  EXPECT_EQ(find_document_timestamps(document, {5}), std::nullopt);
  EXPECT_EQ(find_document_timestamps(document, {6}), std::nullopt);
  // A number the file lacks may be new.
  cos::Dictionary stamp = document.get_object(3)->as_dictionary()->clone();
  const auto added = document.add_dictionary(stamp);
  EXPECT_EQ(find_document_timestamps(document, {3, added}), (std::vector<cos::ObjectId>{{3, 0}, {added, 0}}));
  // Now a stream: none.
  document.set_object(4, 0, cos::Object(cos::Stream::create(cos::Dictionary(), std::string_view("x"))));
  EXPECT_EQ(find_document_timestamps(document, {4}), std::nullopt);
}

TEST(TimestampScan, ReusedForInMemoryChangesAndNeverFromABrokenSlot) {
  const auto text = timestamp_pdf();
  auto document = load(buffer(Bytes(text.begin(), text.end())));
  VerificationCache cache;
  auto count = [&] {
    const auto records = verify_signatures(document, *document.file, {}, cache);
    for (const auto& record : records) EXPECT_EQ(record.field_name, "DocumentTimestamp");
    return records.size();
  };
  EXPECT_EQ(count(), 1u);
  EXPECT_EQ(cache.full_timestamp_scans(), 1u);
  cos::Dictionary stamp = document.get_object(3)->as_dictionary()->clone();
  document.add_dictionary(stamp);
  EXPECT_EQ(count(), 2u);
  EXPECT_EQ(count(), 2u);
  EXPECT_EQ(cache.full_timestamp_scans(), 1u);
  {
    auto slot = cache.timestamp_scan_slot();
    const auto kept = slot.take();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->changed, document.changed_object_numbers());
    EXPECT_EQ(kept->ids.size(), 2u);
    slot.keep(*kept);
  }
  // Another document's scan is dropped.
  auto other = load(buffer(Bytes(text.begin(), text.end())));
  EXPECT_EQ(verify_signatures(other, *other.file, {}, cache).size(), 1u);
  EXPECT_EQ(cache.full_timestamp_scans(), 2u);

  // An exception while the slot is held breaks it for good; verifications
  // still find every timestamp, scanning in full.
  try {
    auto slot = cache.timestamp_scan_slot();
    throw std::runtime_error("interrupted");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(cache.timestamp_scan_slot().usable());
  EXPECT_EQ(count(), 2u);
  EXPECT_EQ(count(), 2u);
  EXPECT_FALSE(cache.timestamp_scan_slot().take());
}

}  // namespace
}  // namespace quill::sign
