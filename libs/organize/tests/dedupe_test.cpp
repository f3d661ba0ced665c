#include <gtest/gtest.h>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <random>

#include "fixture.hpp"
#include "organize/dedupe.hpp"
#include "organize/page_copies.hpp"
#include "organize/siphash.hpp"

using namespace quill;

namespace {

// OpenSSL's SipHash with 1 compression and 3 finalisation rounds, zero key.
std::uint64_t openssl_siphash13(const std::string& bytes) {
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "SIPHASH", nullptr);
  EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
  unsigned char key[16] = {};
  unsigned int c = 1, d = 3;
  std::size_t size = 8;
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size),
      OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &c),
      OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &d),
      OSSL_PARAM_construct_end(),
  };
  EXPECT_EQ(EVP_MAC_init(ctx, key, sizeof key, params), 1);
  EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  unsigned char out[8];
  std::size_t out_size = 0;
  EVP_MAC_final(ctx, out, &out_size, sizeof out);
  EVP_MAC_CTX_free(ctx);
  EVP_MAC_free(mac);
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | out[i];
  return value;
}

std::string text(const cos::Object& object) {
  std::string out;
  object.write(out);
  return out;
}

std::vector<cos::ObjectId> ids(std::initializer_list<std::uint32_t> numbers) {
  std::vector<cos::ObjectId> out;
  for (auto n : numbers) out.push_back({n, 0});
  return out;
}

}  // namespace

TEST(SipHash13, MatchesOpenSsl) {
  std::mt19937 random(7);
  for (std::size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 63, 64, 1000}) {
    std::string bytes(length, '\0');
    for (auto& b : bytes) b = static_cast<char>(random());
    organize::SipHasher13 whole;
    whole.write(bytes);
    EXPECT_EQ(whole.finish(), openssl_siphash13(bytes)) << length;
    // Fed in pieces, the same.
    organize::SipHasher13 pieces;
    for (std::size_t at = 0; at < length; at += 3) pieces.write(std::string_view(bytes).substr(at, 3));
    EXPECT_EQ(pieces.finish(), whole.finish()) << length;
  }
}

TEST(Dedupe, IdenticalImagesWithEntriesInAnotherOrder) {
  auto doc = fixture::document_of({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /Resources << /XObject << /Im1 10 0 R /Im2 12 0 R >> >> /X 12 0 R >>"},
      {10, "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray "
           "/Length 1 >>\nstream\nA\nendstream"},
      {11, "<< /Im 12 0 R /Other 10 0 R >>"},
      {12, "<< /Length 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Height 1 /Width 1 /Subtype /Image "
           "/Type /XObject >>\nstream\nA\nendstream"},
  });
  EXPECT_EQ(organize::dedupe_objects(doc, ids({3, 10, 11, 12}), false), 1u);
  EXPECT_TRUE(doc.get_object(12)->is_null());
  EXPECT_EQ(doc.generation_of(12), 1);
  EXPECT_EQ(text(*doc.get_object(11)), "<</Im 10 0 R/Other 10 0 R>>");
  EXPECT_EQ(text(*doc.get_object(3)->as_dictionary()->get("Resources")), "<</XObject <</Im1 10 0 R/Im2 10 0 R>>>>");
  EXPECT_EQ(text(*doc.get_object(3)->as_dictionary()->get("X")), "10 0 R");
}

TEST(Dedupe, MergesRepeatAcrossPassesAndOnlyGivenObjectsGo) {
  std::map<std::uint32_t, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
      {10, "<< /Type /FontDescriptor /FontName /F /FontFile 11 0 R >>"},
      {11, "<< /Length 3 >>\nstream\nabc\nendstream"},
      {12, "<< /Type /FontDescriptor /FontName /F /FontFile 13 0 R >>"},
      {13, "<< /Length 3 >>\nstream\nabc\nendstream"},
      {14, "<< /Type /Font /FontDescriptor 12 0 R /Widths 15 0 R >>"},
      {15, "[1 2 3]"},
      {16, "<< /Type /Font /FontDescriptor 10 0 R /Widths 17 0 R >>"},
      {17, "[1 2 3]"},
  };
  {
    auto doc = fixture::document_of(objects);
    // Descriptors before font files: two passes for the descriptors; the
    // /Widths arrays the fonts refer to are compared too, so the fonts merge.
    EXPECT_EQ(organize::dedupe_objects(doc, ids({10, 11, 12, 13, 14, 15, 16, 17}), false), 4u);
    for (std::uint32_t n : {13, 12, 16, 17}) EXPECT_TRUE(doc.get_object(n)->is_null()) << n;
    EXPECT_EQ(text(*doc.get_object(14)), "<</Type /Font/FontDescriptor 10 0 R/Widths 15 0 R>>");
  }
  {
    // With against_all the document's own copy survives, even at a higher number.
    auto doc = fixture::document_of(objects);
    EXPECT_EQ(organize::dedupe_objects(doc, ids({10, 11}), true), 2u);
    EXPECT_TRUE(doc.get_object(10)->is_null());
    EXPECT_TRUE(doc.get_object(11)->is_null());
    EXPECT_FALSE(doc.get_object(12)->is_null());
    EXPECT_FALSE(doc.get_object(13)->is_null());
    // Objects that are not given are never merged, and nothing given: nothing.
    auto other = fixture::document_of(objects);
    EXPECT_EQ(organize::dedupe_objects(other, {}, true), 0u);
  }
}

