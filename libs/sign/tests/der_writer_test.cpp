#include "sign/der_writer.hpp"

#include <gtest/gtest.h>

#include "sign/der.hpp"
#include "sign/utc_date_time.hpp"
#include "test_util.hpp"

namespace quill::sign {
namespace {

using test::hex;
using test::to_hex;

TEST(DerWriter, LengthsAreMinimal) {
  struct Case {
    std::size_t size;
    const char* header;
  } cases[] = {{0, "0400"}, {127, "047f"}, {128, "048180"}, {255, "0481ff"}, {256, "04820100"}, {65536, "0483010000"}};
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> content(c.size, 0xAA);
    const auto out = der_tlv(0x04, content);
    const std::string h = c.header;
    EXPECT_EQ(to_hex(std::span(out).first(h.size() / 2)), h);
    EXPECT_EQ(out.size(), h.size() / 2 + c.size);
  }
}

TEST(DerWriter, ConstantOids) {
  EXPECT_EQ(to_hex(der_oid("1.2.840.113549.1.7.2")), "06092a864886f70d010702");
  EXPECT_EQ(to_hex(der_oid("2.5.29.19")), "0603551d13");
  EXPECT_EQ(to_hex(der_oid("2.999")), "06028837");
}

TEST(DerWriterDeathTest, MalformedConstantStops) {
  EXPECT_DEATH(der_oid("1.x"), "valid OID constant");
}

TEST(DerWriter, CheckedOids) {
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {"1.2.840", "06032a8648"},
      {"2.999", "06028837"},
      {"+1.+2", "06012a"},
      {"1", "malformed data: OID needs two arcs"},
      {"3.1", "malformed data: invalid OID prefix"},
      {"1.40", "malformed data: invalid OID prefix"},
      {"2.18446744073709551615", "malformed data: invalid OID prefix"},
      {"1..2", "malformed data: invalid OID arc"},
      {"1.2.", "malformed data: invalid OID arc"},
      {"1.x", "malformed data: invalid OID arc"},
      {"", "malformed data: invalid OID arc"},
      {"+", "malformed data: invalid OID arc"},
      {"-1.2", "malformed data: invalid OID arc"},
      {"x", "malformed data: invalid OID arc"},  // first arc tested before the dot count
      {"99999999999999999999.1", "malformed data: invalid OID arc"},
  };
  for (const auto& c : cases) {
    auto r = der_try_oid(c.text);
    EXPECT_EQ(r ? to_hex(*r) : r.error().message(), c.result) << c.text;
  }
}

TEST(DerWriter, SetOfSortsUnsignedPrefixFirst) {
  const auto a = hex("31 01 02"), b = hex("30 01 01");
  EXPECT_EQ(to_hex(der_set_of({DerPart(a), DerPart(b)})), "3106300101310102");
  const auto c = hex("02 01 05"), d = hex("02 01 03");
  EXPECT_EQ(to_hex(der_set_of({DerPart(c), DerPart(d)})), "3106020103020105");
  const auto p = hex("04 01"), q = hex("04 01 00"), r = hex("04 01 FF");
  const auto one = der_set_of({DerPart(r), DerPart(q), DerPart(p)});
  EXPECT_EQ(one, der_set_of({DerPart(p), DerPart(r), DerPart(q)}));
  EXPECT_EQ(to_hex(one), "310804010401000401ff");
}

TEST(DerWriter, Integers) {
  EXPECT_EQ(to_hex(der_integer(hex("00 00 80"))), "02020080");
  EXPECT_EQ(to_hex(der_integer(hex("7F"))), "02017f");
  EXPECT_EQ(to_hex(der_integer(hex("00 00"))), "020100");
  EXPECT_EQ(to_hex(der_integer({})), "020100");
  EXPECT_EQ(to_hex(der_integer(hex("00 8F 01"))), "0203008f01");
  EXPECT_EQ(to_hex(der_integer(hex("8F 01"))), "0203008f01");
  EXPECT_EQ(to_hex(der_integer(hex("00 00 00 00 00 00 00 01"))), "020101");
}

