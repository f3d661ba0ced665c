#include "ui/settings/saved_signature.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quill::ui::settings {
namespace {

TEST(SavedSignature, StrokesWidenFloatsExactlyAndWriteNullForNonFinite) {
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<SignatureStroke> strokes = {{{0.1f, 2.0f}, {std::nanf(""), -inf}}, {}};
  EXPECT_EQ(write_strokes(strokes).dump(), "[[[0.10000000149011612,2.0],[null,null]],[]]");
  EXPECT_EQ(write_strokes({}).dump(), "[]");
}

TEST(SavedSignature, OneMemberPerVariant) {
  EXPECT_EQ(write_saved_signature(DrawnSignature{{{{1.5f, 2.5f}}}}).dump(), R"({"Drawn":[[[1.5,2.5]]]})");
  EXPECT_EQ(write_saved_signature(TypedSignature{"Ann Lee"}).dump(), R"({"Typed":"Ann Lee"})");
  auto picture = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'});
  EXPECT_EQ(write_saved_signature(ImageSignature{picture}).dump(), R"({"Image":"iVBORw=="})");
  auto back = settings_codec::bytes_from_base64(write_saved_signature(ImageSignature{picture})["Image"]);
  ASSERT_TRUE(back);
  EXPECT_EQ(**back, *picture);
}

TEST(SavedSignature, FieldWriters) {
  nlohmann::json object = nlohmann::json::object();
  write_colour(object, "text", {255, 0, 17});
  write_optional_text(object, "unusable", std::nullopt);
  write_optional_text(object, "active", std::string("/a.pdf"));
  write_text(object, "name", "a.pdf");
  EXPECT_EQ(object.dump(), R"({"active":"/a.pdf","name":"a.pdf","text":[255,0,17],"unusable":null})");
}

}  // namespace
}  // namespace quill::ui::settings
