#include "render/outline.hpp"

#include <unordered_set>

#include "render/destinations.hpp"
#include "render/inspection_values.hpp"
#include "render/limits.hpp"

namespace quill::render {
namespace {

// The bookmark's page in this document, or the other file it goes into.
void read_target(const InspectContext& context, const cos::Dictionary& bookmark, OutlineNode& node) {
  if (const cos::Object* dest = bookmark.get("Dest")) {
    if (auto found = resolve_destination(context, *dest, 0)) {
      node.destination = std::move(found);
      return;
    }
  }
  const cos::Dictionary* action = entry_dictionary(context.source, bookmark, "A");
  if (action == nullptr) return;
  const auto type = name_value(context.source, *action, "S");
  // Only a GoTo action's /D names a page of this document; a GoToR or Launch
  // /D names one of the other file.
  if (!type || *type == "GoTo") {
    if (const cos::Object* d = action->get("D")) node.destination = resolve_destination(context, *d, 0);
    return;
  }
  if (*type == "GoToR" || *type == "Launch") node.remote = parse_remote_go_to(context, *action);
}

struct Record {
  std::size_t depth;
  OutlineNode node;
};

// The tree from records in document order (a bookmark, its descendants,
// then its next sibling).
std::vector<OutlineNode> build_tree(std::vector<Record> records) {
  std::vector<OutlineNode> roots;
  std::vector<Record> pending;
  auto settle_top = [&] {
    Record top = std::move(pending.back());
    pending.pop_back();
    if (pending.empty()) {
      roots.push_back(std::move(top.node));
    } else {
      pending.back().node.children.push_back(std::move(top.node));
    }
  };
  for (Record& record : records) {
    while (!pending.empty() && pending.back().depth >= record.depth) settle_top();
    pending.push_back(std::move(record));
  }
  while (!pending.empty()) settle_top();
  return roots;
}

}  // namespace

void collect_outline(const InspectContext& context, const cos::Dictionary& catalog, DocumentInspection& report) {
  const ObjectSource& source = context.source;
  const cos::Dictionary* outlines = entry_dictionary(source, catalog, "Outlines");
  if (outlines == nullptr) return;
  const cos::Object* first = outlines->get("First");
  if (first == nullptr) return;

  // One slot per level: the next bookmark to read there.
  std::vector<const cos::Object*> slots{first};
  std::unordered_set<cos::ObjectId, cos::ObjectIdHash> visited;
  std::vector<Record> records;
  while (!slots.empty()) {
    const cos::Object* value = slots.back();
    slots.back() = nullptr;
    if (value == nullptr) {
      slots.pop_back();
      continue;
    }
    if (auto id = value->as_reference()) {
      if (!visited.insert(*id).second) continue;  // the level ends at a repeated bookmark
    }
    const cos::Dictionary* bookmark = resolve_or_self(source, *value).as_dictionary();
    if (bookmark == nullptr) continue;
    if (records.size() >= max_outline_items) {
      report.outline_truncated = true;
      break;
    }
    slots.back() = bookmark->get("Next");
    OutlineNode node;
    read_target(context, *bookmark, node);
    const std::size_t depth = slots.size() - 1;
    if (const cos::Object* child = bookmark->get("First")) {
      if (slots.size() >= max_outline_levels) {
        report.outline_truncated = true;
      } else {
        slots.push_back(child);
      }
    }
    const cos::Object* count = bookmark->get("Count");
    node.open = count != nullptr && count->as_integer().value_or(0) >= 1;
    node.title = text_value(source, *bookmark, "Title").value_or(std::string());
    records.push_back(Record{depth, std::move(node)});
  }
  report.outline = build_tree(std::move(records));
}

}  // namespace quill::render
