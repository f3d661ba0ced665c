#include "ui/commands/edits.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include <cos/utf8.hpp>
#include <engine/edit_labels.hpp>

#include "platform/log.hpp"
#include "ui/app.hpp"
#include "ui/canvas/render_exchange.hpp"
#include "ui/i18n/text.hpp"

namespace quill::ui::editing {

namespace {

namespace op = engine::op;

std::uint64_t distinct(const engine::Pages& pages) { return std::set<std::uint64_t>(pages.begin(), pages.end()).size(); }

void select_run(DocTab& tab, std::uint64_t first, std::uint64_t n) {
  std::vector<std::uint64_t> pages;
  for (std::uint64_t p = first; p < first + n; ++p) pages.push_back(p);
  tab.select_pages(pages);
}

// The top-level comment last added to the page's list: the new one.
std::optional<std::array<std::uint32_t, 2>> newest_comment(const engine::OpenDocument& document, std::uint64_t page) {
  std::optional<std::array<std::uint32_t, 2>> found;
  for (const render::AnnotationEntry& a : document.inspection.annotations) {
    if (a.page != page || a.in_reply_to || a.subtype == "Popup" || a.subtype == "Link" || a.subtype == "Widget")
      continue;
    if (!found || a.index > (*found)[1])
      found = std::array<std::uint32_t, 2>{static_cast<std::uint32_t>(page), static_cast<std::uint32_t>(a.index)};
  }
  return found;
}

// What becomes selected after the edit.
void follow_selection(App& app, DocTab& tab, const engine::EditOp& edit, const engine::OpenDocument& document) {
  const std::uint64_t count = tab.page_count;
  if (edit.get<op::DeletePages>()) {
    tab.select_pages({});
  } else if (const auto* move = edit.get<op::MovePages>()) {
    const std::uint64_t n = distinct(move->pages);
    select_run(tab, std::min(move->to, count >= n ? count - n : 0), n);
  } else if (const auto* blank = edit.get<op::InsertBlankPage>()) {
    if (count > 0) tab.select_pages({std::min<std::uint64_t>(blank->at, count - 1)});
  } else if (const auto* duplicate = edit.get<op::DuplicatePages>()) {
    if (duplicate->insert_at) {
      const std::uint64_t n = distinct(duplicate->pages);
      select_run(tab, std::min(*duplicate->insert_at, count >= n ? count - n : 0), n);
    }
  } else if (const auto* insert = edit.get<op::InsertPagesFrom>()) {
    (void)insert;
  } else if (const auto* added = edit.get<op::AddComment>()) {
    const bool drawing_on = std::holds_alternative<annot::kinds::Pencil>(added->spec.kind) &&
                            app.quick_tool == QuickTool{QuickToolKind::Comment, 6};
    tab.selected_comment = drawing_on ? std::nullopt : newest_comment(document, added->spec.page);
  } else if (edit.get<op::DeleteComment>()) {
    tab.selected_comment.reset();
  }
}

std::string move_objects_error(const std::string& message) {
  if (message == "text used as a clipping path cannot be moved in a group")
    return i18n::tr("Text used as a clipping path cannot be moved with this selection.");
  if (message == "vertical text cannot be moved in a group")
    return i18n::tr("Vertical text cannot be moved with this selection.");
  return i18n::tr("These objects could not be moved. Select them again and try a smaller move.");
}

// The first character the fonts could not draw, as the status line says it.
void report_undrawn(App& app, const engine::OpenDocument& document) {
  if (document.undrawn_characters.empty()) return;
  const engine::UndrawnCharacter& first = document.undrawn_characters.front();
  std::string c;
  cos::utf8::append(c, first.character);
  const std::string code = fmt::format("U+{:04X}", static_cast<std::uint32_t>(first.character));
  const std::string_view text =
      first.field ? "This field's font can't draw \u201c{c}\u201d ({code}), so PDF Quillora shows ? in its place. The "
                    "value is saved, and other PDF viewers redraw the field from it."
                  : "The fonts PDF Quillora writes with can't draw \u201c{c}\u201d ({code}), so it shows as ? in every "
                    "PDF viewer. The text is saved.";
  app.set_status(i18n::fill_placeholders(i18n::tr(text), {{"c", c}, {"code", code}}));
}

}  // namespace

std::string label_text(const engine::EditLabel& label) {
  if (std::string_view(label.template_text) == "{batch}" && label.value) return i18n::tr(*label.value);
  if (std::string_view(label.template_text).empty()) return i18n::tr(label.text);
  return engine::fill_label(i18n::tr(label.template_text).c_str(), label.value.value_or(""));
}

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

bool apply_edit(App& app, engine::EditOp edit) {
  DocTab* tab = app.active();
  if (!tab) return false;
  return apply_edit(app, tab->document_id, std::move(edit));
}

bool apply_edit(App& app, std::uint64_t document_id, engine::EditOp edit) {
  // The label first, so that a failure can name the edit.
  const engine::EditLabel label = engine::edit_label(edit);
  if (auto applied = app.session.apply_edit(document_id, edit); !applied) {
    std::string e = applied.error().message();
    if (edit.get<engine::op::MoveObjects>()) e = move_objects_error(e);
    app.set_status(
        i18n::fill_placeholders(i18n::tr("{label} failed: {e}"), {{"label", label_text(label)}, {"e", std::move(e)}}));
    return false;
  }
  engine::OpenDocument* document = app.session.find(document_id);
  if (!document) return true;
  if (app.repaint_handle) app.repaint_handle->request_repaint();
  reset_tabs_of(app, document_id);
  if (DocTab* tab = app.active(); tab && tab->document_id == document_id)
    follow_selection(app, *tab, edit, *document);
  report_undrawn(app, *document);
  // Script results are handed over whole; nothing runs them in this build yet.
  if (!document->script_outputs.a.empty() || !document->script_outputs.notes.empty() ||
      !document->script_outputs.c.empty() || !document->script_outputs.warnings.empty()) {
    engine::ScriptOutputs results = std::exchange(document->script_outputs, {});
    platform::log::info("brightfolio", "script results of an edit: {} messages, {} warnings", results.a.size(),
                        results.warnings.size());
  }
  return true;
}

namespace {

template <bool Undo>
bool step(App& app) {
  DocTab* tab = app.active();
  if (!tab) return false;
  const std::uint64_t id = tab->document_id;
  auto done = Undo ? app.session.undo(id) : app.session.redo(id);
  if (!done) {
    app.set_status(done.error().message());
    return false;
  }
  reset_tabs_of(app, id);
  if (DocTab* still = app.active()) still->selected_comment.reset();
  app.set_status(
      i18n::fill_placeholders(i18n::tr(Undo ? "Undid {label}" : "Redid {label}"), {{"label", label_text(*done)}}));
  if (app.repaint_handle) app.repaint_handle->request_repaint();
  return true;
}

}  // namespace

bool undo(App& app) { return step<true>(app); }
bool redo(App& app) { return step<false>(app); }

}  // namespace quill::ui::editing
