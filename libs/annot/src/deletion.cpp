#include "annot/deletion.hpp"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "annot/comment_lookup.hpp"
#include "annot/page_walk.hpp"

namespace quill::annot {

namespace {

constexpr std::int64_t locked_flag = 128;

// The page's replies and pop-ups by the annotation they belong to: an entry
// is listed under its /IRT and under its /Parent.
using Children = std::unordered_map<cos::ObjectId, std::vector<cos::ObjectId>, cos::ObjectIdHash>;

Children children_of(const cos::Document& document, const std::vector<cos::Object>& entries) {
  Children children;
  for (const cos::Object& entry : entries) {
    const auto ref = entry.as_reference();
    if (!ref) continue;
    const cos::ObjectPtr object = document.get_object(ref->number);
    const cos::Dictionary* dict = object->as_dictionary();
    if (dict == nullptr) continue;
    for (std::string_view key : {"IRT", "Parent"})
      if (const auto owner = dict->get_reference(key)) children[*owner].push_back(*ref);
  }
  return children;
}

// The comment and everything that hangs on it: its page's replies (to any
// depth) and the pop-ups of all of them, wherever those are listed.
std::unordered_set<cos::ObjectId, cos::ObjectIdHash> removal_set(const cos::Document& document,
                                                                 const std::vector<cos::Object>& entries,
                                                                 cos::ObjectId target) {
  const Children children = children_of(document, entries);
  std::unordered_set<cos::ObjectId, cos::ObjectIdHash> set{target};
  std::vector<cos::ObjectId> pending{target};
  const auto add = [&](cos::ObjectId id) {
    if (set.insert(id).second) pending.push_back(id);
  };
  while (!pending.empty()) {
    const cos::ObjectId id = pending.back();
    pending.pop_back();
    if (const auto found = children.find(id); found != children.end())
      for (const cos::ObjectId& child : found->second) add(child);
    const cos::ObjectPtr object = document.get_object(id.number);
    if (const cos::Dictionary* dict = object->as_dictionary())
      if (const auto popup = dict->get_reference("Popup")) add(*popup);
  }
  return set;
}

}  // namespace

std::expected<void, AnnotError> delete_comment(cos::Document& document, std::uint64_t page_index,
                                               std::uint64_t comment_index) {
  auto pages = page_ids(document);
  if (!pages) return std::unexpected(pages.error());
  if (page_index >= pages->size()) return std::unexpected(AnnotError::page_out_of_range(page_index));
  const cos::ObjectId page = (*pages)[page_index];
  const std::vector<cos::Object> entries = page_annotations(document, page.number);
  if (comment_index >= entries.size()) return std::unexpected(AnnotError::no_such_comment(page_index, comment_index));

  // A comment stored directly in the array can have no replies: nothing can
  // point at it.
  std::unordered_set<cos::ObjectId, cos::ObjectIdHash> set;
  if (const auto target = entries[comment_index].as_reference()) {
    if ((annotation_flags(document, target->number) & locked_flag) != 0)
      return std::unexpected(AnnotError::invalid("the comment is locked"));
    set = removal_set(document, entries, *target);
  }

  std::vector<cos::Object> kept;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i == comment_index) continue;
    const auto ref = entries[i].as_reference();
    if (ref && set.contains(*ref)) continue;
    kept.push_back(entries[i]);
  }
  return set_page_annotations(document, page, kept);
}

}  // namespace quill::annot
