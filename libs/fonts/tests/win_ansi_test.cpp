#include "fonts/win_ansi.hpp"

#include <gtest/gtest.h>

#include "fonts/line_wrap.hpp"
#include "fonts/literal_string.hpp"
#include "fonts/text_width.hpp"

namespace quill::fonts {
namespace {

TEST(WinAnsi, Bytes) {
  const struct {
    char32_t c;
    std::optional<std::uint8_t> code;
  } cases[] = {{U'A', 0x41},     {U' ', 0x20},       {0x7E, 0x7E},       {0x7F, std::nullopt},
               {0x80, std::nullopt}, {0x9F, std::nullopt}, {0xA0, 0xA0}, {0xAD, 0xAD},
               {0xFF, 0xFF},     {0x20AC, 0x80},     {0x2122, 0x99},     {0x0178, 0x9F},
               {0x2013, 0x96},   {0x0141, std::nullopt}, {U'\t', std::nullopt}, {0x1F600, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(win_ansi_byte(c.c), c.code) << std::hex << int(c.c);
}

TEST(WinAnsi, TextReplacesWhatItCannotWrite) {
  EXPECT_EQ(win_ansi_text("a\tb\u20AC\u3042\n"), std::string("\x61\x20\x62\x80\x3F\x3F", 6));
  EXPECT_EQ(win_ansi_text(""), "");
  EXPECT_EQ(win_ansi_text("\r\u00FC"), std::string("?\xFC"));
  // A broken UTF-8 byte is one unwritable character.
  EXPECT_EQ(win_ansi_text("a\xFF"), "a?");
}

TEST(WinAnsi, FirstUnencodableChar) {
  EXPECT_EQ(first_unencodable_char("line1\r\nline2\t\u00FC"), std::nullopt);
  EXPECT_EQ(first_unencodable_char("x\u0141y\u3042"), char32_t{0x141});
  EXPECT_EQ(first_unencodable_char(std::string_view("\x01", 1)), char32_t{1});
  EXPECT_EQ(first_unencodable_char(""), std::nullopt);
}

TEST(LiteralString, EscapesParenthesesBackslashAndLineBreaks) {
  EXPECT_EQ(pdf_literal_string("a(b)\\c\n"), "(a\\(b\\)\\\\c\\n)");
  EXPECT_EQ(pdf_literal_string("\r"), "(\\r)");
  EXPECT_EQ(pdf_literal_string(""), "()");
  // Unbalanced parentheses are escaped too; high and control bytes pass unchanged.
  EXPECT_EQ(pdf_literal_string(std::string("(\x80\x01\t", 4)), std::string("(\\(\x80\x01\t)"));
}

TEST(TextWidth, HelveticaAndOtherTables) {
  EXPECT_DOUBLE_EQ(helvetica_text_width("Hello", 10), 22.78);
  EXPECT_DOUBLE_EQ(helvetica_text_width("", 10), 0);
  // A tab measures as a space, an unencodable character and a line break as "?".
  EXPECT_DOUBLE_EQ(helvetica_text_width("\t", 1000), 278);
  EXPECT_DOUBLE_EQ(helvetica_text_width("\u3042\n", 1000), 2 * 556);
  EXPECT_DOUBLE_EQ(standard_text_width(StandardFont::Courier, "abc", 10), 18);
  EXPECT_DOUBLE_EQ(standard_text_width(StandardFont::TimesRoman, "\u20AC", 1000), 500);
  // Symbol is still measured on WinAnsi bytes.
  EXPECT_DOUBLE_EQ(standard_text_width(StandardFont::Symbol, "a", 1000), 631);
}

using Lines = std::vector<std::string>;

TEST(WrapHelveticaLines, Paragraphs) {
  const struct {
    const char* text;
    Lines lines;
  } cases[] = {
      {"", {""}},
      {"a\n", {"a", ""}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"  x", {"  x"}},
      {"x  y", {"x  y"}},
      {"a\tb", {"a\tb"}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrap_helvetica_lines(c.text, 10, 1000), c.lines) << c.text;
}

TEST(WrapHelveticaLines, BreaksBetweenWords) {
  // "aaa" is 16.68 wide at size 10, a space 2.78.
  EXPECT_EQ(wrap_helvetica_lines("aaa aaa aaa", 10, 36.2), (Lines{"aaa aaa", "aaa"}));
  EXPECT_EQ(wrap_helvetica_lines("aaa aaa aaa", 10, 36.0), (Lines{"aaa", "aaa", "aaa"}));
  // The break falls after the space, so a trailing space stays on the first line.
  EXPECT_EQ(wrap_helvetica_lines("aaa  bbb", 10, 30), (Lines{"aaa ", "bbb"}));
}

TEST(WrapHelveticaLines, LongWordsSplitBetweenCharacters) {
  // Each "W" is 9.44 wide at size 10.
  EXPECT_EQ(wrap_helvetica_lines("WWWWW", 10, 20), (Lines{"WW", "WW", "W"}));
  EXPECT_EQ(wrap_helvetica_lines("ab WWWWW", 10, 20), (Lines{"ab", "WW", "WW", "W"}));
  // Narrower than every character: one character per line, none lost.
  EXPECT_EQ(wrap_helvetica_lines("a\u00E9b", 10, 1), (Lines{"a", "\u00E9", "b"}));
  EXPECT_EQ(wrap_helvetica_lines("ab cd", 10, 1), (Lines{"a", "b", "c", "d"}));
}

TEST(WrapHelveticaLines, SpacesPushedOutByALongWordAreDropped) {
  // The leading spaces fit, the long word does not: no blank line is emitted for them.
  EXPECT_EQ(wrap_helvetica_lines("  WWWWW", 10, 20), (Lines{"WW", "WW", "W"}));
  // White space other than U+0020 counts too.
  EXPECT_EQ(wrap_helvetica_lines("\u00A0 WWW", 10, 20), (Lines{"WW", "W"}));
}

TEST(WrapHelveticaLines, NanWidthDoesNotHang) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(wrap_helvetica_lines("ab cd", 10, nan), (Lines{"ab", "cd"}));
}

}  // namespace
}  // namespace quill::fonts