TEST(Dedupe, WhatCountsAsEqual) {
  std::map<std::uint32_t, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
      {3, "<< /Type /Page /Parent 2 0 R >>"},
      {4, "<< /Type /Page /Parent 2 0 R >>"},
      {10, "<< /Type /ExtGState /CA 0.0 >>"},
      {11, "<< /Type /ExtGState /CA -0.0 >>"},
      {12, "<< /Type /ExtGState /LW 1 >>"},
      {13, "<< /Type /ExtGState /LW 1.0 >>"},
      {14, "<< /Type /ExtGState /N (ab) >>"},
      {15, "<< /Type /ExtGState /N <6162> >>"},
      {16, "<< /Type /ExtGState /LW 20 0 R >>"},
      {17, "<< /Type /XRef /Length 1 >>\nstream\nx\nendstream"},
      {18, "<< /Type /XRef /Length 1 >>\nstream\nx\nendstream"},
      {20, "1"},
  };
  auto doc = fixture::document_of(objects);
  // Pages, -0 against 0, 1 against 1.0 and XRef streams stay; the hex
  // string and the indirect number merge.
  EXPECT_EQ(organize::dedupe_objects(doc, ids({3, 4, 10, 11, 12, 13, 14, 15, 16, 17, 18}), false), 2u);
  for (std::uint32_t n : {3, 4, 10, 11, 12, 13, 14, 17, 18}) EXPECT_FALSE(doc.get_object(n)->is_null()) << n;
  EXPECT_TRUE(doc.get_object(15)->is_null());
  EXPECT_TRUE(doc.get_object(16)->is_null());
}

TEST(DedupeAgainstTools, TwoCopiesOfAFileShrinkAndDrawTheSame) {
  if (!fixture::fs::exists(fixture::libtasn1) || !fixture::have_tool("qpdf") || !fixture::have_tool("mutool")) GTEST_SKIP() << "no file or tools";
  fixture::TempDir dir;
  // A second copy of every page, imported from another load without de-duplication.
  auto loaded = fixture::load_path(fixture::libtasn1);
  auto other = fixture::load_path(fixture::libtasn1);
  ASSERT_TRUE(loaded && other);
  std::vector<std::uint64_t> all_pages = organize::index_range(0, 36);
  ASSERT_TRUE(organize::import_pages(*loaded, *other, all_pages, 36, true));
  ASSERT_TRUE(fixture::save_full(*loaded, dir / "before.pdf"));
  std::vector<cos::ObjectId> all;
  for (std::uint32_t n : loaded->object_numbers()) all.push_back({n, loaded->generation_of(n)});
  EXPECT_GT(organize::dedupe_objects(*loaded, all, false), 0u);
  ASSERT_TRUE(fixture::save_full(*loaded, dir / "after.pdf"));
  auto size = [](const fixture::fs::path& p) { return fixture::fs::file_size(p); };
  EXPECT_LT(size(dir / "after.pdf") * 10, size(dir / "before.pdf") * 7);  // at least 30 % smaller
  auto check = fixture::run_status(fmt::format("(qpdf --check {} 2>&1)", fixture::quoted(dir / "after.pdf")));
  EXPECT_EQ(check.status, 0) << check.out;
  for (int page : {1, 5, 37, 41}) {
    auto a = dir / "a.png", b = dir / "b.png";
    ASSERT_TRUE(fixture::run(fmt::format("mutool draw -q -r 50 -o {} {} {}", fixture::quoted(a),
                                         fixture::quoted(dir / "before.pdf"), page)));
    ASSERT_TRUE(fixture::run(fmt::format("mutool draw -q -r 50 -o {} {} {}", fixture::quoted(b),
                                         fixture::quoted(dir / "after.pdf"), page)));
    EXPECT_EQ(fixture::read_file(a), fixture::read_file(b)) << page;
  }
}
