#include <gtest/gtest.h>

#include <algorithm>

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

TEST(CatalogueListsCommand, FindsTheToolsThatNameACommand) {
  const auto& tools = engine::tool_catalogue();
  ASSERT_EQ(tools.size(), engine::tool_count);
  std::size_t listed = 0;
  for (const engine::CommandSpec& command : engine::command_table()) {
    const bool any = std::any_of(tools.begin(), tools.end(), [&](const engine::ToolInfo& tool) {
      return commands::catalogue_lists_command(command, tool);
    });
    // The catalogue's own lookup agrees, command by command.
    EXPECT_EQ(any, engine::tool_item_for_command(command.id) != nullptr) << command.id;
    listed += any;
  }
  EXPECT_GT(listed, 0u);
  const engine::CommandSpec* about = engine::find_command("help.about");
  ASSERT_TRUE(about);
  for (const auto& tool : tools) EXPECT_FALSE(commands::catalogue_lists_command(*about, tool)) << tool.id;
  // Identifiers are compared whole: a prefix is not a match.
  engine::CommandSpec prefix = *about;
  for (const auto& tool : tools)
    for (const auto& section : tool.sections)
      for (const auto& item : section.items) {
        if (item.command.size() < 2) continue;
        prefix.id = item.command.substr(0, item.command.size() - 1);
        if (engine::tool_item_for_command(prefix.id)) continue;
        EXPECT_FALSE(commands::catalogue_lists_command(prefix, tool)) << prefix.id;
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
