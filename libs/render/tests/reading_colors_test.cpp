#include "render/reading_colors.hpp"

#include <gtest/gtest.h>

using namespace quill;

namespace {

const char* kUnknown =
    "unknown mode Black-on-white; expected one of: off, black-on-white, white-on-black, yellow-on-black, "
    "green-on-black, custom";

TEST(HexColour, AcceptsSixDigitsOfEitherCase) {
  EXPECT_EQ(render::parse_hex_colour("text", "#00FF00"), (render::Rgb{0, 255, 0}));
  EXPECT_EQ(render::parse_hex_colour("text", "#00ff00"), (render::Rgb{0, 255, 0}));
  EXPECT_EQ(render::parse_hex_colour("text", "#1A2b3C"), (render::Rgb{26, 43, 60}));
  for (const char* bad : {"#0f0", "00ff00", "#00ff0g", "#00ff000", "", "#"}) {
    auto parsed = render::parse_hex_colour("background", bad);
    ASSERT_FALSE(parsed) << bad;
    EXPECT_EQ(parsed.error(), std::string("invalid background colour \"") + bad +
                                  "\"; expected #rrggbb (six hex digits, e.g. #00ff00)");
  }
}

TEST(HexColour, MessageEscapesTheValue) {
  auto parsed = render::parse_hex_colour("text", "a\"b\\c\nd\x01");
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error(),
            "invalid text colour \"a\\\"b\\\\c\\nd\\u{1}\"; expected #rrggbb (six hex digits, e.g. #00ff00)");
}

TEST(ReadingMode, ParsesModesWithTheirErrors) {
  using P = render::ReadingParams;
  struct Case {
    const char* mode;
    std::optional<std::string_view> text, background;
    std::optional<bool> only_black, line_art;
    std::optional<P> params;  // expected on success
    const char* error;        // expected on failure
  };
  const auto none = std::optional<std::string_view>{};
  const Case cases[] = {
      {"off", std::string_view("#zzzzzz"), none, true, false, std::nullopt, nullptr},
      {"black-on-white", none, none, {}, {}, P{{0, 0, 0}, {255, 255, 255}, false, true}, nullptr},
      {"white-on-black", std::string_view("ignored"), none, true, false, P{{255, 255, 255}, {0, 0, 0}, true, false},
       nullptr},
      {"yellow-on-black", none, none, {}, {}, P{{255, 255, 0}, {0, 0, 0}, false, true}, nullptr},
      {"green-on-black", none, none, {}, true, P{{0, 255, 0}, {0, 0, 0}, false, true}, nullptr},
      {"custom", std::string_view("#1A2b3C"), std::string_view("#000000"), {}, {}, P{{26, 43, 60}, {0, 0, 0}, false, true},
       nullptr},
      {"custom", none, none, {}, {}, std::nullopt, "custom needs text and background as #rrggbb"},
      {"custom", std::string_view("#000000"), none, {}, {}, std::nullopt, "custom needs background as #rrggbb"},
      {"custom", none, std::string_view("#000000"), {}, {}, std::nullopt, "custom needs text as #rrggbb"},
      // The text colour is read first: its error wins.
      {"custom", std::string_view("#12345"), std::string_view("bad"), {}, {}, std::nullopt,
       "invalid text colour \"#12345\"; expected #rrggbb (six hex digits, e.g. #00ff00)"},
      {"custom", std::string_view("123456"), std::string_view("#000000"), {}, {}, std::nullopt,
       "invalid text colour \"123456\"; expected #rrggbb (six hex digits, e.g. #00ff00)"},
      {"custom", std::string_view("#123456"), std::string_view("#00000"), {}, {}, std::nullopt,
       "invalid background colour \"#00000\"; expected #rrggbb (six hex digits, e.g. #00ff00)"},
      {"Black-on-white", none, none, {}, {}, std::nullopt, kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    auto parsed = render::parse_reading_mode(c.mode, c.text, c.background, c.only_black, c.line_art);
    if (c.error != nullptr) {
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error(), c.error);
    } else {
      ASSERT_TRUE(parsed) << parsed.error();
      EXPECT_EQ(*parsed, c.params);
    }
  }
}

TEST(ReadingColors, StoredFormRoundTrips) {
  render::ReadingColors off;
  EXPECT_EQ(render::reading_colors_to_json(off), R"({"params":null})");
  render::ReadingColors on{render::ReadingParams{{255, 255, 0}, {0, 0, 0}, false, true}};
  const std::string json = render::reading_colors_to_json(on);
  EXPECT_EQ(json, R"({"params":{"text":[255,255,0],"background":[0,0,0],"only_black":false,"line_art":true}})");
  EXPECT_EQ(render::reading_colors_from_json(json), on);
  EXPECT_EQ(render::reading_colors_from_json(" { \"params\" : null } "), off);
}

TEST(ReadingColors, StoredFormNeedsEveryField) {
  for (const char* bad : {R"({"params":{"text":[1,2,3],"background":[0,0,0],"only_black":false}})",
                          R"({"params":{"text":[1,2],"background":[0,0,0],"only_black":false,"line_art":true}})",
                          R"({"params":{"text":[1,2,300],"background":[0,0,0],"only_black":false,"line_art":true}})",
                          R"({"params":{"text":[1,2,3],"background":[0,0,0],"only_black":0,"line_art":true}})",
                          R"({})", R"([])", R"({"params":)", "", R"({"params":null} x)"}) {
    EXPECT_FALSE(render::reading_colors_from_json(bad)) << bad;
  }
}

}  // namespace
