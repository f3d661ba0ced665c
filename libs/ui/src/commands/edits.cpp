#include "ui/commands/edits.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include <engine/edit_labels.hpp>

#include "ui/app.hpp"
#include "ui/canvas/render_exchange.hpp"
#include "ui/i18n/text.hpp"

namespace quill::ui::editing {

namespace {

std::uint32_t clamp_page(std::uint64_t page, std::uint32_t count) {
  return count == 0 ? 0 : static_cast<std::uint32_t>(std::min<std::uint64_t>(page, count - 1));
}

// What becomes selected after an edit of the page list.
void select_after_edit(DocTab& tab, const engine::EditOp& op, std::uint32_t count_before) {
  auto select_range = [&](std::uint64_t first, std::uint64_t n) {
    tab.selected_pages.clear();
    for (std::uint64_t p = first; p < first + n && p < tab.page_count; ++p)
      tab.selected_pages.insert(static_cast<std::uint32_t>(p));
    if (!tab.selected_pages.empty()) tab.current_page = *tab.selected_pages.begin();
  };
  if (const auto* move = std::get_if<engine::op::MovePages>(&op.value)) {
    const std::uint64_t n = move->pages.size();
    const std::uint64_t count = tab.page_count;
    select_range(std::min(move->to, count >= n ? count - n : 0), n);
  } else if (const auto* insert = std::get_if<engine::op::InsertPagesFrom>(&op.value)) {
    select_range(insert->at, tab.page_count > count_before ? tab.page_count - count_before : 0);
  } else if (const auto* blank = std::get_if<engine::op::InsertBlankPage>(&op.value)) {
    select_range(blank->at, 1);
  } else if (std::holds_alternative<engine::op::DeletePages>(op.value)) {
    tab.selected_pages.clear();
  }
  tab.current_page = clamp_page(tab.current_page, tab.page_count);
}

}  // namespace

void reset_tabs_of(App& app, std::uint64_t document_id) {
  const engine::OpenDocument* document = app.session.find(document_id);
  if (!document) return;
  for (DocTab& tab : app.tabs) {
    if (tab.document_id != document_id) continue;
    // The rasters and texts of the old revision go; the view keeps its place.
    canvas::clear_texture_maps(tab.render, app.view_host.textures);
    tab.render.reset = true;
    tab.page_text.clear();
    tab.text_selection.reset();
    tab.thumbnail_requests.clear();
    tab.reset_pages(document->inspection.pages);
    tab.page_field_text = tab.page_label_text();
  }
}

bool apply_edit(App& app, std::uint64_t document_id, engine::EditOp op) {
  // The label is taken before the engine may consume the operation.
  const engine::EditLabel label = engine::edit_label(op);
  const engine::OpenDocument* before = app.session.find(document_id);
  const std::uint32_t count_before = before ? static_cast<std::uint32_t>(before->page_count()) : 0;
  engine::EditOp kept = op;
  if (auto applied = app.session.apply_edit(document_id, std::move(op)); !applied) {
    app.set_status(i18n::fill_placeholders(i18n::tr("{label} failed: {e}"),
                                           {{"label", i18n::tr(label.text)}, {"e", applied.error().message()}}));
    return false;
  }
  reset_tabs_of(app, document_id);
  if (DocTab* tab = app.active(); tab && tab->document_id == document_id) select_after_edit(*tab, kept, count_before);
  if (app.repaint_handle) app.repaint_handle->request_repaint();
  return true;
}

namespace {

template <bool Undo>
bool step(App& app) {
  DocTab* tab = app.active();
  if (!tab) {
    app.set_status(i18n::tr(Undo ? "Nothing to undo" : "Nothing to redo"));
    return false;
  }
  const std::uint64_t id = tab->document_id;
  auto done = Undo ? app.session.undo(id) : app.session.redo(id);
  if (!done) {
    app.set_status(done.error().message());
    return false;
  }
  reset_tabs_of(app, id);
  app.set_status(i18n::fill_placeholders(i18n::tr(Undo ? "Undid {label}" : "Redid {label}"),
                                         {{"label", i18n::tr(done->text)}}));
  if (app.repaint_handle) app.repaint_handle->request_repaint();
  return true;
}

}  // namespace

bool undo(App& app) { return step<true>(app); }
bool redo(App& app) { return step<false>(app); }

}  // namespace quill::ui::editing
