#include "forms/display_format.hpp"

#include <gtest/gtest.h>

namespace {

using namespace quill;
using forms::FieldFormat;

FieldFormat number(std::uint8_t decimals, std::uint8_t sep, std::uint8_t neg, std::string currency, bool before) {
  return {FieldFormat::Number{decimals, sep, neg, std::move(currency), before}};
}

TEST(DisplayFormat, Numbers) {
  EXPECT_EQ(forms::format_value(number(2, 0, 0, "$", true), "1234.5"), "$1,234.50");
  EXPECT_EQ(forms::format_value(number(2, 0, 0, "$", true), "-1234.5"), "-$1,234.50");
  EXPECT_EQ(forms::format_value(number(2, 0, 2, "$", true), "-1234.5"), "($1,234.50)");
  EXPECT_EQ(forms::format_value(number(2, 2, 0, " \xE2\x82\xAC", false), "1234.5"), "1.234,50 \xE2\x82\xAC");
  EXPECT_EQ(forms::format_value(number(0, 4, 0, "", true), "1234567"), "1'234'567");
  EXPECT_EQ(forms::format_value(number(2, 1, 0, "", true), "1234567.891"), "1234567.89");
  EXPECT_EQ(forms::format_value(number(0, 0, 0, "", true), "2.5"), "3");
  EXPECT_EQ(forms::format_value(number(0, 0, 0, "", true), "-2.5"), "-3");
  EXPECT_EQ(forms::format_value(number(2, 0, 0, "", true), "-0.001"), "-0.00");
  EXPECT_EQ(forms::format_value(number(2, 0, 0, "", true), "1.005"), "1.00");
  EXPECT_EQ(forms::format_value(number(2, 0, 0, "", true), "abc"), "abc");
  EXPECT_EQ(forms::format_value(number(2, 0, 0, "", true), ""), "");
  EXPECT_EQ(forms::format_value(number(2, 9, 0, "", true), "1234"), "1,234.00");
  EXPECT_EQ(forms::format_value({FieldFormat::Percent{2, 0}}, "0.5"), "50.00%");
  EXPECT_EQ(forms::format_value({FieldFormat::Percent{2, 0}}, "-0.25"), "-25.00%");
  EXPECT_EQ(forms::format_value({FieldFormat::Percent{1, 0}}, "0.125"), "12.5%");
  EXPECT_EQ(forms::write_number(1e300, 255, 1).size(), 301u + 256u);
}

TEST(DisplayFormat, ReadNumber) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {{" $ 1,234.50 ", 1234.5}, {"1.234,56", 1234.56}, {"1,5", 1.5},     {"1,000", 1000},
                        {"(12)", -12},            {"1'234", 1234},        {"1e3", 1000},    {"1e999", {}},
                        {"", {}},                 {"(5", 5},              {"(-5)", 5},      {"\xE2\x82\xAC 3", 3},
                        {"1,000,000", 1000000},   {"12abc", {}},          {"nan", {}},      {"$", {}}};
  for (const auto& c : cases) EXPECT_EQ(forms::read_number(c.text), c.value) << c.text;
}

TEST(DisplayFormat, Masks) {
  const FieldFormat ssn{FieldFormat::Special{3}};
  EXPECT_EQ(forms::format_value(ssn, "987654321"), "987-65-4321");
  EXPECT_EQ(forms::format_value(ssn, "987-65-4321"), "987-65-4321");
  EXPECT_EQ(forms::format_value(ssn, "98765432"), "98765432");
  EXPECT_EQ(forms::format_value({FieldFormat::Special{2}}, "555 123 4567"), "(555) 123-4567");
  EXPECT_EQ(forms::format_value({FieldFormat::Special{0}}, "1234"), "1234");
  EXPECT_EQ(forms::format_value({FieldFormat::Special{0}}, "123456"), "123456");
  EXPECT_EQ(forms::format_value({FieldFormat::Mask{"AA-999"}}, "ab123"), "ab-123");
  EXPECT_EQ(forms::format_value({FieldFormat::Mask{"AA-999"}}, "a1234"), "a1234");
  EXPECT_EQ(forms::apply_mask("OX", "\xC3\xA9" "5"), "\xC3\xA9" "5");
}

TEST(DisplayFormat, Dates) {
  EXPECT_EQ(forms::format_value({FieldFormat::Date{"d-mmm-yy"}}, "5 January 2024"), "5-Jan-24");
  EXPECT_EQ(forms::format_value({FieldFormat::Date{"d-mmm-yy"}}, "not a date"), "not a date");
}

}  // namespace
