#include "ui/commands/bookmarks.hpp"

#include <limits>

#include "ui/app.hpp"
#include "ui/commands/edits.hpp"

namespace quill::ui::editing {

namespace {

// The end marker: after the last child.
constexpr std::uint64_t kAtEnd = std::numeric_limits<std::uint64_t>::max();

const render::OutlineNode* node_at(const std::vector<render::OutlineNode>& outline, const BookmarkPath& path) {
  const std::vector<render::OutlineNode>* level = &outline;
  const render::OutlineNode* node = nullptr;
  for (std::uint64_t index : path) {
    if (index >= level->size()) return nullptr;
    node = &(*level)[index];
    level = &node->children;
  }
  return node;
}

BookmarkPath parent_of(const BookmarkPath& path) { return BookmarkPath(path.begin(), path.end() - 1); }

}  // namespace

void bookmark_action(App& app, BookmarkAction action) {
  DocTab* tab = app.active();
  if (!tab) return;
  const std::uint64_t id = tab->document_id;
  const engine::OpenDocument* document = app.session.find(id);
  if (!document) return;
  auto move = [&](const BookmarkPath& path, BookmarkPath parent, std::uint64_t position) {
    apply_edit(app, id, engine::op::MoveBookmark{path, std::move(parent), position});
  };

  if (auto* select = std::get_if<bookmark::Select>(&action)) {
    const render::OutlineNode* node = node_at(document->inspection.outline, select->path);
    app.selected_bookmark = SelectedBookmark{select->path, node ? node->title : std::string()};
  } else if (std::holds_alternative<bookmark::Add>(action)) {
    const std::uint64_t n = document->inspection.outline.size();
    const std::uint64_t page = tab->current_page;
    if (apply_edit(app, id, engine::op::AddBookmark{{}, n, "Untitled", page, std::nullopt, std::nullopt})) {
      app.selected_bookmark = SelectedBookmark{{n}, "Untitled"};
      app.bookmarks_panel_requested = true;
    }
  } else if (auto* rename = std::get_if<bookmark::Rename>(&action)) {
    apply_edit(app, id, engine::op::RenameBookmark{rename->path, rename->title});
  } else if (auto* destination = std::get_if<bookmark::SetDestination>(&action)) {
    apply_edit(app, id, engine::op::SetBookmarkDestination{destination->path, tab->current_page});
  } else if (auto* remove = std::get_if<bookmark::Delete>(&action)) {
    apply_edit(app, id, engine::op::DeleteBookmark{remove->path});
  } else if (auto* up = std::get_if<bookmark::MoveUp>(&action)) {
    if (up->path.empty()) return;
    const std::uint64_t i = up->path.back();
    move(up->path, parent_of(up->path), i == 0 ? 0 : i - 1);
  } else if (auto* down = std::get_if<bookmark::MoveDown>(&action)) {
    if (down->path.empty()) return;
    move(down->path, parent_of(down->path), down->path.back() + 1);
  } else if (auto* indent = std::get_if<bookmark::Indent>(&action)) {
    // A first child has no previous sibling to go under.
    if (indent->path.empty() || indent->path.back() == 0) return;
    BookmarkPath parent = parent_of(indent->path);
    parent.push_back(indent->path.back() - 1);
    move(indent->path, std::move(parent), kAtEnd);
  } else if (auto* outdent = std::get_if<bookmark::Outdent>(&action)) {
    // A top-level bookmark has no grandparent.
    if (outdent->path.size() < 2) return;
    const BookmarkPath& p = outdent->path;
    move(p, BookmarkPath(p.begin(), p.end() - 2), p[p.size() - 2] + 1);
  } else if (std::holds_alternative<bookmark::FromStructure>(action)) {
    if (apply_edit(app, id, engine::op::BookmarksFromStructure{})) app.bookmarks_panel_requested = true;
  }
}

}  // namespace quill::ui::editing
