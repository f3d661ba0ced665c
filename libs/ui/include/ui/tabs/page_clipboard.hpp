#pragma once
// Pages copied or cut in the page grid, kept as the source document's bytes
// at that moment and the chosen page indices, so a later paste is
// unaffected by edits made to the source in between.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <cos/shared_bytes.hpp>

namespace quill::ui {

class App;

struct PageClipboard {
  std::string source_name;
  cos::BufferPtr bytes;
  std::optional<std::string> password;
  std::vector<std::uint64_t> pages;  // ascending, zero-based
};

namespace editing {

// Copies (or cuts) the active tab's selected pages, or its current page when
// none is selected, to the record's page clipboard; the status says what.
void copy_pages(App& app, bool cut);
// Pastes the clipboard after the last selected (or current) page and
// selects the pasted pages.
void paste_pages(App& app);

}  // namespace editing
}  // namespace quill::ui
