// The command table and the Tools catalogue as data, and the availability
// rule against plain, restricted and owner-opened documents.
#include "engine/command_table.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine_fixture.hpp"

namespace quill::engine {
namespace {

using test::have_tool;
using test::open_into;
using test::run;

TEST(CommandTable, CountsAndOrder) {
  const auto table = command_table();
  ASSERT_EQ(table.size(), 204u);
  std::set<std::string_view> ids;
  std::map<std::string_view, int> menus;
  int shortcuts = 0, no_menu = 0;
  std::map<EnableClass, int> classes;
  for (const CommandSpec& spec : table) {
    EXPECT_TRUE(ids.insert(spec.id).second) << spec.id;
    if (spec.menu) ++menus[*spec.menu]; else ++no_menu;
    if (spec.shortcut) ++shortcuts;
    ++classes[spec.enable.kind];
    EXPECT_EQ(spec.active_in_text_fields, spec.id != "edit.undo" && spec.id != "edit.redo") << spec.id;
    EXPECT_FALSE(spec.label.empty());
    EXPECT_FALSE(spec.icon.empty());
  }
  EXPECT_EQ(menus["File"], 30);
  EXPECT_EQ(menus["Edit"], 9);
  EXPECT_EQ(menus["View"], 11);
  EXPECT_EQ(menus["Pages"], 17);
  EXPECT_EQ(menus["Help"], 7);
  EXPECT_EQ(no_menu, 130);
  EXPECT_EQ(shortcuts, 23);
  const std::map<EnableClass, int> expected{
      {EnableClass::Always, 36},         {EnableClass::Document, 48},         {EnableClass::AssemblePages, 18},
      {EnableClass::ModifyContents, 33}, {EnableClass::Annotate, 32},         {EnableClass::ExtractContent, 10},
      {EnableClass::PrintDocument, 1},   {EnableClass::FillForm, 1},          {EnableClass::HasComments, 3},
      {EnableClass::HasFormFields, 7},   {EnableClass::HasRedactionMarks, 2}, {EnableClass::HasPageAddition, 6},
      {EnableClass::SetPassword, 1},     {EnableClass::RemoveSecurity, 1},    {EnableClass::UnlockPermissions, 1},
      {EnableClass::CanUndo, 2},         {EnableClass::CanRedo, 1},           {EnableClass::CoverPage, 1}};
  EXPECT_EQ(classes, expected);
  EXPECT_EQ(table.front().id, "file.open");
  EXPECT_EQ(table.back().id, "help.about");
  const CommandSpec* save_as = find_command("file.save_as");
  ASSERT_NE(save_as, nullptr);
  EXPECT_EQ(save_as->label, "Save as\u2026");
  ASSERT_TRUE(save_as->shortcut);
  EXPECT_TRUE(save_as->shortcut->command && save_as->shortcut->shift && !save_as->shortcut->ctrl);
  EXPECT_EQ(find_command("export.xlsx"), nullptr);
  EXPECT_EQ(find_command("File.open"), nullptr);
  EXPECT_EQ(find_command("edit.watermark.remove")->enable.addition, PageAdditionKind::Watermark);
}

TEST(ToolCatalogue, ToolsItemsAndLookups) {
  const auto& tools = tool_catalogue();
  ASSERT_EQ(tools.size(), 23u);
  for (const ToolInfo& tool : tools) EXPECT_EQ(tool_by_id(tool.id), &tool);
  EXPECT_EQ(tool_by_id(""), nullptr);
  EXPECT_EQ(tool_by_id("redact "), nullptr);
  EXPECT_EQ(tool_by_id("certificates"), nullptr);
  EXPECT_EQ(tool_by_id("protect")->status.kind, ToolStatus::Kind::Planned);
  EXPECT_EQ(tool_by_id("protect")->status.milestone, "M8");
  EXPECT_EQ(tool_by_id("ai")->badge, std::optional<std::string_view>("Optional"));
  EXPECT_EQ(tool_by_id("compare")->colour, (std::array<std::uint8_t, 3>{0xd6, 0x3b, 0x8f}));
  std::set<std::string_view> planned_in_table;
  for (const ToolInfo& tool : tools)
    for (const ToolSection& section : tool.sections)
      for (const ToolItem& item : section.items) {
        if (item.status.kind == ToolStatus::Kind::Available)
          EXPECT_NE(find_command(item.command), nullptr) << item.command;
        else if (find_command(item.command))
          planned_in_table.insert(item.command);
      }
  EXPECT_EQ(planned_in_table, (std::set<std::string_view>{"comment.cloud", "comment.stamp"}));
  const ToolItem* xlsx = tool_item_for_command("export.xlsx");
  ASSERT_NE(xlsx, nullptr);
  EXPECT_EQ(xlsx->status.milestone, "M10");
  EXPECT_EQ(tool_item_for_command("ai.ask")->status.kind, ToolStatus::Kind::Optional);
  EXPECT_EQ(tool_item_for_command("edit.header_footer")->related.size(), 3u);
  EXPECT_EQ(tool_item_for_command("nope.cmd"), nullptr);
}

std::set<std::string_view> available_ids(const Session& session, std::optional<std::uint64_t> active) {
  std::set<std::string_view> ids;
  for (const CommandSpec& spec : command_table())
    if (command_available(spec, session, active)) ids.insert(spec.id);
  return ids;
}

TEST(CommandAvailable, NoTabOnlyAlways) {
  Session session;
  const auto ids = available_ids(session, std::nullopt);
  EXPECT_EQ(ids.size(), 36u);
  for (std::string_view id : ids) EXPECT_EQ(find_command(id)->enable.kind, EnableClass::Always);
  EXPECT_EQ(available_ids(session, 99).size(), 36u);  // an id no document carries
}

TEST(CommandAvailable, PlainDocumentAndHistory) {
  Session session;
  const auto id = open_into(session, test::three_page_pdf());
  ASSERT_TRUE(id);
  auto ids = available_ids(session, *id);
  for (std::string_view want : {"page.rotate", "comment.note", "export.text", "print.dialog", "protect.password",
                                "view.layout.cover", "page.copy"})
    EXPECT_TRUE(ids.contains(want)) << want;
  for (std::string_view not_now : {"edit.undo", "edit.redo", "file.revert", "protect.remove", "protect.unlock",
                                   "comment.flatten", "form.flatten", "form.clear", "redact.apply",
                                   "edit.header_footer.update"})
    EXPECT_FALSE(ids.contains(not_now)) << not_now;
  const CommandSpec& undo = *find_command("edit.undo");
  EXPECT_EQ(command_label(undo, session, *id), "Undo");
  ASSERT_TRUE(session.apply_edit(*id, op::RotatePages{{0}, 90}));
  EXPECT_TRUE(command_available(undo, session, *id));
  EXPECT_EQ(command_label(undo, session, *id).rfind("Undo ", 0), 0u);
  EXPECT_EQ(command_label(undo, session, std::nullopt), "Undo");
  ASSERT_TRUE(session.undo(*id));
  EXPECT_TRUE(command_available(*find_command("edit.redo"), session, *id));
  EXPECT_EQ(command_label(*find_command("edit.redo"), session, *id).rfind("Redo ", 0), 0u);
}

TEST(CommandAvailable, RestrictedAndOwnerOpened) {
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  test::TempDir dir;
  test::write_file(dir / "plain.pdf", test::three_page_pdf());
  // Modify allowed, assembly and copying not: page commands stay available.
  ASSERT_EQ(run("qpdf --encrypt u o 256 --modify=all --assemble=n --extract=n -- " + (dir / "plain.pdf").string() +
                " " + (dir / "m.pdf").string())
                .status,
            0);
  ASSERT_EQ(run("qpdf --encrypt u o 256 --modify=none --extract=n --print=none --assemble=n --annotate=n --form=n -- " +
                (dir / "plain.pdf").string() + " " + (dir / "r.pdf").string())
                .status,
            0);
  Session session;
  const auto m = open_into(session, test::read_file(dir / "m.pdf"), "u");
  const auto r_user = open_into(session, test::read_file(dir / "r.pdf"), "u");
  const auto r_owner = open_into(session, test::read_file(dir / "r.pdf"), "o");
  ASSERT_TRUE(m && r_user && r_owner);

  auto ids = available_ids(session, *m);
  EXPECT_TRUE(ids.contains("page.rotate"));
  EXPECT_FALSE(ids.contains("export.text"));
  EXPECT_FALSE(ids.contains("edit.copy"));
  EXPECT_TRUE(ids.contains("protect.unlock"));

  ids = available_ids(session, *r_user);
  for (std::string_view refused : {"page.rotate", "comment.note", "edit.text", "export.text", "print.dialog"})
    EXPECT_FALSE(ids.contains(refused)) << refused;
  for (std::string_view allowed : {"protect.password", "protect.remove", "protect.unlock", "file.save"})
    EXPECT_TRUE(ids.contains(allowed)) << allowed;

  ids = available_ids(session, *r_owner);
  for (std::string_view allowed : {"page.rotate", "comment.note", "edit.text", "export.text", "print.dialog",
                                   "protect.remove"})
    EXPECT_TRUE(ids.contains(allowed)) << allowed;
  EXPECT_FALSE(ids.contains("protect.unlock"));
}

}  // namespace
}  // namespace quill::engine
