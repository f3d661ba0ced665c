#include "sign/name.hpp"

#include <gtest/gtest.h>

#include "sign/der_writer.hpp"
#include "test_util.hpp"

namespace quill::sign {
namespace {

using test::hex;

// One RDN per entry: (oid, tag, value).
std::vector<std::uint8_t> make_name(std::initializer_list<std::tuple<const char*, std::uint8_t, std::string_view>> rdns) {
  std::vector<DerBytes> sets;
  for (const auto& [oid, tag, value] : rdns) {
    const auto id = der_oid(oid);
    const auto v = der_tlv(tag, as_bytes(value));
    const auto entry = der_sequence({DerPart(id), DerPart(v)});
    sets.push_back(der_set_of({DerPart(entry)}));
  }
  std::vector<DerPart> parts(sets.begin(), sets.end());
  return der_sequence(std::span<const DerPart>(parts));
}

X509Name read(const std::vector<std::uint8_t>& der) {
  auto e = der_read_single(der, false);
  EXPECT_TRUE(e);
  auto n = parse_x509_name(*e);
  EXPECT_TRUE(n) << n.error().message();
  return *n;
}

TEST(Names, OneLineAndDisplay) {
  const auto der = make_name({{"2.5.4.3", 0x0C, "Jane Doe"}, {"2.5.4.10", 0x0C, "Example Ltd"}, {"2.5.4.6", 0x13, "GB"}});
  const auto n = read(der);
  EXPECT_EQ(format_distinguished_name(n), "CN=Jane Doe, O=Example Ltd, C=GB");
  EXPECT_EQ(name_display(n), "Jane Doe");
  EXPECT_EQ(n.der, der);

  EXPECT_EQ(name_display(read(make_name({{"2.5.4.10", 0x0C, "Org"}, {"2.5.4.6", 0x13, "DE"}}))), "Org");
  EXPECT_EQ(name_display(read(make_name({{"2.5.4.6", 0x13, "DE"}, {"2.5.4.7", 0x0C, "Berlin"}}))), "C=DE, L=Berlin");
  EXPECT_EQ(format_distinguished_name(read(make_name({{"2.5.4.5", 0x13, "123"}, {"2.5.4.8", 0x0C, "Bavaria"}}))),
            "2.5.4.5=123, ST=Bavaria");
  // An undecoded string type reads empty, and an empty CN still wins.
  EXPECT_EQ(name_display(read(make_name({{"2.5.4.3", 0x12, "123"}, {"2.5.4.10", 0x0C, "Org"}}))), "");
  EXPECT_EQ(format_distinguished_name(read(make_name({{"2.5.4.3", 0x0C, "a, b=c"}}))), "CN=a, b=c");
  EXPECT_EQ(format_distinguished_name(read(hex("30 00"))), "");
}

TEST(Names, MultiValuedRdnAndOddEntries) {
  // SET { CN=A, O=B } then an entry with three elements (skipped).
  const auto der = hex(
      "30 24 31 14 30 08 06 03 55 04 03 0C 01 41 30 08 06 03 55 04 0A 0C 01 42"
      " 31 0C 30 0A 06 03 55 04 03 0C 01 43 05 00");
  const auto n = read(der);
  EXPECT_EQ(format_distinguished_name(n), "CN=A, O=B");
}

TEST(Names, ReadErrors) {
  auto set = der_read_single(test::held("31 00"), false);
  EXPECT_EQ(parse_x509_name(*set).error().message(), "malformed data: Name: expected tag 0x30, found 0x31");
  auto bad_oid = der_read_single(test::held("30 09 31 07 30 05 06 01 88 05 00"), false);
  EXPECT_EQ(parse_x509_name(*bad_oid).error().message(), "malformed data: truncated OID");
}

TEST(Names, Building) {
  const auto n = build_distinguished_name(" Jane Doe ", "", "Example Ltd", "jane@example.org", " gb ");
  EXPECT_EQ(format_distinguished_name(n), "C=GB, O=Example Ltd, CN=Jane Doe, E=jane@example.org");
  // The encoding reads back to the same attributes, with the right string types.
  const auto back = read(n.der);
  EXPECT_EQ(format_distinguished_name(back), format_distinguished_name(n));
  EXPECT_EQ(test::to_hex(std::span(n.der).subspan(4, 11)), "300906035504061302" "4742");
  EXPECT_EQ(format_distinguished_name(build_distinguished_name("X", "Unit", "", "", "DEU")), "OU=Unit, CN=X");
  const auto empty = build_distinguished_name(" ", "", "", "", "");
  EXPECT_EQ(test::to_hex(empty.der), "3000");
  EXPECT_TRUE(empty.attributes.empty());
}

}  // namespace
}  // namespace quill::sign
