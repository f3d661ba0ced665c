#include "fonts/undrawn_char.hpp"

#include <gtest/gtest.h>

namespace quill::fonts {

namespace {

TEST(UnsupportedCharMessage, WordingAndEscapes) {
  EXPECT_EQ(unsupported_char_message("the comment", 0x141),
            "the standard fonts can't draw \"\u0141\" (U+0141) in the comment; only Western "
            "European characters can be written there for now");
  const struct {
    char32_t c;
    const char* shown;
    const char* code;
  } cases[] = {
      {0x0007, "\\u{7}", "0007"},     {0x0301, "\\u{301}", "0301"},  {0x0000, "\\0", "0000"},
      {U'\t', "\\t", "0009"},         {U'\r', "\\r", "000D"},        {U'\n', "\\n", "000A"},
      {U'"', "\\\"", "0022"},         {U'\'', "\\'", "0027"},        {U'\\', "\\\\", "005C"},
      {U' ', " ", "0020"},            {0x00A0, "\\u{a0}", "00A0"},   {0x200B, "\\u{200b}", "200B"},
      {0x3042, "\u3042", "3042"},     {0x1F600, "\U0001F600", "1F600"}, {0xE000, "\\u{e000}", "E000"},
      {0x0378, "\\u{378}", "0378"},   {0x2028, "\\u{2028}", "2028"}, {0xD800, "\\u{d800}", "D800"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unsupported_char_message("x", c.c),
              std::string("the standard fonts can't draw \"") + c.shown + "\" (U+" + c.code +
                  ") in x; only Western European characters can be written there for now")
        << std::hex << static_cast<std::uint32_t>(c.c);
  }
}

TEST(UndrawnChar, ReadsOnlyNonEmptyStrings) {
  cos::Dictionary dict;
  EXPECT_EQ(undrawn_char(dict), std::nullopt);
  dict.set("BFUndrawn", cos::Object::new_string(""));
  EXPECT_EQ(undrawn_char(dict), std::nullopt);
  dict.set("BFUndrawn", cos::Object::new_name("A"));
  EXPECT_EQ(undrawn_char(dict), std::nullopt);
  dict.set("BFUndrawn", cos::Object::new_string("\xFE\xFF\x01\x41\x00\x42"));
  EXPECT_EQ(undrawn_char(dict), char32_t{0x141});
  dict.set("BFUndrawn", cos::Object::new_string("xy", cos::StringForm::Hex));
  EXPECT_EQ(undrawn_char(dict), U'x');
}

TEST(UndrawnChar, SetReplacesInPlaceAndRemoves) {
  cos::Dictionary dict;
  set_undrawn_char(dict, std::nullopt);
  EXPECT_TRUE(dict.empty());

  dict.set("A", cos::Object(1));
  dict.set("BFUndrawn", cos::Object(2));
  dict.set("Z", cos::Object(3));
  set_undrawn_char(dict, char32_t{0x141});
  ASSERT_EQ(dict.size(), 3u);
  EXPECT_EQ(dict.entries()[1].key, "BFUndrawn");
  ASSERT_NE(dict.entries()[1].value.as_string(), nullptr);
  EXPECT_EQ(dict.entries()[1].value.as_string()->bytes, std::string("\xFE\xFF\x01\x41", 4));
  EXPECT_EQ(undrawn_char(dict), char32_t{0x141});

  set_undrawn_char(dict, U'Q');
  EXPECT_EQ(dict.entries()[1].value.as_string()->bytes, "Q");
  EXPECT_EQ(undrawn_char(dict), U'Q');

  set_undrawn_char(dict, U'\U0001F600');
  EXPECT_EQ(undrawn_char(dict), char32_t{0x1F600});

  set_undrawn_char(dict, std::nullopt);
  ASSERT_EQ(dict.size(), 2u);
  EXPECT_EQ(dict.entries()[0].key, "A");
  EXPECT_EQ(dict.entries()[1].key, "Z");

  cos::Dictionary fresh;
  fresh.set("A", cos::Object(1));
  set_undrawn_char(fresh, U'\u3042');
  EXPECT_EQ(fresh.entries().back().key, "BFUndrawn");
}

}  // namespace
}  // namespace quill::fonts
