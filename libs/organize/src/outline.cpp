#include "organize/outline.hpp"

#include <cos/overloaded.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include <cos/text_string.hpp>
#include <fmt/format.h>

#include "organize/object_edit.hpp"
#include "organize/page_tree.hpp"
#include "white_space.hpp"

namespace quill::organize {

namespace {

std::string path_text(std::span<const std::uint64_t> path) {
  return fmt::format("[{}]", fmt::join(path.begin(), path.end(), ", "));
}

const cos::Dictionary* node_dictionary(const cos::Document& document, cos::ObjectId id, cos::ObjectPtr& holder) {
  holder = document.get_object(id.number);
  return dictionary_of(*holder);
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) return std::numeric_limits<std::int64_t>::max();
  return out;
}

bool is_empty_title(std::string_view title) { return detail::trim_white_space(title).empty(); }

OutlineResult<void> relink_without(cos::Document& document, cos::ObjectId parent, cos::ObjectId item) {
  auto kids = outline_children_of(document, parent);
  std::erase(kids, item);
  return link_children(document, parent, kids);
}

}  // namespace

std::string OutlineError::message() const {
  return std::visit(Overloaded{
                        [](const NoBookmark& e) { return fmt::format("there is no bookmark at {}", path_text(e.path)); },
                        [](const MoveIntoItself&) -> std::string { return "a bookmark cannot be moved inside itself"; },
                        [](const EmptyTitle&) -> std::string { return "the title must not be empty"; },
                        [](const BadPosition&) -> std::string { return "a bookmark's position must be a finite number"; },
                        [](const NoTaggedHeadings&) -> std::string {
                          return "this document has no tagged headings to make bookmarks from";
                        },
                        [](const Organize& e) { return e.error.message(); },
                        [](const Cos& e) { return e.error.message(); },
                    },
                    detail);
}

Error Error::from_outline(const OutlineError& error) {
  if (auto* o = std::get_if<OutlineError::Organize>(&error.detail)) return o->error;
  if (auto* c = std::get_if<OutlineError::Cos>(&error.detail)) return from_cos(c->error);
  return failed(error.message());
}

std::optional<cos::ObjectId> outline_root(const cos::Document& document) {
  const cos::Object* root = document.trailer.get("Root");
  if (!root || !root->is_reference()) return std::nullopt;
  cos::ObjectPtr catalog;
  const cos::Dictionary* dict = node_dictionary(document, *root->as_reference(), catalog);
  if (!dict) return std::nullopt;
  return dict->get_reference("Outlines");
}

std::vector<cos::ObjectId> outline_children(const cos::Document& document, cos::ObjectId node,
                                            cos::ObjectIdSet& visited) {
  std::vector<cos::ObjectId> kids;
  cos::ObjectPtr holder;
  const cos::Dictionary* dict = node_dictionary(document, node, holder);
  if (!dict) return kids;
  std::optional<cos::ObjectId> next = dict->get_reference("First");
  while (next) {
    if (visited.insert(*next)) break;
    const cos::Dictionary* child = node_dictionary(document, *next, holder);
    if (!child) break;
    kids.push_back(*next);
    next = child->get_reference("Next");
  }
  return kids;
}

std::vector<cos::ObjectId> outline_children_of(const cos::Document& document, cos::ObjectId node) {
  cos::ObjectIdSet visited;
  visited.insert(node);
  return outline_children(document, node, visited);
}

OutlineResult<ResolvedBookmark> resolve_bookmark(const cos::Document& document, std::span<const std::uint64_t> path) {
  auto root = outline_root(document);
  if (!root || path.empty()) return std::unexpected(OutlineError::no_bookmark(path));
  cos::ObjectIdSet visited;
  visited.insert(*root);
  cos::ObjectId current = *root;
  cos::ObjectId parent = *root;
  for (std::uint64_t index : path) {
    auto kids = outline_children(document, current, visited);
    if (index >= kids.size()) return std::unexpected(OutlineError::no_bookmark(path));
    parent = current;
    current = kids[index];
  }
  return ResolvedBookmark{current, parent};
}

OutlineResult<cos::ObjectId> bookmark_container(cos::Document& document, std::span<const std::uint64_t> path) {
  if (!path.empty()) {
    auto found = resolve_bookmark(document, path);
    if (!found) return std::unexpected(found.error());
    return found->item;
  }
  if (auto root = outline_root(document)) return *root;

  cos::Dictionary outlines;
  outlines.set("Type", cos::Object::new_name("Outlines"));
  cos::ObjectId created{document.add_object(cos::Object(std::move(outlines))), 0};
  const cos::Object* root = document.trailer.get("Root");
  if (!root || !root->is_reference()) return std::unexpected(OutlineError::organize(Error::no_page_tree()));
  cos::ObjectId catalog_id = *root->as_reference();
  cos::Object catalog = document.get_object(catalog_id.number)->clone();
  cos::Dictionary* dict = dictionary_of(catalog);
  if (!dict) return std::unexpected(OutlineError::not_a_dictionary(catalog_id));
  dict->set("Outlines", cos::Object(created));
  document.set_object(catalog_id.number, catalog_id.generation, std::move(catalog));
  return created;
}

