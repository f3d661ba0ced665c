#include "forms/entry_checks.hpp"

#include <gtest/gtest.h>

#include "forms/af_scripts.hpp"

namespace {

using namespace quill;
using forms::FieldFormat;

std::string accepted(const FieldFormat& f, std::string_view value) {
  const auto r = forms::check_format(f, "f", value);
  const auto* a = std::get_if<forms::AcceptedText>(&r);
  return a ? a->text : "REFUSED: " + std::get<forms::RefusalMessage>(r).message;
}

TEST(EntryChecks, Formats) {
  const FieldFormat number{FieldFormat::Number{2, 0, 0, "", true}};
  EXPECT_EQ(accepted(number, "   "), "");
  EXPECT_EQ(accepted(number, "1,234.50"), "1234.5");
  EXPECT_EQ(accepted(number, "(12)"), "-12");
  EXPECT_EQ(accepted(number, "12abc"), "REFUSED: The value entered does not match the format of the field [ f ]");
  EXPECT_EQ(accepted(number, "1e20"), "100000000000000000000");
  EXPECT_EQ(accepted({FieldFormat::Percent{1, 0}}, "12.5%"), "12.5");
  EXPECT_EQ(accepted({}, " a "), " a ");
  EXPECT_EQ(accepted({FieldFormat::Special{0}}, "1234"),
            "REFUSED: The value entered does not match the format of the field [ f ]");
  EXPECT_EQ(accepted({FieldFormat::Special{0}}, " 12345 "), "12345");
  EXPECT_EQ(accepted({FieldFormat::Special{7}}, "987-65-4321"), "987-65-4321");
  EXPECT_EQ(accepted({FieldFormat::Mask{"AA-9"}}, "ab 5"), "ab 5");
  EXPECT_EQ(accepted({FieldFormat::Date{"mm/dd/yyyy"}}, "02/30/2024"),
            "REFUSED: Invalid date/time: please ensure that the date/time exists. Field [ f ] should match format "
            "mm/dd/yyyy");
  EXPECT_EQ(accepted({FieldFormat::Date{"mm/dd/yyyy"}}, " 1/5/2024 "), "1/5/2024");
}

TEST(EntryChecks, Ranges) {
  const forms::RangeValidation both{0.0, 100.0};
  EXPECT_FALSE(forms::check_range(both, "100"));
  EXPECT_EQ(forms::check_range(both, "100.01"),
            "Invalid value: must be greater than or equal to 0 and less than or equal to 100.");
  EXPECT_EQ(forms::check_range(forms::RangeValidation{0.5, std::nullopt}, "0.25"),
            "Invalid value: must be greater than or equal to 0.5.");
  EXPECT_EQ(forms::check_range(forms::RangeValidation{std::nullopt, 3.0}, "4"),
            "Invalid value: must be less than or equal to 3.");
  EXPECT_FALSE(forms::check_range(forms::RangeValidation{std::nullopt, 3.0}, "abc"));
  EXPECT_FALSE(forms::check_range(both, "  "));
  EXPECT_FALSE(forms::check_range(std::nullopt, "-5"));
}

TEST(EntryChecks, FormatScripts) {
  const auto number = forms::format_scripts({FieldFormat::Number{2, 0, 1, "$", true}});
  ASSERT_TRUE(number);
  EXPECT_EQ(number->first, "AFNumber_Format(2, 0, 1, 0, \"$\", true);");
  EXPECT_EQ(number->second, "AFNumber_Keystroke(2, 0, 1, 0, \"$\", true);");
  const auto mask = forms::format_scripts({FieldFormat::Mask{"99"}});
  EXPECT_EQ(mask->first, "");
  EXPECT_EQ(mask->second, "AFSpecial_KeystrokeEx(\"99\");");
  EXPECT_FALSE(forms::format_scripts({}));
  for (const FieldFormat& f : {FieldFormat{FieldFormat::Date{"dd-mmm-yy"}}, FieldFormat{FieldFormat::Special{2}},
                               FieldFormat{FieldFormat::Percent{3, 4}}, FieldFormat{FieldFormat::Time{"HH:MM"}}}) {
    const auto scripts = forms::format_scripts(f);
    const auto back = forms::af_format_builtins(scripts->first);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value.index(), f.value.index());
  }
}

}  // namespace
