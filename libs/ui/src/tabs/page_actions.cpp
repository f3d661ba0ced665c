// The page menu's actions on the active tab: inserting or replacing pages
// from a chosen file, the Extract dialog and the page clipboard.
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "ui/app.hpp"
#include "ui/open_worker.hpp"
#include "ui/tabs/page_clipboard.hpp"

namespace quill::ui {

namespace {

constexpr std::string_view kOpenFirst = "Open a document first";

pickers::PickerRequest pdf_request(std::string title) {
  pickers::PickerRequest request;
  request.kind = pickers::PickerKind::OpenFile;
  request.title = std::move(title);
  request.filters = {{"PDF", {"pdf"}}};
  return request;
}

std::string file_name_of(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string page_count_text(std::size_t n) { return n == 1 ? "1 page" : fmt::format("{} pages", n); }

// The selected pages, or the current page when none is selected.
std::vector<std::uint64_t> chosen_pages(const DocTab& tab) {
  std::vector<std::uint64_t> pages(tab.selected_pages.begin(), tab.selected_pages.end());
  if (pages.empty() && tab.page_count > 0) pages.push_back(tab.current_page);
  std::erase_if(pages, [&](std::uint64_t p) { return p >= tab.page_count; });
  return pages;
}

// Applies an edit to the active tab's document; the failure becomes the status.
bool apply_to_active(App& app, engine::EditOp op) {
  DocTab* tab = app.active();
  if (!tab) return false;
  if (auto done = app.session.apply_edit(tab->document_id, std::move(op)); !done) {
    app.set_status(fmt::format("That didn't work: {}", done.error().message()));
    return false;
  }
  return true;
}

// After an edit that changed the page list, the tab takes the new pages.
void refresh_pages(App& app) {
  DocTab* tab = app.active();
  if (!tab) return;
  if (const engine::OpenDocument* document = app.session.find(tab->document_id)) {
    tab->reset_pages(document->inspection.pages);
  }
}

void insert_chosen_file(App& app, std::vector<std::string> paths) {
  DocTab* tab = app.active();
  if (!tab || paths.empty()) return;
  auto bytes = open::read_regular_file(paths.front());
  const std::string name = file_name_of(paths.front());
  if (!bytes) {
    app.set_status(fmt::format("Couldn't read {}: {}", name, bytes.error()));
    return;
  }
  const std::uint64_t at = std::min<std::uint64_t>(tab->insert_position.value_or(tab->page_count), tab->page_count);
  tab->insert_position.reset();
  engine::op::InsertPagesFrom insert{name, std::nullopt, engine::OtherPdf{*bytes, std::nullopt}, at, 0};
  if (apply_to_active(app, engine::EditOp{std::move(insert)})) refresh_pages(app);
}

void replace_with_chosen_file(App& app, std::vector<std::string> paths) {
  DocTab* tab = app.active();
  if (!tab || paths.empty()) return;
  auto bytes = open::read_regular_file(paths.front());
  const std::string name = file_name_of(paths.front());
  if (!bytes) {
    app.set_status(fmt::format("Couldn't read {}: {}", name, bytes.error()));
    return;
  }
  // The chosen pages are replaced, in order, by the file's first pages.
  engine::Pages pages = chosen_pages(*tab);
  engine::Pages source_pages(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) source_pages[i] = i;
  engine::op::ReplacePages replace{std::move(pages), name, engine::OtherPdf{*bytes, std::nullopt},
                                   std::move(source_pages)};
  if (apply_to_active(app, engine::EditOp{std::move(replace)})) refresh_pages(app);
}

}  // namespace

void App::choose_insert_file() {
  DocTab* tab = active();
  if (!tab) return set_status(std::string(kOpenFirst));
  tab->insert_position.reset();
  request_tab_picker(pdf_request("Insert pages from a file"), tab->tab_id, insert_chosen_file);
}

void App::choose_insert_file_at(std::uint32_t page) {
  DocTab* tab = active();
  if (!tab) return set_status(std::string(kOpenFirst));
  tab->insert_position = page;
  request_tab_picker(pdf_request("Insert pages from a file"), tab->tab_id, insert_chosen_file);
}

void App::choose_replacement_file() {
  DocTab* tab = active();
  if (!tab) return set_status(std::string(kOpenFirst));
  request_tab_picker(pdf_request("Replace pages…"), tab->tab_id, replace_with_chosen_file);
}

void App::open_extract_dialog() {
  extract_file_name.clear();
  if (const engine::OpenDocument* document = active_document()) {
    extract_file_name = document->name;
    const std::string_view name = extract_file_name;
    if (name.ends_with(".pdf") || name.ends_with(".PDF")) extract_file_name.resize(name.size() - 4);
  }
  open_dialog = DialogState{dialog_kind::Extract, 0};
}

namespace editing {

void copy_pages(App& app, bool cut) {
  DocTab* tab = app.active();
  engine::OpenDocument* document = app.active_document();
  if (!tab || !document) return app.set_status(std::string(kOpenFirst));
  engine::Pages pages = chosen_pages(*tab);
  if (pages.empty()) return;
  if (cut && pages.size() >= tab->page_count) return app.set_status("A document needs at least one page: copy instead");
  auto bytes = document->new_bytes();
  if (!bytes) return app.set_status(fmt::format("That didn't work: {}", bytes.error().message()));
  app.page_clipboard = PageClipboard{document->name, *bytes, document->rendering_password, pages};
  const std::string what = page_count_text(pages.size());
  if (cut) {
    if (!apply_to_active(app, engine::EditOp{engine::op::DeletePages{std::move(pages)}})) return;
    refresh_pages(app);
    if (DocTab* still = app.active()) still->selected_pages.clear();
  }
  app.set_status(fmt::format("{} {}", cut ? "Cut" : "Copied", what));
}

void paste_pages(App& app) {
  DocTab* tab = app.active();
  if (!tab || !app.active_document()) return app.set_status(std::string(kOpenFirst));
  if (!app.page_clipboard || app.page_clipboard->pages.empty()) return app.set_status("Copy or cut pages first");
  const engine::Pages after = chosen_pages(*tab);
  const std::uint64_t at = after.empty() ? tab->page_count : after.back() + 1;
  const PageClipboard& clip = *app.page_clipboard;
  const std::size_t count = clip.pages.size();
  engine::op::InsertPagesFrom insert{clip.source_name, clip.pages, engine::OtherPdf{clip.bytes, clip.password}, at, 0};
  if (!apply_to_active(app, engine::EditOp{std::move(insert)})) return;
  refresh_pages(app);
  if (DocTab* still = app.active()) {
    still->selected_pages.clear();
    for (std::uint64_t p = at; p < at + count && p < still->page_count; ++p)
      still->selected_pages.insert(static_cast<std::uint32_t>(p));
  }
}

}  // namespace editing
}  // namespace quill::ui
