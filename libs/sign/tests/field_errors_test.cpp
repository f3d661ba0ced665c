#include "sign/field_errors.hpp"

#include <gtest/gtest.h>

namespace quill::sign {
namespace {

TEST(FieldErrors, Texts) {
  EXPECT_EQ(serial_field_error().message(), "malformed data: serial");
  EXPECT_EQ(issuer_field_error().message(), "malformed data: issuer");
  EXPECT_EQ(validity_field_error().message(), "malformed data: validity");
  EXPECT_EQ(subject_field_error().message(), "malformed data: subject");
  EXPECT_EQ(public_key_field_error().message(), "malformed data: public key");
  EXPECT_EQ(key_algorithm_field_error().message(), "malformed data: key algorithm");
  EXPECT_EQ(ec_private_key_field_error().message(), "malformed data: ECPrivateKey");
  EXPECT_EQ(ec_curve_field_error().message(), "malformed data: EC curve");
  EXPECT_EQ(p256_key_field_error(SignError::crypto("x")).message(), "malformed data: P-256 key");
  EXPECT_EQ(p384_key_field_error(SignError::crypto("x")).message(), "malformed data: P-384 key");
}

cos::Object reference_with(std::string_view method, bool as_name) {
  cos::Dictionary d;
  d.set("TransformMethod", as_name ? cos::Object::new_name(method) : cos::Object(cos::String{cos::Bytes(method)}));
  d.set("Marker", cos::Object::new_name(method));
  return cos::Object(std::move(d));
}

TEST(DocMdpReference, FindsTheFirstDocMdpDictionary) {
  auto doc = cos::Document::new_empty();
  const std::vector<cos::Object> direct = {reference_with("FieldMDP", true), reference_with("DocMDP", true)};
  auto found = find_docmdp_reference(doc, direct);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->get("Marker")->is_name("DocMDP"));

  const auto number = doc.add_object(reference_with("DocMDP", true));
  const std::vector<cos::Object> indirect = {cos::Object(cos::ObjectId{999, 0}), cos::Object(cos::ObjectId{number, 0})};
  EXPECT_TRUE(find_docmdp_reference(doc, indirect));

  const std::vector<cos::Object> string_method = {reference_with("DocMDP", false), cos::Object::new_name("DocMDP")};
  EXPECT_FALSE(find_docmdp_reference(doc, string_method));
  EXPECT_FALSE(find_docmdp_reference(doc, {}));
}

}  // namespace
}  // namespace quill::sign
