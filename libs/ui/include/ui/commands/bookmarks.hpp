#pragma once
// Every change to a document's outline as one action, turned into one
// engine edit (one undo step); selecting a bookmark changes no document.
// Interface thread only.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quill::ui {
class App;

using BookmarkPath = std::vector<std::uint64_t>;

namespace bookmark {
struct Add {};
struct Select { BookmarkPath path; };
struct Rename { BookmarkPath path; std::string title; };
struct SetDestination { BookmarkPath path; };
struct Delete { BookmarkPath path; };
struct MoveUp { BookmarkPath path; };
struct MoveDown { BookmarkPath path; };
struct Indent { BookmarkPath path; };
struct Outdent { BookmarkPath path; };
struct FromStructure {};
}  // namespace bookmark

using BookmarkAction =
    std::variant<bookmark::Add, bookmark::Select, bookmark::Rename, bookmark::SetDestination, bookmark::Delete,
                 bookmark::MoveUp, bookmark::MoveDown, bookmark::Indent, bookmark::Outdent, bookmark::FromStructure>;

// The bookmark the panel shows as selected.
struct SelectedBookmark {
  BookmarkPath path;
  std::string title;
  friend bool operator==(const SelectedBookmark&, const SelectedBookmark&) = default;
};

}  // namespace quill::ui

namespace quill::ui::editing {

// Carries out the action on the active tab's document; nothing without one.
void bookmark_action(App& app, BookmarkAction action);

}  // namespace quill::ui::editing
