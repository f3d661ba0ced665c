#include "fonts/simple_encoding.hpp"

#include <gtest/gtest.h>

#include "test_objects.hpp"

namespace quill::fonts {
namespace {

using namespace test_support;

std::unordered_map<std::uint32_t, std::string> encoding_text(TestDocument& t, const cos::Dictionary& font) {
  UnicodeMap map;
  simple_font_encoding_text(t.doc, font, map);
  return map.encoding_text;
}

std::string at(const std::unordered_map<std::uint32_t, std::string>& text, std::uint32_t code) {
  auto it = text.find(code);
  return it == text.end() ? "<none>" : it->second;
}

TEST(SimpleFontEncodingText, BaseTables) {
  TestDocument t;
  auto standard = encoding_text(t, dict({{"BaseFont", name("Helvetica")}}));
  EXPECT_EQ(at(standard, 0x41), "A");
  EXPECT_EQ(at(standard, 0x27), "\u2019");
  EXPECT_EQ(at(standard, 0x60), "\u2018");
  EXPECT_EQ(at(standard, 0x1F), "<none>");
  EXPECT_EQ(at(standard, 0xA0), "<none>");

  EXPECT_TRUE(encoding_text(t, dict({{"BaseFont", name("Symbol")}})).empty());
  EXPECT_TRUE(encoding_text(t, dict({{"BaseFont", name("ABCDEF+ZapfDingbats")}})).empty());
  // A symbolic name with an explicit base encoding uses that encoding.
  EXPECT_EQ(at(encoding_text(t, dict({{"BaseFont", name("Symbol")}, {"Encoding", name("WinAnsiEncoding")}})), 0x41), "A");

  auto win = encoding_text(t, dict({{"Encoding", name("WinAnsiEncoding")}}));
  EXPECT_EQ(at(win, 0xA0), " ");
  EXPECT_EQ(at(win, 0xAD), "-");
  EXPECT_EQ(at(win, 0x81), "<none>");
  EXPECT_EQ(at(win, 0x80), "\u20AC");

  auto mac = encoding_text(t, dict({{"Encoding", t.add(name("MacRomanEncoding"))}}));
  EXPECT_EQ(at(mac, 0xCA), " ");
  EXPECT_EQ(at(mac, 0xDB), "\u20AC");
  EXPECT_EQ(at(mac, 0xBD), "\u03A9");

  EXPECT_TRUE(encoding_text(t, dict({{"BaseFont", name("Times-Roman")}, {"Encoding", name("MacExpertEncoding")}})).empty());
  // Unknown names and wrong kinds keep the default.
  EXPECT_EQ(at(encoding_text(t, dict({{"Encoding", name("Custom")}})), 0x27), "\u2019");
  EXPECT_EQ(at(encoding_text(t, dict({{"Encoding", cos::Object(3)}})), 0x27), "\u2019");
}

TEST(SimpleFontEncodingText, Differences) {
  TestDocument t;
  auto text = encoding_text(
      t, dict({{"Encoding", obj(dict({{"BaseEncoding", t.add(name("WinAnsiEncoding"))},
                                      {"Differences", arr({cos::Object(65), name("A"), name("B"), name("nosuchglyph"),
                                                           cos::Object(300), name("A"), real(1.5), name("f_f_i"),
                                                           cos::Object(-5), name("uni0041"), str("x"), name("Euro")})}}))}}));
  EXPECT_EQ(at(text, 65), "A");
  EXPECT_EQ(at(text, 66), "B");
  EXPECT_EQ(at(text, 67), "<none>");  // the WinAnsi C is removed
  EXPECT_EQ(at(text, 68), "D");
  EXPECT_EQ(at(text, 300), "A");
  EXPECT_EQ(at(text, 301), "ffi");  // a Real is ignored
  EXPECT_EQ(at(text, 0), "A");      // a negative code counts as 0
  EXPECT_EQ(at(text, 1), "\u20AC"); // a string is ignored
  // A dictionary without BaseEncoding starts from the default table.
  auto plain = encoding_text(t, dict({{"Encoding", t.add(obj(dict({{"Differences", arr({cos::Object(39), name("quotesingle")})}})))}}));
  EXPECT_EQ(at(plain, 39), "'");
  EXPECT_EQ(at(plain, 0x60), "\u2018");
  // The code saturates at the top of the u32 range.
  auto top = encoding_text(t, dict({{"Encoding", obj(dict({{"Differences", arr({cos::Object(std::int64_t{1} << 40), name("A"), name("B")})}}))}}));
  EXPECT_EQ(at(top, 0xFFFFFFFF), "B");
}

}  // namespace
}  // namespace quill::fonts
