#include "fonts/unicode_cmap_text.hpp"

#include <gtest/gtest.h>

using namespace quill;
using fonts::UnicodeCmapEncoding;

namespace {

TEST(UnicodeCmapText, EncodingFromName) {
  struct Case {
    std::string_view name;
    std::optional<UnicodeCmapEncoding> encoding;
  };
  const Case cases[] = {
      {"UniJIS-UCS2-H", UnicodeCmapEncoding::Ucs2},     {"UniGB-UTF16-H", UnicodeCmapEncoding::Utf16},
      {"UniKS-UTF8-H", UnicodeCmapEncoding::Utf8},      {"UniJIS-UTF32-H", UnicodeCmapEncoding::Utf32},
      {"UniJIS-UCS2-HW-H", UnicodeCmapEncoding::Ucs2},  {"UniJIS-UCS2-V", std::nullopt},
      {"Identity-H", std::nullopt},                     {"90ms-RKSJ-H", std::nullopt},
      {"Uni\xFF-UCS2-H", std::nullopt},                 {"UniJIS-H", std::nullopt},
      {"UniCNS-UTF16-UCS2-H", UnicodeCmapEncoding::Utf16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fonts::unicode_cmap_encoding(c.name), c.encoding);
  }
}

TEST(UnicodeCmapText, Codes) {
  using namespace std::string_literals;
  EXPECT_EQ(fonts::unicode_cmap_text(UnicodeCmapEncoding::Ucs2, "A\t\U0001F600"), "\0A\0 \0?"s);
  EXPECT_EQ(fonts::unicode_cmap_text(UnicodeCmapEncoding::Utf16, "\U0001F600"), "\xD8\x3D\xDE\x00"s);
  EXPECT_EQ(fonts::unicode_cmap_text(UnicodeCmapEncoding::Utf32, "A"), "\0\0\0A"s);
  EXPECT_EQ(fonts::unicode_cmap_text(UnicodeCmapEncoding::Utf8, "\u65E5\t"), "\u65E5 ");
  EXPECT_EQ(fonts::unicode_cmap_text(UnicodeCmapEncoding::Utf16, ""), "");
}

TEST(UnicodeCmapText, EastAsianWidths) {
  EXPECT_DOUBLE_EQ(fonts::east_asian_text_width("\u65E5\u672C", 12), 24);
  EXPECT_DOUBLE_EQ(fonts::east_asian_text_width("\uFF71", 12), 6);
  EXPECT_NEAR(fonts::east_asian_text_width("A", 10), 6.67, 1e-9);
  EXPECT_DOUBLE_EQ(fonts::east_asian_text_width("\U00020000", 10), 10);
  EXPECT_DOUBLE_EQ(fonts::east_asian_text_width("", 10), 0);
}

TEST(UnicodeCmapText, ContextualText) {
  EXPECT_FALSE(fonts::is_contextual_text("Gr\u00FC\u00DFe"));
  EXPECT_FALSE(fonts::is_contextual_text("\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8"));
  EXPECT_FALSE(fonts::is_contextual_text(""));
  for (const char* text : {"e\u0301", "\u05D0", "\u0627", "\u200D", "\u2067", "\u202E", "\u0E01", "\u1780"}) {
    EXPECT_TRUE(fonts::is_contextual_text(text)) << text;
  }
}

}  // namespace
