#include "ocr/text_layer.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace quill;
using ocr::PlacedWord;

constexpr std::string_view opening = "/OCR BMC\nq\nBT\n3 Tr\n/BFHelv 1 Tf\n";
constexpr std::string_view closing = "ET\nQ\nEMC\n";

PlacedWord upright(std::string text, double x, double y, double width, double height) {
  return PlacedWord{std::move(text), {x, y}, {width, 0}, {0, height}};
}

// The word lines between the opening and the closing lines.
std::string body(const std::string& layer) {
  EXPECT_TRUE(layer.starts_with(opening)) << layer;
  EXPECT_TRUE(layer.ends_with(closing)) << layer;
  if (layer.size() < opening.size() + closing.size()) return {};
  return layer.substr(opening.size(), layer.size() - opening.size() - closing.size());
}

TEST(TextLayer, PlacesAWordOnItsParallelogramExactly) {
  EXPECT_EQ(ocr::text_layer({upright("Hi", 100, 200, 50, 10)}),
            std::string(opening) + "52.9661 0 0 13.9276 100 200 Tm (Hi) Tj\n" + std::string(closing));
}

TEST(TextLayer, EmptyListKeepsOpeningAndClosingLines) {
  EXPECT_EQ(ocr::text_layer({}), std::string(opening) + std::string(closing));
}

TEST(TextLayer, DescentLiftsTheBaselineAboveTheOrigin) {
  // "Ag": W = (667 + 556) / 1000, T = 0.718, B = -0.21, so the text matrix
  // starts 0.21 of the em above the bottom edge.
  const double span = 0.718 + 0.21;
  const double d = 9.28 / span;
  EXPECT_EQ(body(ocr::text_layer({upright("Ag", 10, 20, 12.23, 9.28)})),
            fmt::format("{} 0 0 {} 10 {} Tm (Ag) Tj\n", ocr::layer_number(12.23 / 1.223), ocr::layer_number(d),
                        ocr::layer_number(20 + 0.21 * d)));
}

TEST(TextLayer, RotatedAndSkewedWordsKeepTheirEdges) {
  // Turned a quarter: the baseline runs up the page, "up" points left.
  const std::string quarter = body(ocr::text_layer({PlacedWord{"ace", {300, 100}, {0, 40}, {-10, 0}}}));
  const double w = (556 + 500 + 556) / 1000.0;
  EXPECT_EQ(quarter,
            fmt::format("0 {} {} 0 300 100 Tm (ace) Tj\n", ocr::layer_number(40 / w), ocr::layer_number(-10 / 0.523)));
  // A skewed parallelogram: "up" leans right; with B = 0 the origin stays.
  const std::string skewed = body(ocr::text_layer({PlacedWord{"ace", {0, 0}, {20, 0}, {3, 10}}}));
  EXPECT_EQ(skewed, fmt::format("{} 0 {} {} 0 0 Tm (ace) Tj\n", ocr::layer_number(20 / w), ocr::layer_number(3 / 0.523),
                                ocr::layer_number(10 / 0.523)));
}

TEST(TextLayer, LeavesOutWordsItCannotPlace) {
  const double nan = std::nan("");
  const std::vector<PlacedWord> words = {
      upright("", 0, 0, 10, 10),                           // no text: W = 0
      upright("\u4E2D\u6587", 0, 0, 10, 10),               // no WinAnsi code at all: W = 0
      upright("zero", 0, 0, 10, 0),                        // H = 0
      PlacedWord{"nan", {0, 0}, {10, 0}, {nan, 10}},       // H not a number
      PlacedWord{"inf", {0, 0}, {10, 0}, {0, INFINITY}},   // H infinite
      PlacedWord{"far", {INFINITY, 0}, {10, 0}, {0, 10}},  // origin infinite
      upright("held", 1, 2, 10, 10),
  };
  const std::string lines = body(ocr::text_layer(words));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  EXPECT_TRUE(lines.ends_with(" 1 2 Tm (held) Tj\n")) << lines;
}

TEST(TextLayer, TextIsWinAnsiInAnEscapedLiteralString) {
  struct Case {
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"f(x)", "(f\\(x\\))"},
      {"a\\b", "(a\\\\b)"},
      {"\u20AC5",
       "(\x80"
       "5)"},
      {"caf\u00E9", "(caf\xE9)"},
      {"x\u4E2D", "(x?)"},  // a character without a code is written as "?"
      {"a\tb", "(a b)"},
  };
  for (const Case& c : cases) {
    const std::string line = body(ocr::text_layer({upright(c.text, 0, 0, 10, 10)}));
    EXPECT_TRUE(line.ends_with(" Tm " + c.written + " Tj\n")) << c.text << ": " << line;
  }
}

TEST(TextLayer, WidthUsesHelveticaWidthsOfTheWinAnsiCodes) {
  struct Case {
    std::string text;
    double width;
  };
  const Case cases[] = {
      {"Hi", 0.944},
      {"", 0},
      {"\u4E2D", 0},                      // nothing encodable
      {"\u4E2Dx", (556 + 500) / 1000.0},  // "?x"
      {"\u20AC", 0.556},
      {"\t", 0.278},  // a tab is written as a space
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ocr::layer_text_width(c.text), c.width) << c.text;
}

TEST(TextLayer, ExtentFollowsTheCharactersOfTheWord) {
  struct Case {
    std::string text;
    double top;
    double bottom;
  };
  const double symbols_top = 0.93 - 0.21;
  const Case cases[] = {
      {"Ag", 0.718, -0.21},
      {"ace", 0.523, 0},
      {"...", symbols_top, -0.21},
      {"\u20AC", symbols_top, -0.21},  // a symbol, not alphanumeric
      {"x1", 0.718, 0},                // an ASCII digit is tall
      {"\u00B2", 0.523, 0},            // numeric but neither a digit nor a letter
      {"a!", 0.718, 0},
      {"a@", 0.718, 0},
      {"b", 0.718, 0},
      {"t", 0.718, 0},
      {"\u00E9", 0.718, 0},  // a non-ASCII letter
      {"a_", 0.523, -0.21},
      {"(a)", 0.718, -0.21},
      {"y", 0.523, -0.21},
      {"\u0391", 0.718, 0},  // Greek capital alpha: uppercase
  };
  for (const Case& c : cases) {
    const ocr::TextExtent e = ocr::text_extent(c.text);
    EXPECT_DOUBLE_EQ(e.top, c.top) << c.text;
    EXPECT_DOUBLE_EQ(e.bottom, c.bottom) << c.text;
  }
  const ocr::TextExtent dots = ocr::text_extent("...");
  EXPECT_DOUBLE_EQ(dots.top - dots.bottom, 0.93);
}

TEST(TextLayer, NumbersHaveAtMostFourDecimals) {
  struct Case {
    double value;
    std::string text;
  };
  const Case cases[] = {
      {0.5, "0.5"},
      {2, "2"},
      {-0.00001, "0"},
      {0.00004, "0"},
      {-0.00004, "0"},
      {1e-10, "0"},
      {-1e-10, "0"},
      {-0.0, "0"},
      {52.966101694, "52.9661"},
      {13.927576601, "13.9276"},
      {-3.25, "-3.25"},
      {100, "100"},
      {1234.56789, "1234.5679"},
      {0.00005, "0.0001"},
      {-12.5, "-12.5"},
      {10.0001, "10.0001"},
  };
  for (const Case& c : cases) EXPECT_EQ(ocr::layer_number(c.value), c.text) << c.value;
}

}  // namespace
