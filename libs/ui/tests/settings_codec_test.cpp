#include "ui/settings_codec.hpp"

#include <gtest/gtest.h>

namespace quill::ui::settings_codec {
namespace {

TEST(SettingsCodec, EncodesWithPadding) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xFF\xFE\x00", 3), "//4A"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(encode_base64(bytes), text);
    EXPECT_EQ(decode_base64(text), bytes) << text;
  }
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(decode_base64(encode_base64(all)), all);
}

TEST(SettingsCodec, RefusesAnythingButTheCanonicalText) {
  for (std::string text : {"Zg", "Zg=", "Zg===", "Z===", "Zm8", "Zh==", "Zm9=", "Zg==Zg==", "=Zg=", "Zm 9v", "Zm9v\n",
                           "Zm9v\r\nZm9v", "Zm-v", "Zm_v", "Z=9v"})
    EXPECT_FALSE(decode_base64(text)) << text;
}

TEST(SettingsCodec, JsonValues) {
  EXPECT_EQ(bytes_to_base64("fo"), nlohmann::json("Zm8="));
  auto bytes = bytes_from_base64(nlohmann::json("Zm8="));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(**bytes, (std::vector<std::uint8_t>{'f', 'o'}));
  auto empty = bytes_from_base64(nlohmann::json(""));
  ASSERT_TRUE(empty);
  EXPECT_TRUE((*empty)->empty());
  EXPECT_EQ(bytes_from_base64(nlohmann::json(12)).error(), "invalid type: expected a string");
  EXPECT_FALSE(bytes_from_base64(nlohmann::json("Zg")));
}

}  // namespace
}  // namespace quill::ui::settings_codec
