#pragma once
// The program's commands and tools as static data: every command's menu,
// identifier, label, icon, shortcut and availability rule, and the Tools
// catalogue that points at them. Menus, the palette, the control channel and
// the command runner read these; nothing changes at run time. The rules are
// pure reads of the engine session.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quill::engine {

class Session;
class OpenDocument;

// A keyboard shortcut: the key as the GUI framework names it ("O", "3",
// "Tab", "[", ","), the platform's primary modifier, Shift and Control.
struct Shortcut {
  std::string_view key;
  bool command = false;
  bool shift = false;
  bool ctrl = false;
};

enum class EnableClass : std::uint8_t {
  Always,
  Document,
  AssemblePages,
  ModifyContents,
  Annotate,
  ExtractContent,
  PrintDocument,
  FillForm,
  HasComments,
  HasFormFields,
  HasRedactionMarks,
  HasPageAddition,
  SetPassword,
  RemoveSecurity,
  UnlockPermissions,
  CanUndo,
  CanRedo,
  CoverPage,
};

enum class PageAdditionKind : std::uint8_t { HeaderFooter, Watermark, Background };

// An availability rule: the class, and for HasPageAddition its kind.
struct Enable {
  EnableClass kind = EnableClass::Always;
  PageAdditionKind addition = PageAdditionKind::HeaderFooter;
  constexpr Enable(EnableClass k) : kind(k) {}
  constexpr Enable(EnableClass k, PageAdditionKind a) : kind(k), addition(a) {}
};
constexpr Enable page_addition(PageAdditionKind kind) { return Enable{EnableClass::HasPageAddition, kind}; }

struct CommandSpec {
  std::optional<std::string_view> menu;  // "File", "Edit", "View", "Pages", "Help"
  std::string_view id;
  std::string_view label;  // English
  std::string_view icon;
  std::optional<Shortcut> shortcut;
  Enable enable;
  // False only for undo and redo: in a text field their keys edit the text.
  bool active_in_text_fields = true;
};

inline constexpr std::size_t command_count = 204;

// The table in its fixed order; menus list their commands in it.
std::span<const CommandSpec> command_table();
// The first record with exactly this identifier, or null.
const CommandSpec* find_command(std::string_view id);

// Whether the command can run now against the document with the active id
// (none: no document tab is active).
bool command_available(const CommandSpec& spec, const Session& session, std::optional<std::uint64_t> active);
// The label to show: undo and redo name the step they would take.
std::string command_label(const CommandSpec& spec, const Session& session, std::optional<std::uint64_t> active);

// The page-addition kinds the document's pages carry.
std::vector<PageAdditionKind> page_addition_kinds(const OpenDocument& record);

// ---- The Tools catalogue ----

struct ToolStatus {
  enum class Kind : std::uint8_t { Available, Planned, Optional };
  Kind kind = Kind::Available;
  std::string_view milestone;  // "M4" to "M13" when Planned
};

struct ToolItem {
  ToolStatus status;
  std::string_view label;
  std::string_view icon;
  std::string_view command;
  std::vector<std::string_view> related;
};

struct ToolSection {
  std::string_view title;
  std::vector<ToolItem> items;
};

struct ToolInfo {
  ToolStatus status;
  std::string_view id;
  std::string_view title;
  std::string_view icon;
  std::vector<ToolSection> sections;
  std::optional<std::string_view> badge;
  std::array<std::uint8_t, 3> colour{};
};

inline constexpr std::size_t tool_count = 23;

// The 23 tools in display order; built once, never changed.
const std::vector<ToolInfo>& tool_catalogue();
// The tool whose id is exactly `id`, or null.
const ToolInfo* tool_by_id(std::string_view id);
// The first catalogue entry naming the command, tool by tool and entry by
// entry, or null.
const ToolItem* tool_item_for_command(std::string_view command);

}  // namespace quill::engine
