#include <gtest/gtest.h>

#include "ui/frame_lookups.hpp"
#include "ui/ocr/language_choices.hpp"

namespace quill::ui {
namespace {

TEST(PrintErrorText, IsTheDisplayForm) {
  for (const auto& error : {print::PrintError::out_of_range(9, 3), print::PrintError::not_a_page("x-"),
                            print::PrintError{print::PrintError::Kind::NoPages, 0, 0, {}}}) {
    const std::string text = frame::print_error_text(error);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text, error.message());
  }
}

TEST(LanguageChoices, EnglishIsTheOnlyEntry) {
  auto choices = ocr::language_choices("en");
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(choices[0].label, "English");
  EXPECT_EQ(choices[0].code, "en");
  EXPECT_TRUE(choices[0].chosen);
  EXPECT_FALSE(ocr::language_choices("deu")[0].chosen);
  EXPECT_FALSE(ocr::language_choices("")[0].chosen);
  std::string option = "deu";
  ocr::choose_language(option, choices[0]);
  EXPECT_EQ(option, "en");
}

}  // namespace
}  // namespace quill::ui