OutlineResult<void> set_outline_entry(cos::Document& document, cos::ObjectId node, std::string_view key,
                                      std::optional<cos::Object> value) {
  cos::ObjectPtr current = document.get_object(node.number);
  const cos::Dictionary* dict = dictionary_of(*current);
  const cos::Object* old = dict ? dict->get(key) : nullptr;
  if (!old && !value) return {};
  if (old && value && old->eq(*value)) return {};
  cos::Object object = current->clone();
  cos::Dictionary* edited = dictionary_of(object);
  if (!edited) return std::unexpected(OutlineError::not_a_dictionary(node));
  if (value)
    edited->set(key, std::move(*value));
  else
    edited->remove(key);
  document.set_object(node.number, node.generation, std::move(object));
  return {};
}

OutlineResult<void> link_children(cos::Document& document, cos::ObjectId parent, std::span<const cos::ObjectId> kids) {
  if (kids.empty()) {
    if (auto r = set_outline_entry(document, parent, "First", std::nullopt); !r) return r;
    return set_outline_entry(document, parent, "Last", std::nullopt);
  }
  for (std::size_t i = 0; i < kids.size(); ++i) {
    if (auto r = set_outline_entry(document, kids[i], "Parent", cos::Object(parent)); !r) return r;
    std::optional<cos::Object> prev;
    if (i > 0) prev = cos::Object(kids[i - 1]);
    if (auto r = set_outline_entry(document, kids[i], "Prev", std::move(prev)); !r) return r;
    std::optional<cos::Object> next;
    if (i + 1 < kids.size()) next = cos::Object(kids[i + 1]);
    if (auto r = set_outline_entry(document, kids[i], "Next", std::move(next)); !r) return r;
  }
  if (auto r = set_outline_entry(document, parent, "First", cos::Object(kids.front())); !r) return r;
  return set_outline_entry(document, parent, "Last", cos::Object(kids.back()));
}

bool outline_item_open(const cos::Dictionary& item) {
  auto count = item.get_integer("Count");
  return count && *count >= 1;
}

OutlineResult<void> recount_outline(cos::Document& document) {
  auto root = outline_root(document);
  if (!root) return {};
  struct Frame {
    cos::ObjectId node;
    std::vector<cos::ObjectId> kids;
    std::size_t next = 0;
    std::int64_t total = 0;
    bool is_root = false;
  };
  cos::ObjectIdSet visited;
  visited.insert(*root);
  std::vector<Frame> stack;
  stack.push_back(Frame{*root, outline_children(document, *root, visited), 0, 0, true});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.kids.size()) {
      cos::ObjectId child = top.kids[top.next++];
      auto grandchildren = outline_children(document, child, visited);
      stack.push_back(Frame{child, std::move(grandchildren), 0, 0, false});  // invalidates `top`
      continue;
    }
    Frame done = std::move(stack.back());
    stack.pop_back();

    std::optional<cos::Object> count;
    if (!done.kids.empty()) {
      if (done.is_root) {
        count = cos::Object(done.total);
      } else {
        cos::ObjectPtr holder;
        const cos::Dictionary* dict = node_dictionary(document, done.node, holder);
        bool open = dict && outline_item_open(*dict);
        count = cos::Object(open ? done.total : -done.total);
      }
    }
    if (auto r = set_outline_entry(document, done.node, "Count", std::move(count)); !r) return r;
    if (stack.empty()) continue;
    cos::ObjectPtr holder;
    const cos::Dictionary* dict = node_dictionary(document, done.node, holder);
    const cos::Object* written = dict ? dict->get("Count") : nullptr;
    bool open = written && written->as_integer() && *written->as_integer() >= 1;
    stack.back().total = saturating_add(stack.back().total, open ? saturating_add(1, done.total) : 1);
  }
  return {};
}

cos::Object xyz_destination(cos::ObjectId page, std::optional<double> left, std::optional<double> top) {
  return cos::Object(cos::Array{
      cos::Object(page),
      cos::Object::new_name("XYZ"),
      left ? cos::Object(*left) : cos::Object(),
      top ? cos::Object(*top) : cos::Object(),
      cos::Object(),
  });
}

OutlineResult<cos::Object> page_destination(const cos::Document& document, std::uint64_t page,
                                            std::optional<double> left, std::optional<double> top) {
  if ((left && !std::isfinite(*left)) || (top && !std::isfinite(*top)))
    return std::unexpected(OutlineError{OutlineError::BadPosition{}});
  auto pages = page_tree_walk(document);
  if (!pages) return std::unexpected(OutlineError::organize(pages.error()));
  if (page >= pages->size()) return std::unexpected(OutlineError::organize(Error::page_out_of_range(page)));
  return xyz_destination((*pages)[page].id, left, top);
}

