#include "sign/digest.hpp"

#include <gtest/gtest.h>

#include <random>

#include "sign/der.hpp"
#include "test_util.hpp"

namespace quill::sign {
namespace {

using test::to_hex;

std::string digest_of(DigestAlgorithm a, std::initializer_list<std::string_view> parts) {
  std::vector<ByteSlice> slices;
  for (auto p : parts) slices.push_back(as_bytes(p));
  return to_hex(digest_byte_ranges(a, slices));
}

TEST(Digest, KnownVectors) {
  EXPECT_EQ(digest_of(DigestAlgorithm::Sha256, {"abc"}),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(digest_of(DigestAlgorithm::Sha1, {}), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(digest_of(DigestAlgorithm::Sha3_256, {}),
            "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a");
  EXPECT_EQ(digest_of(DigestAlgorithm::Ripemd160, {"abc"}), "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc");
}

TEST(Digest, SlicesEqualTheJoinedBytes) {
  const std::string block(128, 'x');
  for (auto id : ALL_DIGESTS) {
    const DigestAlgorithm a(id);
    EXPECT_EQ(digest_of(a, {"ab", "c"}), digest_of(a, {"abc"})) << a.name();
    EXPECT_EQ(digest_of(a, {"", "a", "", "bc", ""}), digest_of(a, {"abc"})) << a.name();
    EXPECT_EQ(digest_of(a, {block, ""}), digest_of(a, {block})) << a.name();
    EXPECT_EQ(digest_byte_ranges(a, {}).size(), a.size()) << a.name();
  }
  EXPECT_NE(digest_of(DigestAlgorithm::Sha224, {"abc"}), digest_of(DigestAlgorithm::Sha512_224, {"abc"}));
  EXPECT_EQ(digest_of(DigestAlgorithm::Sha512_224, {"abc"}).size(), 56u);
}

TEST(Digest, FromOidIsExact) {
  EXPECT_EQ(DigestAlgorithm::from_oid("2.16.840.1.101.3.4.2.1"), DigestAlgorithm(DigestAlgorithm::Sha256));
  EXPECT_EQ(DigestAlgorithm::from_oid("1.3.36.3.2.1"), DigestAlgorithm(DigestAlgorithm::Ripemd160));
  EXPECT_EQ(DigestAlgorithm::from_oid("2.16.840.1.101.3.4.2.10")->name(), "SHA3-512");
  for (std::string_view none : {"1.2.840.113549.2.5", "2.16.840.1.101.3.4.2.11", "2.16.840.1.101.3.4.2.12",
                                "2.16.840.1.101.3.4.2.1 ", ""})
    EXPECT_FALSE(DigestAlgorithm::from_oid(none)) << none;
  for (auto id : ALL_DIGESTS) EXPECT_EQ(DigestAlgorithm::from_oid(DigestAlgorithm(id).oid()), DigestAlgorithm(id));
}

// Random splits of a file into 1-5 slices equal `openssl dgst` of the file.
TEST(Digest, AgreesWithOpenSslOverRandomSplits) {
  if (!test::have_openssl()) GTEST_SKIP() << "openssl not installed";
  test::TempDir dir;
  std::mt19937_64 rng(17);
  std::vector<std::uint8_t> data(3 * 1024 * 1024 + 77);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  test::write_file(dir.path() / "data.bin", data);
  const char* names[] = {"sha1",       "sha224",     "sha256",   "sha384",   "sha512",   "sha512-224",
                         "sha512-256", "sha3-224",   "sha3-256", "sha3-384", "sha3-512", "ripemd160"};
  for (std::size_t i = 0; i < DigestAlgorithm::count; ++i) {
    auto out = test::run(dir.path(), std::string("openssl dgst -") + names[i] + " -r data.bin");
    ASSERT_TRUE(out) << names[i];
    const std::string expected = out->substr(0, out->find(' '));
    const int n = 1 + static_cast<int>(rng() % 5);
    std::vector<std::size_t> cuts = {0, data.size()};
    for (int k = 1; k < n; ++k) cuts.push_back(rng() % data.size());
    std::sort(cuts.begin(), cuts.end());
    std::vector<ByteSlice> slices;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
      slices.push_back(ByteSlice(data).subspan(cuts[k], cuts[k + 1] - cuts[k]));
    EXPECT_EQ(to_hex(digest_byte_ranges(ALL_DIGESTS[i], slices)), expected) << names[i];
  }
}

}  // namespace
}  // namespace quill::sign
