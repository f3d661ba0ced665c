#include <gtest/gtest.h>

#include <string>

#include "ui/chrome/stamp_lookup.hpp"
#include "ui/chrome/view_parsers.hpp"

namespace quill::ui {
namespace {

TEST(ViewParsers, ZoomPercent) {
  for (const char* text : {"150", "150%", "  150  ", "150 %", "150%%", "1.5e2"})
    EXPECT_EQ(parse_zoom_percent(text), 1.5f) << text;
  EXPECT_EQ(parse_zoom_percent("1e2"), 1.0f);
  for (const char* text : {"0", "-5", "abc", "%", "", "inf", "nan", "%150", "1 50"})
    EXPECT_FALSE(parse_zoom_percent(text)) << text;
}

TEST(ViewParsers, PageLayouts) {
  EXPECT_EQ(parse_page_layout(" Two-Up "), (LayoutFlags{true, true}));
  EXPECT_EQ(parse_page_layout("TWO-UP-SINGLE"), (LayoutFlags{true, false}));
  EXPECT_EQ(parse_page_layout("two-page"), (LayoutFlags{true, false}));
  EXPECT_EQ(parse_page_layout("single"), (LayoutFlags{false, false}));
  EXPECT_EQ(parse_page_layout("continuous"), (LayoutFlags{false, true}));
  EXPECT_FALSE(parse_page_layout(""));
  EXPECT_FALSE(parse_page_layout("twoup"));
  EXPECT_EQ(page_layout_name({true, false}), "two-page");
  EXPECT_EQ(page_layout_name({false, true}), "continuous");
}

TEST(ViewParsers, PageNumbers) {
  EXPECT_EQ(parse_page_number(" +3 ", 10), 2u);
  EXPECT_EQ(parse_page_number("10", 10), 9u);
  EXPECT_EQ(parse_page_number("0", 10).error(), print::PrintError::out_of_range(0, 10));
  EXPECT_EQ(parse_page_number("12", 10).error().message(), "page 12 is out of range (1\u201310)");
  for (const char* text : {"", "+", "-", "-3", "3a", "99999999999999999999999"})
    EXPECT_EQ(parse_page_number(text, 10).error(), print::PrintError::not_a_page(text)) << text;
  EXPECT_EQ(print::PrintError::not_a_page("x").message(), "x is not a page number or label");
}

TEST(ViewParsers, PageSelections) {
  using Pages = std::vector<std::uint64_t>;
  struct Case {
    const char* text;
    Pages pages;
  };
  for (const Case& c : {Case{"1-3, 6;8", {0, 1, 2, 5, 7}}, Case{"5-3", {2, 3, 4}}, Case{"3,3,2-4", {1, 2, 3}},
                        Case{"   ", {}}, Case{"", {}}})
    EXPECT_EQ(parse_page_selection(c.text, 10).value(), c.pages) << c.text;
  struct Failure {
    const char* text;
    print::PrintError error;
  };
  for (const Failure& f :
       {Failure{"12", print::PrintError::out_of_range(12, 10)}, Failure{"a", print::PrintError::not_a_page("a")},
        Failure{"1,,2", print::PrintError::not_a_page("")}, Failure{",1", print::PrintError::not_a_page("")},
        Failure{"1,", print::PrintError::not_a_page("")}, Failure{"1-3-5", print::PrintError::not_a_page("3-5")}})
    EXPECT_EQ(parse_page_selection(f.text, 10).error(), f.error) << f.text;
}

TEST(ViewParsers, PageSelectionLimits) {
  // Three full ranges of 400,000 pages pass the budget on the third, even
  // though the pages repeat.
  EXPECT_EQ(parse_page_selection("1-400000,1-400000,1-400000", 400000).error(),
            print::PrintError::not_a_page("1-400000"));
  EXPECT_EQ(parse_page_selection("1-400000,1-400000", 400000).value().size(), 400000u);
  const std::string long_text(kMaxPageListText + 1, '1');
  EXPECT_EQ(parse_page_selection(long_text, 10).error(), print::PrintError::not_a_page(std::string(80, '1')));
}

TEST(StampLookup, NamesWithoutThePrivatePrefixAnyAsciiCase) {
  struct Case {
    const char* name;
    std::optional<std::uint8_t> stamp;
  };
  for (const Case& c : {Case{"approved", 0}, Case{"APPROVED", 0}, Case{"Approved", 0}, Case{"dynapproved", 17},
                        Case{"signhere", 15}, Case{"sign-here", {}}, Case{"sign here", {}}, Case{"void", 11},
                        Case{"BFVoid", {}}, Case{"bfvoid", {}}, Case{"", {}}, Case{"Dr\xC3\x81" "ft", {}},
                        Case{"draft", 3}, Case{"dynrevised", 21}})
    EXPECT_EQ(stamps::find_stamp_by_name(c.name), c.stamp) << c.name;
}

}  // namespace
}  // namespace quill::ui
