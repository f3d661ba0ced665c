#pragma once
// Small lookups the commands and the frame share: one fact out of the
// application record, a document or a background job. No state; interface
// thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <engine/command_table.hpp>
#include <engine/open_document.hpp>
#include <render/page_geometry.hpp>

#include "ui/background_work.hpp"
#include "ui/files/file_stamp.hpp"
#include "ui/print/print_error.hpp"
#include "ui/tabs/doc_tab.hpp"

namespace quill::ui {
class App;
}

namespace quill::ui::commands {

using PageQuad = std::array<std::array<double, 2>, 4>;  // PDF page space

struct ViewQuad {
  std::uint32_t page = 0;
  std::array<std::array<float, 2>, 4> corners{};  // in the page's displayed size, y downwards
};

// Whether an item of the tool's sections names the command (identifiers
// compared byte for byte); the search stops at the first such item.
bool catalogue_lists_command(const engine::CommandSpec& command, const engine::ToolInfo& tool);

// A copy of the tab's selected form field; the index must name a tab.
std::optional<FieldWidgetRef> tab_selected_field(const std::vector<DocTab>& tabs, std::size_t index);
// A copy of the page's entry, or none past the last page.
std::optional<render::PageGeometry> page_entry(std::uint32_t page, const engine::OpenDocument& document);
// The quad's corners in the shown page (turned with it; not clamped).
ViewQuad quad_to_view(std::uint32_t page, const render::PageGeometry& entry, const PageQuad& quad);

}  // namespace quill::ui::commands

namespace quill::ui::frame {

// Keep test of one printer-options job: a finished job adds (printer, list)
// to `finished` (an empty list when its worker ended without one) and goes.
bool poll_printer_option_jobs(std::vector<std::pair<std::string, PrinterOptionList>>& finished,
                              const PrinterOptionJob& job);

struct FileWatchKey {
  std::optional<FileStamp> stamp;
  std::string path;
  std::uint64_t document_id = 0;
  std::uint64_t generation = 0;
  friend bool operator==(const FileWatchKey&, const FileWatchKey&) = default;
};
// None for a document without a file path.
std::optional<FileWatchKey> file_watch_key(const App& app, std::uint64_t document_id);

// The error's display text, for start-up options whose value is a page range.
std::string print_error_text(print::PrintError error);

}  // namespace quill::ui::frame
