#include "forms/af_calls.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "forms/field_format.hpp"

namespace {

using namespace quill;
using forms::FieldFormat;

template <class T>
const T& as(const forms::FieldFormat& f) {
  return std::get<T>(f.value);
}

TEST(AfCalls, NumberFormatArguments) {
  auto f = forms::af_format_builtins("AFNumber_Format(2, 0, 0, 0, \"\\u20AC\", false);");
  ASSERT_TRUE(f);
  const auto& n = as<FieldFormat::Number>(*f);
  EXPECT_EQ(n.decimals, 2);
  EXPECT_EQ(n.currency, "\xE2\x82\xAC");
  EXPECT_FALSE(n.currency_before);
  f = forms::af_format_builtins("AFNumber_Format(2, 0, 0, 0, '$')");
  EXPECT_TRUE(as<FieldFormat::Number>(*f).currency_before);
  f = forms::af_format_builtins("AFNumber_Format(2)");
  EXPECT_EQ(as<FieldFormat::Number>(*f).currency, "");
  EXPECT_TRUE(as<FieldFormat::Number>(*f).currency_before);
  f = forms::af_format_builtins("AFNumber_Format(-3, 300)");
  EXPECT_EQ(as<FieldFormat::Number>(*f).decimals, 0);
  EXPECT_EQ(as<FieldFormat::Number>(*f).separator_style, 255);
}

TEST(AfCalls, DateTimeAndSpecial) {
  EXPECT_EQ(as<FieldFormat::Date>(*forms::af_format_builtins("AFDate_Format(2.7)")).pattern, "mm/dd/yy");
  EXPECT_EQ(as<FieldFormat::Date>(*forms::af_format_builtins("AFDate_Format(\"3\")")).pattern, "mm/yy");
  EXPECT_FALSE(forms::af_format_builtins("AFDate_Format(14); AFTime_Format(1)"));
  EXPECT_FALSE(forms::af_format_builtins("AFDate_FormatEx(); AFDate_Format(1)"));
  EXPECT_EQ(as<FieldFormat::Date>(*forms::af_format_builtins("AFDate_FormatEx(\"dd-mmm-yy\")")).pattern, "dd-mmm-yy");
  EXPECT_EQ(as<FieldFormat::Time>(*forms::af_format_builtins("AFTime_Format(2)")).pattern, "HH:MM:ss");
  EXPECT_EQ(as<FieldFormat::Special>(*forms::af_format_builtins("AFSpecial_Format(9)")).kind, 3);
  EXPECT_EQ(as<FieldFormat::Special>(*forms::af_format_builtins("AFSpecial_Format(-1)")).kind, 0);
  EXPECT_EQ(as<FieldFormat::Mask>(*forms::af_format_builtins("AFSpecial_KeystrokeEx('99-AA')")).mask, "99-AA");
  // An argument that does not read passes the name over.
  EXPECT_TRUE(std::holds_alternative<FieldFormat::Percent>(
      forms::af_format_builtins("AFNumber_Format(event.value); AFPercent_Format(1, 0)")->value));
}

TEST(AfCalls, IdentifierBoundary) {
  EXPECT_FALSE(forms::find_call("myAFNumber_Format(1)", "AFNumber_Format"));
  EXPECT_FALSE(forms::find_call("_AFNumber_Format(1)", "AFNumber_Format"));
  EXPECT_FALSE(forms::find_call("\xC3\xA9" "AFNumber_Format(1)", "AFNumber_Format"));
  EXPECT_FALSE(forms::find_call("AFNumber_Format (1)", "AFNumber_Format"));
  EXPECT_TRUE(forms::find_call("x.AFNumber_Format(1)", "AFNumber_Format"));
  EXPECT_TRUE(forms::find_call(" AFNumber_Format(1)", "AFNumber_Format"));
  // Only the first occurrence counts.
  EXPECT_FALSE(forms::find_call("aF(1); F(2)", "F"));
}

TEST(AfCalls, ArgumentReader) {
  auto args = forms::find_call("f(1, 'a\\x41\\u00e9\\ud83d\\ude00', [2, new Array ( 'x' )], true, -1.5e1, .5, )", "f");
  ASSERT_TRUE(args);
  ASSERT_EQ(args->size(), 6u);
  EXPECT_EQ(std::get<forms::AfArgument::Text>((*args)[1].value).text, "aA\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(std::get<forms::AfArgument::List>((*args)[2].value).items.size(), 2u);
  EXPECT_EQ(std::get<forms::AfArgument::Number>((*args)[4].value).value, -15);
  EXPECT_EQ(std::get<forms::AfArgument::Number>((*args)[5].value).value, 0.5);
  for (const char* bad : {"f(1-2)", "f(--1)", "f(.)", "f(null)", "f(truex)", "f('abc", "f(1", "f('\\x4')",
                          "f('\\ud800')", "f(new Array 1)", "f(1 2)"})
    EXPECT_FALSE(forms::find_call(bad, "f")) << bad;
  // A high surrogate not followed by a low one becomes U+FFFD.
  args = forms::find_call("f('\\ud800abcdef')", "f");
  ASSERT_TRUE(args);
  EXPECT_EQ(std::get<forms::AfArgument::Text>((*args)[0].value).text, "\xEF\xBF\xBD" "abcdef");

  auto nested = [](int depth) {
    return "f(" + std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']') + ")";
  };
  EXPECT_TRUE(forms::find_call(nested(64), "f"));
  EXPECT_FALSE(forms::find_call(nested(65), "f"));
}

TEST(AfCalls, Conversions) {
  EXPECT_EQ(forms::as_text({forms::AfArgument::Number{2}}), "2");
  EXPECT_EQ(forms::as_text({forms::AfArgument::Number{0.1}}), "0.1");
  EXPECT_EQ(forms::as_text({forms::AfArgument::Number{1e21}}), "1000000000000000000000");
  EXPECT_EQ(forms::as_number({forms::AfArgument::Text{" 12.5 "}}), 12.5);
  EXPECT_TRUE(std::isinf(*forms::as_number({forms::AfArgument::Text{"-Infinity"}})));
  EXPECT_FALSE(forms::as_number({forms::AfArgument::Text{"12a"}}));
}

TEST(AfCalls, RangeValidation) {
  auto r = forms::recognise_range_validation("AFRange_Validate(true, 0, true, 100)");
  EXPECT_EQ(r->lower, 0);
  EXPECT_EQ(r->upper, 100);
  r = forms::recognise_range_validation("AFRange_Validate(false, 0, true, 100)");
  EXPECT_FALSE(r->lower);
  r = forms::recognise_range_validation("AFRange_Validate(true, 'x', true, 5)");
  EXPECT_FALSE(r->lower);
  EXPECT_EQ(r->upper, 5);
  r = forms::recognise_range_validation("AFRange_Validate()");
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->lower || r->upper);
}

TEST(AfCalls, Calculations) {
  auto c = forms::recognise_calculation("/** BVCALC Price * Qty EVCALC **/ event.value = 1;");
  EXPECT_EQ(std::get<forms::Calculation::Sfn>(c->value).text, "Price * Qty");
  EXPECT_FALSE(forms::recognise_calculation("EVCALC BVCALC AFSimple_Calculate(\"SUM\", \"a\")"));
  c = forms::recognise_calculation("AFSimple_Calculate(\"AVG\", \"A, B,,C\")");
  const auto& s = std::get<forms::Calculation::Simple>(c->value);
  EXPECT_EQ(s.operation, forms::SimpleOperation::Average);
  EXPECT_EQ(s.fields, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_FALSE(forms::recognise_calculation("AFSimple_Calculate(\"sum\", \"a\")"));
  c = forms::recognise_calculation("AFSimple_Calculate(\"SUM\", new Array(\"a\", \"b\", 3, true))");
  EXPECT_EQ(std::get<forms::Calculation::Simple>(c->value).fields, (std::vector<std::string>{"a", "b", "3"}));
  EXPECT_FALSE(forms::recognise_calculation("AFSimple_Calculate(\"SUM\", 3)"));
}

}  // namespace
