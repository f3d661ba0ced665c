#include "sign/der.hpp"

#include <gtest/gtest.h>

#include "test_util.hpp"

namespace quill::sign {
namespace {

using test::hex;

std::string error_of(const auto& result) { return result ? std::string("(ok)") : result.error().message(); }

TEST(DerReader, ReadsDefiniteElementAndChildren) {
  const auto buf = hex("30 03 02 01 05");
  auto e = der_read_single(buf, false);
  ASSERT_TRUE(e) << error_of(e);
  EXPECT_EQ(e->tag, 0x30);
  EXPECT_EQ(e->content.size(), 3u);
  EXPECT_EQ(e->whole.size(), 5u);
  EXPECT_EQ(e->content.data(), buf.data() + 2);  // a view, not a copy
  auto kids = der_children(*e);
  ASSERT_TRUE(kids);
  ASSERT_EQ(kids->size(), 1u);
  EXPECT_EQ(*der_small_uint((*kids)[0]), 5u);
}

TEST(DerReader, IndefiniteLengthsOnlyInBerMode) {
  const auto buf = hex("30 80 02 01 05 00 00");
  auto e = der_read_single(buf, true);
  ASSERT_TRUE(e) << error_of(e);
  EXPECT_EQ(test::to_hex(e->content), "020105");
  EXPECT_EQ(e->whole.size(), 7u);
  EXPECT_TRUE(e->ber);
  auto kids = der_children(*e);
  ASSERT_TRUE(kids);
  EXPECT_TRUE((*kids)[0].ber);
  EXPECT_EQ(error_of(der_read_single(buf, false)), "malformed data: indefinite lengths are not allowed in DER");
  EXPECT_EQ(error_of(der_read_single(test::held("04 80 00 00"), true)),
            "malformed data: an indefinite length needs a constructed element");
  EXPECT_EQ(error_of(der_read_single(test::held("30 80 02 01 05"), true)),
            "malformed data: an indefinite length with no end-of-contents");
  // Zeros inside a nested value are not an end-of-contents marker.
  auto z = der_read_single(test::held("30 80 04 02 00 00 00 00"), true);
  ASSERT_TRUE(z) << error_of(z);
  EXPECT_EQ(z->content.size(), 4u);
}

std::vector<std::uint8_t> nested_indefinite(int levels) {
  std::vector<std::uint8_t> out;
  for (int i = 0; i < levels; ++i) out.insert(out.end(), {0x30, 0x80});
  for (int i = 0; i < levels; ++i) out.insert(out.end(), {0x00, 0x00});
  return out;
}

TEST(DerReader, IndefiniteNestingIsBounded) {
  EXPECT_TRUE(der_read_single(nested_indefinite(48), true));
  EXPECT_EQ(error_of(der_read_single(nested_indefinite(49), true)), "malformed data: BER elements nested too deeply");
  // Half a million levels: refused without exhausting the stack.
  EXPECT_EQ(error_of(der_read_single(nested_indefinite(500000), true)),
            "malformed data: BER elements nested too deeply");
}

TEST(DerReader, HeaderErrors) {
  struct Case {
    const char* bytes;
    const char* error;
  } cases[] = {
      {"", "malformed data: truncated DER"},
      {"1F 01 00", "malformed data: multi-byte DER tags are not supported"},
      {"30", "malformed data: truncated DER length"},
      {"30 85 00 00 00 00 01 00", "malformed data: unsupported DER length"},
      {"30 82 01", "malformed data: unsupported DER length"},
      {"30 05 02 01", "malformed data: DER element runs past the end"},
      // 4 GiB - 1 declared in a ten-byte buffer: no overflow in the bounds test.
      {"04 84 FF FF FF FF 00 00 00 00", "malformed data: DER element runs past the end"},
      {"02 01 05 00", "malformed data: trailing bytes after DER element"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(der_read_single(test::held(c.bytes), false)), c.error) << c.bytes;
  // Non-minimal long forms are accepted.
  auto e = der_read_single(test::held("04 81 03 41 42 43"), false);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->content.size(), 3u);
}

TEST(DerReader, ReadHeaderGivesTheRest) {
  const auto buf = hex("02 01 07 05 00");
  auto h = der_read_header(buf, false);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->rest.size(), 2u);
  EXPECT_EQ(h->rest[0], 0x05);
}

TEST(DerReader, ExpectTag) {
  auto e = der_read_single(test::held("31 00"), false);
  EXPECT_EQ(error_of(der_expect_tag(*e, 0x30, "ContentInfo")),
            "malformed data: ContentInfo: expected tag 0x30, found 0x31");
  EXPECT_TRUE(der_expect_tag(*e, 0x31, "x"));
}

TEST(DerReader, OctetStrings) {
  const auto seg = hex("24 80 04 02 41 42 04 01 43 00 00");
  auto e = der_read_single(seg, true);
  ASSERT_TRUE(e);
  auto o = der_octet_string(*e, "eContent");
  ASSERT_TRUE(o) << error_of(o);
  EXPECT_EQ(test::to_hex(o->bytes()), "414243");
  EXPECT_FALSE(der_read_single(seg, false));

  const auto plain = hex("04 02 41 42");
  auto p = der_read_single(plain, false);
  auto po = der_octet_string(*p, "x");
  ASSERT_TRUE(po);
  EXPECT_EQ(po->bytes().data(), plain.data() + 2);

  // 0x24 in DER mode and other tags are refused with the label.
  auto d = der_read_single(test::held("24 03 04 01 41"), false);
  EXPECT_EQ(error_of(der_octet_string(*d, "signature")),
            "malformed data: signature: expected an OCTET STRING, found tag 0x24");
  auto i = der_read_single(test::held("02 01 00"), false);
  EXPECT_EQ(error_of(der_octet_string(*i, "content")),
            "malformed data: content: expected an OCTET STRING, found tag 0x02");

  // 16 levels of segments join; 17 do not.
  auto nest = [](int levels) {
    std::vector<std::uint8_t> v = {0x04, 0x01, 0x41};
    for (int k = 0; k < levels; ++k) {
      std::vector<std::uint8_t> w = {0x24, static_cast<std::uint8_t>(v.size())};
      w.insert(w.end(), v.begin(), v.end());
      v = w;
    }
    return v;
  };
  const auto ok = nest(16);
  auto ok_e = der_read_single(ok, true);
  ASSERT_TRUE(ok_e);
  EXPECT_TRUE(der_octet_string(*ok_e, "eContent"));
  const auto deep = nest(17);
  auto deep_e = der_read_single(deep, true);
  ASSERT_TRUE(deep_e);
  EXPECT_EQ(error_of(der_octet_string(*deep_e, "eContent")),
            "malformed data: eContent: OCTET STRING segments nested too deeply");
}

TEST(DerReader, ObjectIdentifiers) {
  struct Case {
    const char* bytes;
    const char* text;  // or the error
  } cases[] = {
      {"06 03 2A 86 48", "1.2.840"},
      {"06 00", ""},
      {"06 02 81 00", "2.48"},
      {"06 02 88 37", "2.999"},
      {"06 09 2A 86 48 86 F7 0D 01 07 02", "1.2.840.113549.1.7.2"},
      {"06 03 2A 80 05", "1.2.5"},  // non-minimal arc accepted
      {"06 0B 2A 81 FF FF FF FF FF FF FF FF 7F", "1.2.18446744073709551615"},
      {"06 0B 2A 82 80 80 80 80 80 80 80 80 00", "malformed data: OID arc too large"},
      {"06 01 88", "malformed data: truncated OID"},
      {"02 01 00", "malformed data: expected an OID"},
  };
  for (const auto& c : cases) {
    auto e = der_read_single(test::held(c.bytes), false);
    ASSERT_TRUE(e) << c.bytes;
    auto t = der_oid_text(*e);
    EXPECT_EQ(t ? *t : t.error().message(), c.text) << c.bytes;
  }
}

TEST(DerReader, SmallIntegersAndBitStrings) {
  auto big = der_read_single(test::held("02 09 00 FF FF FF FF FF FF FF FF"), false);
  EXPECT_EQ(*der_small_uint(*big), UINT64_MAX);
  for (const char* bad : {"02 01 80", "02 00", "04 01 01", "02 0A 00 00 00 00 00 00 00 00 00 01",
                          "02 09 01 00 00 00 00 00 00 00 00"}) {
    auto e = der_read_single(test::held(bad), false);
    EXPECT_EQ(error_of(der_small_uint(*e)), "malformed data: expected a small non-negative INTEGER") << bad;
  }
  auto bits = der_read_single(test::held("03 03 00 AB CD"), false);
  EXPECT_EQ(test::to_hex(*der_bit_string_bytes(*bits)), "abcd");
  for (const char* bad : {"03 00", "03 02 01 80", "04 01 00"}) {
    auto e = der_read_single(test::held(bad), false);
    EXPECT_EQ(error_of(der_bit_string_bytes(*e)), "malformed data: expected a whole-byte BIT STRING") << bad;
  }
}

TEST(DerReader, CharacterStrings) {
  struct Case {
    const char* bytes;
    std::optional<std::string> text;
  } cases[] = {
      {"0C 02 C3 A9", "\xC3\xA9"},
      {"0C 01 FF", "\xEF\xBF\xBD"},
      {"13 02 41 42", "AB"},
      {"16 01 40", "@"},
      {"14 01 E9", "\xC3\xA9"},
      {"1E 06 00 41 D8 3D DE 00", "A\xF0\x9F\x98\x80"},
      {"1E 04 00 41 D8 3D", "A\xEF\xBF\xBD"},
      {"1E 03 00 41 00", "A"},
      {"12 01 31", std::nullopt},  // NumericString
      {"1C 04 00 00 00 41", std::nullopt},  // UniversalString
  };
  for (const auto& c : cases) {
    auto e = der_read_single(test::held(c.bytes), false);
    ASSERT_TRUE(e) << c.bytes;
    EXPECT_EQ(der_text(*e), c.text) << c.bytes;
  }
}

TEST(DerReader, Times) {
  auto time_of = [](std::uint8_t tag, std::string_view text) {
    std::vector<std::uint8_t> b = {tag, static_cast<std::uint8_t>(text.size())};
    b.insert(b.end(), text.begin(), text.end());
    auto e = der_read_single(b, false);
    auto t = der_time(*e);
    return t ? t->display() : t.error().message();
  };
  EXPECT_EQ(time_of(0x17, "491231235959Z"), "2049.12.31 23:59:59 UTC");
  EXPECT_EQ(time_of(0x17, "500101000000Z"), "1950.01.01 00:00:00 UTC");
  EXPECT_EQ(time_of(0x17, "2401011200Z"), "2024.01.01 12:00:00 UTC");
  EXPECT_EQ(time_of(0x18, "20240101120000.5Z"), "2024.01.01 12:00:00 UTC");
  EXPECT_EQ(time_of(0x18, "20241301126160Z"), "2024.13.01 12:61:60 UTC");
  EXPECT_EQ(time_of(0x18, "20240101120000+0100"), "malformed data: times must be in UTC (Z)");
  EXPECT_EQ(time_of(0x04, "20240101120000+0100"), "malformed data: times must be in UTC (Z)");
  EXPECT_EQ(time_of(0x04, "20240101120000Z"), "malformed data: expected a time");
  EXPECT_EQ(time_of(0x17, "24010112Z"), "malformed data: time");
  EXPECT_EQ(time_of(0x17, "2401AB1200Z"), "malformed data: time");
  EXPECT_EQ(time_of(0x17, "\xFFZ"), "malformed data: time");

  auto exp = der_read_single(test::held("A0 0F 17 0D 34 39 31 32 33 31 32 33 35 39 35 39 5A"), false);
  ASSERT_TRUE(exp);
  EXPECT_EQ(der_explicit_time(*exp)->display(), "2049.12.31 23:59:59 UTC");
  auto trailing = der_read_single(test::held("A0 04 05 00 05 00"), false);
  EXPECT_EQ(error_of(der_explicit_time(*trailing)), "malformed data: trailing bytes after DER element");
}

}  // namespace
}  // namespace quill::sign