TEST(DerWriter, SmallElements) {
  EXPECT_EQ(to_hex(der_extension("2.5.29.19", true, hex("30 00"))), "300c0603551d130101ff04023000");
  EXPECT_EQ(to_hex(der_extension("2.5.29.19", false, hex("30 00"))), "30090603551d1304023000");
  EXPECT_EQ(to_hex(der_null()), "0500");
  EXPECT_EQ(to_hex(der_bit_string(hex("00 FF"))), "03030000ff");
  EXPECT_EQ(to_hex(der_algorithm_identifier("2.16.840.1.101.3.4.2.1")), "300b0609608648016503040201");
  const auto null = der_null();
  EXPECT_EQ(to_hex(der_algorithm_identifier("1.2.840.113549.1.1.11", DerPart(null))),
            "300d06092a864886f70d01010b0500");
  EXPECT_EQ(to_hex(der_attribute("1.2.840.113549.1.9.3", der_oid("1.2.840.113549.1.7.1"))),
            "301806092a864886f70d010903310b06092a864886f70d010701");
  DerBytes b;
  write_base128(b, 300);
  write_base128(b, 16384);
  write_base128(b, 0);
  EXPECT_EQ(to_hex(b), "822c81800000");
}

TEST(DerWriter, ReadsBackThroughTheReader) {
  for (std::string_view oid : {"1.2.840.113549.1.7.2", "2.999", "0.39", "2.5.29.19.18446744073709551615"}) {
    const auto enc = *der_try_oid(oid);
    auto e = der_read_single(enc, false);
    ASSERT_TRUE(e);
    EXPECT_EQ(*der_oid_text(*e), oid);
  }
}

// The writer's bytes equal what the openssl command line writes for the same items.
TEST(DerWriter, AgreesWithOpenSsl) {
  if (!test::have_openssl()) GTEST_SKIP() << "openssl not installed";
  test::TempDir dir;
  struct Case {
    const char* genstr;
    DerBytes ours;
  };
  const auto null = der_null();
  const auto inner = der_sequence({DerPart(der_integer(hex("01"))), DerPart(null)});
  const Case cases[] = {
      {"OID:1.2.840.113549.1.7.2", der_oid("1.2.840.113549.1.7.2")},
      {"OID:2.5.29.19", der_oid("2.5.29.19")},
      {"OID:2.999", der_oid("2.999")},
      {"OID:1.3.36.3.2.1", der_oid("1.3.36.3.2.1")},
      {"INTEGER:0x8F01", der_integer(hex("8F 01"))},
      {"INTEGER:0x7F", der_integer(hex("7F"))},
      {"INTEGER:0", der_integer({})},
      {"INTEGER:0x80", der_integer(hex("80"))},
      {"INTEGER:0x0100000000000000000001", der_integer(hex("01 00 00 00 00 00 00 00 00 00 01"))},
      {"UTCTIME:491231235959Z", encode_der_time({2049, 12, 31, 23, 59, 59})},
      {"GENTIME:20500101000000Z", encode_der_time({2050, 1, 1, 0, 0, 0})},
      {"GENTIME:19491231235959Z", encode_der_time({1949, 12, 31, 23, 59, 59})},
      {"NULL:", der_null()},
      {"FORMAT:HEX,BITSTRING:00FF10", der_bit_string(hex("00 FF 10"))},
      {"FORMAT:HEX,OCTETSTRING:414243", der_tlv(0x04, hex("41 42 43"))},
      {"UTF8:Jane Doe", der_tlv(0x0C, as_bytes("Jane Doe"))},
      {"PRINTABLESTRING:GB", der_tlv(0x13, as_bytes("GB"))},
      {"IA5STRING:jane@example.org", der_tlv(0x16, as_bytes("jane@example.org"))},
      {"BOOLEAN:TRUE", hex("01 01 FF")},
  };
  for (const auto& c : cases) {
    auto out = test::run(dir.path(), std::string("openssl asn1parse -genstr '") + c.genstr + "' -noout -out x.der");
    ASSERT_TRUE(out) << c.genstr;
    EXPECT_EQ(to_hex(test::read_file(dir.path() / "x.der")), to_hex(c.ours)) << c.genstr;
  }
  test::write_text(dir.path() / "seq.cnf",
                   "asn1=SEQUENCE:outer\n[outer]\na=INTEGER:1\nb=NULL\nc=SEQUENCE:inner\n[inner]\nd=INTEGER:1\ne=NULL\n");
  ASSERT_TRUE(test::run(dir.path(), "openssl asn1parse -genconf seq.cnf -noout -out seq.der"));
  const auto one = der_integer(hex("01"));
  EXPECT_EQ(to_hex(test::read_file(dir.path() / "seq.der")),
            to_hex(der_sequence({DerPart(one), DerPart(null), DerPart(inner)})));
}

}  // namespace
}  // namespace quill::sign