OutlineResult<BookmarkPath> add_bookmark(cos::Document& document, std::span<const std::uint64_t> parent,
                                         std::uint64_t position, std::string_view title, std::uint64_t page,
                                         std::optional<double> left, std::optional<double> top) {
  if (is_empty_title(title)) return std::unexpected(OutlineError{OutlineError::EmptyTitle{}});
  auto destination = page_destination(document, page, left, top);
  if (!destination) return std::unexpected(destination.error());
  auto container = bookmark_container(document, parent);
  if (!container) return std::unexpected(container.error());
  auto kids = outline_children_of(document, *container);

  cos::Dictionary item;
  item.set("Title", cos::text_string_object(title));
  item.set("Dest", std::move(*destination));
  cos::ObjectId id{document.add_object(cos::Object(std::move(item))), 0};
  std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(position, kids.size()));
  kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at), id);
  if (auto r = link_children(document, *container, kids); !r) return std::unexpected(r.error());

  if (!parent.empty()) {
    cos::ObjectPtr holder;
    const cos::Dictionary* dict = node_dictionary(document, *container, holder);
    if (!dict || !outline_item_open(*dict))
      if (auto r = set_outline_entry(document, *container, "Count", cos::Object(1)); !r) return std::unexpected(r.error());
  }
  if (auto r = recount_outline(document); !r) return std::unexpected(r.error());
  BookmarkPath path(parent.begin(), parent.end());
  path.push_back(at);
  return path;
}

OutlineResult<void> rename_bookmark(cos::Document& document, std::span<const std::uint64_t> path,
                                    std::string_view title) {
  if (is_empty_title(title)) return std::unexpected(OutlineError{OutlineError::EmptyTitle{}});
  auto found = resolve_bookmark(document, path);
  if (!found) return std::unexpected(found.error());
  return set_outline_entry(document, found->item, "Title", cos::text_string_object(title));
}

OutlineResult<void> delete_bookmark(cos::Document& document, std::span<const std::uint64_t> path) {
  auto found = resolve_bookmark(document, path);
  if (!found) return std::unexpected(found.error());
  if (auto r = relink_without(document, found->parent, found->item); !r) return r;
  return recount_outline(document);
}

OutlineResult<BookmarkPath> move_bookmark(cos::Document& document, std::span<const std::uint64_t> source,
                                          std::span<const std::uint64_t> target_parent, std::uint64_t position) {
  if (target_parent.size() >= source.size() && std::equal(source.begin(), source.end(), target_parent.begin()))
    return std::unexpected(OutlineError{OutlineError::MoveIntoItself{}});
  auto found = resolve_bookmark(document, source);
  if (!found) return std::unexpected(found.error());

  // The target as it will read once the item has left its old place.
  BookmarkPath adjusted(target_parent.begin(), target_parent.end());
  std::size_t n = source.size();
  if (adjusted.size() >= n && std::equal(source.begin(), source.end() - 1, adjusted.begin()) &&
      source[n - 1] < adjusted[n - 1])
    --adjusted[n - 1];

  // Found before the item is detached: that path in the tree of now names
  // the same node as the adjusted path after the removal, and a target that
  // does not exist must leave the outline as it was.
  cos::ObjectId container = found->parent;
  if (!target_parent.empty()) {
    auto target = resolve_bookmark(document, target_parent);
    if (!target) return std::unexpected(OutlineError::no_bookmark(adjusted));
    container = target->item;
  } else if (auto root = outline_root(document)) {
    container = *root;
  }

  if (auto r = relink_without(document, found->parent, found->item); !r) return std::unexpected(r.error());
  auto kids = outline_children_of(document, container);
  std::erase(kids, found->item);
  std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(position, kids.size()));
  kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(at), found->item);
  if (auto r = link_children(document, container, kids); !r) return std::unexpected(r.error());
  if (auto r = recount_outline(document); !r) return std::unexpected(r.error());
  adjusted.push_back(at);
  return adjusted;
}

OutlineResult<void> set_bookmark_destination(cos::Document& document, std::span<const std::uint64_t> path,
                                             std::uint64_t page) {
  auto destination = page_destination(document, page, std::nullopt, std::nullopt);
  if (!destination) return std::unexpected(destination.error());
  auto found = resolve_bookmark(document, path);
  if (!found) return std::unexpected(found.error());
  if (auto r = set_outline_entry(document, found->item, "Dest", std::move(*destination)); !r) return r;
  return set_outline_entry(document, found->item, "A", std::nullopt);
}

}  // namespace quill::organize
