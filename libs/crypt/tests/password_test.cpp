#include "crypt/password.hpp"

#include <gtest/gtest.h>

#include "test_util.hpp"

namespace quill::crypt {
namespace {

using test::bytes;
using test::hex;

TEST(PdfDocPassword, Characters) {
  struct Case {
    const char* what;
    const char* utf8;
    const char* expected;  // hex
    bool complete;
  };
  const Case cases[] = {
      {"ASCII", "abc", "616263", true},
      {"Latin-1", "\xC3\xA9\xC3\xBF", "e9ff", true},
      {"DEL and soft hyphen keep their values", "\x7F\xC2\xAD", "7fad", true},
      {"breve", "\xCB\x98", "18", true},
      {"tilde accent", "\xCB\x9C", "1f", true},
      {"bullet", "\xE2\x80\xA2", "80", true},
      {"en dash", "\xE2\x80\x93", "85", true},
      {"fi ligature", "\xEF\xAC\x81", "93", true},
      {"Y diaeresis", "\xC5\xB8", "98", true},
      {"z caron", "\xC5\xBE", "9e", true},
      {"euro", "\xE2\x82\xAC", "a0", true},
      {"control 0x18 has no byte", "a\x18" "b", "6162", false},
      {"U+0080 has no byte", "a\xC2\x80" "b", "6162", false},
      {"U+00A0 has no byte", "a\xC2\xA0" "b", "6162", false},
      {"CJK is left out", "\xE6\xBC\xA2u", "75", false},
      {"malformed UTF-8 is left out", "a\xFF" "b\xE2\x82", "6162", false},
  };
  for (const Case& c : cases) {
    const auto got = pdf_doc_password(c.utf8);
    EXPECT_EQ(test::to_hex(got.bytes), c.expected) << c.what;
    EXPECT_EQ(got.complete, c.complete) << c.what;
  }
  const auto embedded_nul = pdf_doc_password(std::string_view("a\0b", 3));
  EXPECT_EQ(embedded_nul.bytes, (Bytes{'a', 0, 'b'}));
  // At most 32 bytes; characters beyond are dropped, not counted as missing.
  const auto longer = pdf_doc_password(std::string(40, 'p'));
  EXPECT_EQ(longer.bytes, Bytes(32, 'p'));
  EXPECT_TRUE(longer.complete);
}

TEST(PadPassword, FillsWithThePaddingString) {
  const auto empty = pad_password({});
  EXPECT_TRUE(std::equal(empty.begin(), empty.end(), PASSWORD_PADDING.begin()));
  const auto u = pad_password(bytes("u"));
  EXPECT_EQ(u[0], 'u');
  EXPECT_TRUE(std::equal(u.begin() + 1, u.end(), PASSWORD_PADDING.begin()));
  const auto full = pad_password(Bytes(40, 'z'));
  EXPECT_EQ(Bytes(full.begin(), full.end()), Bytes(32, 'z'));
}

TEST(SaslprepPassword, PreparesOrFallsBack) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string expected;
  };
  const Case cases[] = {
      // RFC 4013, section 3.
      {"soft hyphen mapped to nothing", "I\xC2\xADX", "IX"},
      {"no transformation", "user", "user"},
      {"case preserved", "USER", "USER"},
      {"NFKC", "\xC2\xAA", "a"},
      {"NFKC to two letters", "\xE2\x85\xA8", "IX"},
      {"prohibited control character: unprepared", "\x07", "\x07"},
      {"bidi violation: unprepared", "\xD8\xA7" "1", "\xD8\xA7" "1"},
      // Other mappings and the fallbacks.
      {"non-ASCII space becomes a space", "a\xC2\xA0" "b", "a b"},
      {"embedded NUL: unprepared", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"malformed UTF-8: unprepared", "a\xFF", "a\xFF"},
      {"empty", "", ""},
      // Unassigned in Unicode 3.2 (U+0221): allowed, kept.
      {"unassigned code point", "a\xC8\xA1", "a\xC8\xA1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(saslprep_password(c.utf8), bytes(c.expected)) << c.what;
  }
  // At most 127 bytes, after preparation.
  EXPECT_EQ(saslprep_password(std::string(200, 'a')), Bytes(127, 'a'));
  std::string hyphenated;
  for (int i = 0; i < 100; ++i) hyphenated += "a\xC2\xAD";  // 300 bytes that prepare to 100
  EXPECT_EQ(saslprep_password(hyphenated), Bytes(100, 'a'));
}

TEST(PreparePassword, PerAlgorithm) {
  EXPECT_EQ(prepare_password(Algorithm::Aes256, "I\xC2\xADX"), bytes("IX"));
  for (Algorithm algorithm : {Algorithm::Rc4_40, Algorithm::Rc4_128, Algorithm::Aes128}) {
    const Bytes prepared = prepare_password(algorithm, "a\xE2\x80\x93");
    ASSERT_EQ(prepared.size(), 32u);
    EXPECT_EQ(prepared[0], 'a');
    EXPECT_EQ(prepared[1], 0x85);
    EXPECT_TRUE(std::equal(prepared.begin() + 2, prepared.end(), PASSWORD_PADDING.begin()));
  }
}

}  // namespace
}  // namespace quill::crypt
