#include "ui/commands/command_actions.hpp"

#include <string_view>

#include "ui/app.hpp"
#include "ui/commands/bookmarks.hpp"
#include "ui/commands/command_runner.hpp"
#include "ui/commands/edits.hpp"
#include "ui/i18n/text.hpp"
#include "ui/tabs/page_clipboard.hpp"

namespace quill::ui::editing {

void revert_document(App& app) {
  DocTab* tab = app.active();
  if (!tab) return;
  const std::uint64_t id = tab->document_id;
  if (auto reverted = app.session.revert_to_saved(id); !reverted) {
    app.set_status(reverted.error().message());
    return;
  }
  if (DocTab* still = app.active()) {
    still->pending_edit.reset();
    still->in_place_edit.reset();
    still->selected_field.reset();
  }
  reset_tabs_of(app, id);
  app.set_status(i18n::tr("Reverted to the last saved version"));
}

}  // namespace quill::ui::editing

namespace quill::ui::commands {

namespace {

bool page_edit(App& app, engine::EditOp op) {
  DocTab* tab = app.active();
  if (!tab) return false;
  editing::apply_edit(app, tab->document_id, std::move(op));
  return true;
}

}  // namespace

std::optional<bool> run_action(App& app, const engine::CommandSpec& spec, const std::vector<std::uint64_t>& pages) {
  const std::string_view id = spec.id;
  if (id == "file.open") {
    show_open_dialog(app);
    return true;
  }
  if (id == "edit.undo") return editing::undo(app), true;
  if (id == "edit.redo") return editing::redo(app), true;
  if (id == "file.revert") return editing::revert_document(app), true;
  if (id == "page.copy" || id == "page.cut") {
    // Pending edits first, so the copied pages are what the user sees.
    if (DocTab* tab = app.active(); tab && !app.finish_pending_edits(tab->document_id)) return true;
    if (DocTab* tab = app.active(); tab && !app.ensure_copy_allowed(tab->document_id)) return true;
    editing::copy_pages(app, id == "page.cut");
    return true;
  }
  if (id == "page.paste") {
    if (DocTab* tab = app.active(); tab && !app.finish_pending_edits(tab->document_id)) return true;
    editing::paste_pages(app);
    return true;
  }
  if (id == "bookmark.add") return editing::bookmark_action(app, bookmark::Add{}), true;
  if (id == "bookmark.from_structure") return editing::bookmark_action(app, bookmark::FromStructure{}), true;
  if (id == "page.rotate") return page_edit(app, engine::op::RotatePages{pages, 90});
  if (id == "page.rotate_ccw") return page_edit(app, engine::op::RotatePages{pages, -90});
  if (id == "page.delete") return page_edit(app, engine::op::DeletePages{pages});
  if (id == "page.reverse") return page_edit(app, engine::op::ReversePages{pages});
  if (id == "page.duplicate") return page_edit(app, engine::op::DuplicatePages{pages, std::nullopt});
  if (id == "page.insert_blank") {
    const std::uint64_t at = pages.empty() ? 0 : pages.back() + 1;
    return page_edit(app, engine::op::InsertBlankPage{at});
  }
  return std::nullopt;
}

}  // namespace quill::ui::commands
