#include "organize/headings.hpp"

#include <vector>

#include <cos/text_string.hpp>

#include "organize/page_tree.hpp"

namespace quill::organize {

OutlineResult<BookmarkPath> bookmarks_from_headings(cos::Document& document, std::string_view container_title,
                                                    std::span<const Heading> headings) {
  if (headings.empty()) return std::unexpected(OutlineError{OutlineError::NoTaggedHeadings{}});
  auto pages = page_tree_walk(document);
  if (!pages) return std::unexpected(OutlineError::organize(pages.error()));
  std::vector<cos::ObjectId> page_ids;
  page_ids.reserve(headings.size());
  for (const Heading& heading : headings) {
    if (heading.page >= pages->size())
      return std::unexpected(OutlineError::organize(Error::page_out_of_range(heading.page)));
    page_ids.push_back((*pages)[heading.page].id);
  }

  struct Frame {
    cos::ObjectId id;
    std::vector<cos::ObjectId> kids;
    std::uint8_t level = 0;
  };
  cos::Dictionary container;
  container.set("Title", cos::text_string_object(container_title));
  cos::ObjectId container_id{document.add_object(cos::Object(std::move(container))), 0};
  std::vector<Frame> stack = {Frame{container_id, {}, 0}};
  std::vector<Frame> finished;

  for (std::size_t i = 0; i < headings.size(); ++i) {
    const Heading& heading = headings[i];
    cos::Dictionary item;
    item.set("Title", cos::text_string_object(heading.text));
    item.set("Dest", xyz_destination(page_ids[i], std::nullopt, std::nullopt));
    if (heading.element) item.set("SE", cos::Object(*heading.element));
    cos::ObjectId id{document.add_object(cos::Object(std::move(item))), 0};
    while (stack.size() > 1 && stack.back().level >= heading.level) {
      finished.push_back(std::move(stack.back()));
      stack.pop_back();
    }
    stack.back().kids.push_back(id);
    stack.push_back(Frame{id, {}, heading.level});
  }
  for (auto& frame : stack) finished.push_back(std::move(frame));

  for (const Frame& frame : finished) {
    if (auto r = link_children(document, frame.id, frame.kids); !r) return std::unexpected(r.error());
    if (!frame.kids.empty() && frame.id != container_id)
      if (auto r = set_outline_entry(document, frame.id, "Count", cos::Object(1)); !r) return std::unexpected(r.error());
  }

  auto root = bookmark_container(document, {});
  if (!root) return std::unexpected(root.error());
  auto top = outline_children_of(document, *root);
  top.insert(top.begin(), container_id);
  if (auto r = link_children(document, *root, top); !r) return std::unexpected(r.error());
  if (auto r = set_outline_entry(document, container_id, "Count", cos::Object(1)); !r) return std::unexpected(r.error());
  if (auto r = recount_outline(document); !r) return std::unexpected(r.error());
  return BookmarkPath{0};
}

}  // namespace quill::organize
