#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fonts/text_width.hpp>

#include "redact/overlay.hpp"

namespace {

using namespace quill;
using redact::RedactionMark;

RedactionMark filled(redact::Rect area, std::string text = "") {
  RedactionMark mark;
  mark.areas = {area};
  mark.fill = redact::Colour{0, 0, 0};
  mark.overlay_text = std::move(text);
  return mark;
}

std::string overlay(const std::vector<RedactionMark>& marks, std::uint64_t budget = redact::overlay_budget) {
  auto result = redact::build_overlay_content(3, marks, budget);
  EXPECT_TRUE(result.has_value());
  if (!result) return {};
  EXPECT_EQ(result->page, 3u);
  return result->bytes;
}

bool too_large(const std::vector<RedactionMark>& marks, std::uint64_t budget = redact::overlay_budget) {
  auto result = redact::build_overlay_content(0, marks, budget);
  return !result && result.error().is<redact::RedactError::AppearanceTooLarge>();
}

TEST(Overlay, FormatNumber) {
  const std::vector<std::pair<double, std::string>> cases = {
      {100, "100"}, {1.5, "1.5"}, {1.23456, "1.235"}, {0.0001, "0"}, {-0.0001, "-0"}, {12.5, "12.5"},
      {0.3333, "0.333"}, {2, "2"}, {-3.25, "-3.25"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(redact::format_number(value), text) << value;
}

TEST(Overlay, FillAndCentredText) {
  // 100 x 20: P = min(0.7 * 20, 12) = 12; one line centred.
  const std::string bytes = overlay({filled({10, 20, 110, 40}, "(b)(6)")});
  const double width = fonts::standard_text_width(fonts::StandardFont::Helvetica, "(b)(6)", 12);
  const double x = 10 + (100 - width) / 2;
  const double y = 20 + (1 * 14.4 + 20) / 2 - 0.95 * 12;
  const std::string expected =
      "q 0 0 0 rg\n10 20 100 20 re f\nQ\nq 10 20 100 20 re W n BT 1 0 0 rg /BFHelv 12 Tf " +
      fmt::format("1 0 0 1 {} {} Tm ", redact::format_number(x), redact::format_number(y)) +
      "(\\(b\\)\\(6\\)) Tj ET Q\n";
  EXPECT_EQ(bytes, expected);
}

TEST(Overlay, AlignmentAndFonts) {
  RedactionMark left = filled({0, 0, 100, 20}, "A");
  left.alignment = 0;
  left.font = redact::MarkFont::Times;
  left.font_size = 10;
  EXPECT_NE(overlay({left}).find("/BFTimes 10 Tf 1 0 0 1 1 "), std::string::npos);
  RedactionMark right = left;
  right.alignment = 2;
  right.font = redact::MarkFont::Courier;
  const double a = fonts::standard_text_width(fonts::StandardFont::Courier, "A", 10);
  EXPECT_NE(overlay({right}).find(fmt::format("/BFCour 10 Tf 1 0 0 1 {} ", redact::format_number(99 - a))),
            std::string::npos);
}

TEST(Overlay, AutomaticSizeShrinksAndSmallAreasGetNoText) {
  // Wide text in a narrow area shrinks to fit w - 2.
  const std::string bytes = overlay({filled({0, 0, 30, 20}, "a long overlay text")});
  const auto at = bytes.find("/BFHelv ");
  ASSERT_NE(at, std::string::npos);
  const double size = std::stod(bytes.substr(at + 8));
  EXPECT_LT(size, 12);
  EXPECT_LE(fonts::standard_text_width(fonts::StandardFont::Helvetica, "a long overlay text", size), 28.01);
  // Lower than 2 / 0.7 points: only the fill.
  EXPECT_EQ(overlay({filled({0, 0, 50, 2.8}, "x")}), "q 0 0 0 rg\n0 0 50 2.8 re f\nQ\n");
  RedactionMark fixed = filled({0, 0, 50, 50}, "x");
  fixed.font_size = 1.5;
  EXPECT_EQ(overlay({fixed}).find("BT"), std::string::npos);
}

TEST(Overlay, NoFillWritesNothing) {
  RedactionMark mark = filled({0, 0, 50, 50}, "text");
  mark.fill.reset();
  EXPECT_EQ(overlay({mark}), "");
}

TEST(Overlay, RepeatFillsLines) {
  RedactionMark mark = filled({0, 0, 100, 40}, "ab");
  mark.repeat = true;
  mark.font_size = 10;
  const std::string bytes = overlay({mark});
  // lines = floor(40 / 12) = 3
  std::size_t count = 0;
  for (std::size_t at = bytes.find(" Tm "); at != std::string::npos; at = bytes.find(" Tm ", at + 1)) ++count;
  EXPECT_EQ(count, 3u);
  EXPECT_NE(bytes.find("(ab ab ab"), std::string::npos);
  // Narrower than one repetition: still one per line.
  RedactionMark narrow = mark;
  narrow.areas = {{0, 0, 3, 5}};
  EXPECT_NE(overlay({narrow}).find("(ab) Tj"), std::string::npos);
}

TEST(Overlay, BudgetAndNonFiniteValuesFail) {
  const double inf = std::numeric_limits<double>::infinity();
  RedactionMark bad_fill = filled({0, 0, 1, 1});
  bad_fill.fill = redact::Colour{inf, 0, 0};
  EXPECT_TRUE(too_large({bad_fill}));
  EXPECT_TRUE(too_large({filled({0, 0, inf, 1})}));
  RedactionMark huge = filled({0, 0, 1e7, 1e7}, "repeat me");
  huge.repeat = true;
  huge.font_size = 2;
  EXPECT_TRUE(too_large({huge}));
  // The budget is shared: a second page gets only what the first left.
  std::uint64_t budget = 40;
  ASSERT_TRUE(redact::build_overlay_content(0, std::vector{filled({0, 0, 1, 1})}, budget).has_value());
  EXPECT_LT(budget, 40u);
  EXPECT_FALSE(redact::build_overlay_content(1, std::vector{filled({0, 0, 1, 1})}, budget).has_value());
}

}  // namespace
