#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sign/appearance_text.hpp"
#include "sign/der_conversions.hpp"
#include "sign/der_writer.hpp"
#include "sign/signature_algorithm.hpp"
#include "sign/field_lookup.hpp"
#include "sign/signature_values.hpp"

namespace quill::sign {
namespace {

cos::Document document_with_array() {
  auto document = cos::Document::new_empty();
  document.set_object(3, 0, cos::Object(cos::Array{cos::Object(1), cos::Object(2.5)}));
  return document;
}

TEST(SignatureDictionaryValues, NumberArrays) {
  auto document = document_with_array();
  cos::Dictionary dict;
  dict.set("A", cos::Object(cos::Array{cos::Object(0), cos::Object(840), cos::Object::new_string("x"),
                                       cos::Object(960), cos::Object(240.5)}));
  dict.set("R", cos::Object::reference(3));
  dict.set("D", cos::Object(cos::Dictionary{}));
  EXPECT_EQ(number_array(document, dict, "A"), (std::vector<double>{0, 840, 960, 240.5}));
  EXPECT_EQ(number_array(document, dict, "R"), (std::vector<double>{1, 2.5}));
  EXPECT_FALSE(number_array(document, dict, "D"));
  EXPECT_FALSE(number_array(document, dict, "Missing"));
}

TEST(SignatureDictionaryValues, TextOfKey) {
  auto document = cos::Document::new_empty();
  cos::Dictionary dict;
  dict.set("Spaces", cos::Object::new_string("  Approved  "));
  dict.set("Empty", cos::Object::new_string(""));
  dict.set("Nuls", cos::Object::new_string(std::string(3, '\0')));
  dict.set("Name", cos::Object::new_name("Approved"));
  dict.set("Number", cos::Object(5));
  // NULs go first, then Unicode white space (here U+3000 in UTF-16BE).
  dict.set("Wide", cos::Object::new_string(std::string("\xFE\xFF\x00\x00\x30\x00\x00O\x00K\x00\x00", 12)));
  EXPECT_EQ(text_of_key(document, dict, "Spaces"), "Approved");
  EXPECT_FALSE(text_of_key(document, dict, "Empty"));
  EXPECT_FALSE(text_of_key(document, dict, "Nuls"));
  EXPECT_EQ(text_of_key(document, dict, "Name"), "Approved");
  EXPECT_FALSE(text_of_key(document, dict, "Number"));
  EXPECT_EQ(text_of_key(document, dict, "Wide"), "OK");
}

TEST(SignatureDictionaryValues, HexDecode) {
  EXPECT_EQ(hex_decode("30 82\n0A"), std::string("\x30\x82\x0A"));
  EXPECT_EQ(hex_decode("ABC"), std::string("\xAB\xC0"));
  EXPECT_FALSE(hex_decode("0G"));
  EXPECT_FALSE(hex_decode(std::string("00\0", 3)));
  EXPECT_FALSE(hex_decode("00\v"));
  EXPECT_EQ(hex_decode(""), "");
  EXPECT_EQ(hex_decode(" \t"), "");
}

TEST(SignatureDictionaryValues, FormatNumber) {
  const std::pair<double, const char*> cases[] = {{100, "100"},       {0.1, "0.1"},   {12.5, "12.5"}, {3.0, "3"},
                                                  {0.004, "0"},       {-0.004, "-0"}, {1234.5678, "1234.57"},
                                                  {-12.25, "-12.25"}, {72.005, "72"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(format_number(value), text) << value;
}

TEST(SignatureDictionaryValues, FormatPdfDate) {
  EXPECT_EQ(format_pdf_date("D:20240115103000+01'00'"), "2024.01.15 10:30:00 +01'00'");
  EXPECT_EQ(format_pdf_date("D:20240115103000Z"), "2024.01.15 10:30:00 Z");
  EXPECT_EQ(format_pdf_date("D:2024"), "2024.00.00 00:00:00");
  EXPECT_EQ(format_pdf_date(""), "00.00.00 00:00:00");
  EXPECT_EQ(format_pdf_date("20240115"), "2024.01.15 00:00:00");
  // Bytes 3 and 4 are one character: neither year nor month is whole.
  EXPECT_EQ(format_pdf_date("D:202\xC3\xA9" "0115"), "00.00.11 00:00:00");
}

TEST(SignatureDictionaryValues, SmallOperations) {
  EXPECT_EQ(normalized_rect({100, 200, 50, 180}), (std::array<double, 4>{50, 180, 100, 200}));
  EXPECT_EQ(normalized_rect({NAN, 1, 5, 2}), (std::array<double, 4>{5, 1, 5, 2}));
  EXPECT_EQ(next_signature_field_name({}), "Signature1");
  EXPECT_EQ(next_signature_field_name({"Signature1", "Signature3"}), "Signature2");
  const std::uint8_t bytes[] = {0x00, 0xAB, 0x0A};
  EXPECT_EQ(upper_hex(bytes), "00AB0A");
  EXPECT_EQ(upper_hex({}), "");
  EXPECT_EQ(appearance_point_text(10, 20, 5, 10, 2, 1.5, 3), "11.5 23");

  cos::Dictionary form;
  form.set("Fields", cos::Object(cos::Array{}));
  form.set("SigFlags", cos::Object(3));
  form.set("NeedAppearances", cos::Object(true));
  form.set("DA", cos::Object::new_string("/Helv 0 Tf"));
  auto entries = acroform_entries_for_comparison(form);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key, "DA");
  EXPECT_EQ(entries[1].key, "NeedAppearances");
}

TEST(SignatureDictionaryValues, DerConversions) {
  std::vector<std::uint8_t> padded(33, 0x11);
  padded[0] = 0;
  EXPECT_EQ(left_pad_integer(32, padded), std::vector<std::uint8_t>(32, 0x11));
  padded[0] = 1;
  EXPECT_FALSE(left_pad_integer(32, padded));
  const std::uint8_t zeros[] = {0, 0};
  EXPECT_EQ(left_pad_integer(3, zeros), std::vector<std::uint8_t>(3, 0));
  const std::uint8_t small[] = {0x05};
  EXPECT_EQ(left_pad_integer(3, small), (std::vector<std::uint8_t>{0, 0, 5}));

  const auto sha384 = der_sequence({der_oid("2.16.840.1.101.3.4.2.2"), der_null()});
  auto element = der_read_single(sha384, false);
  ASSERT_TRUE(element);
  EXPECT_EQ(read_pss_hash_algorithm(*element), DigestAlgorithm::Sha384);
  const auto unknown = der_sequence({der_oid("1.2.3.4")});
  EXPECT_EQ(read_pss_hash_algorithm(*der_read_single(unknown, false)).error().message(),
            "not supported: digest 1.2.3.4");
  const auto empty = der_sequence({});
  EXPECT_EQ(read_pss_hash_algorithm(*der_read_single(empty, false)).error().message(), "malformed data: PSS hash");

  auto children = der_children(*der_read_single(sha384, false));
  ASSERT_TRUE(children);
  EXPECT_FALSE(oid_text_list(*children));
  EXPECT_EQ(oid_text_list({(*children)[0]}), (std::vector<std::string>{"2.16.840.1.101.3.4.2.2"}));
  EXPECT_FALSE(first_context_zero_element(*children));
}

TEST(SignatureDictionaryValues, ObjectLookups) {
  auto document = cos::Document::new_empty();
  document.set_object(3, 0, cos::Object::new_string("cert"));
  const cos::Array elements{cos::Object(1), cos::Object::reference(3), cos::Object::new_string("later")};
  EXPECT_EQ(first_string_element(document, elements), "cert");
  EXPECT_FALSE(first_string_element(document, cos::Array{cos::Object(1)}));
  RememberedObjects seen{{cos::ObjectId{3, 0}, false}};
  EXPECT_TRUE(resolve_remembering(document, cos::Object::reference(3), seen).is_string());
  EXPECT_TRUE(resolve_remembering(document, cos::Object::reference(9), seen).is_null());
  EXPECT_FALSE(seen.at(cos::ObjectId{3, 0}));
  EXPECT_TRUE(seen.at(cos::ObjectId{9, 0}));
}

}  // namespace
}  // namespace quill::sign
