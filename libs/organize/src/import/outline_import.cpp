#include "organize/outline_import.hpp"

#include <cmath>
#include <limits>

#include <cos/object_id_set.hpp>
#include <cos/text_string.hpp>

#include "organize/destination_remap.hpp"
#include "organize/limits.hpp"
#include "organize/object_edit.hpp"

namespace quill::organize {

namespace {

std::optional<cos::Object> resolved_entry(const cos::Document& document, const cos::Dictionary& dict,
                                          std::string_view key) {
  const cos::Object* value = dict.get(key);
  if (!value) return std::nullopt;
  return document.resolve(*value)->clone();
}

bool count_is_open(const cos::Object* count) {
  if (!count) return false;
  if (auto i = count->as_integer()) return *i > 0;
  if (count->is_real()) {
    double d = std::get<double>(count->value());
    if (std::isnan(d) || d != std::trunc(d)) return false;
    return d > 0;
  }
  return false;
}

}  // namespace

std::vector<OutlineItem> read_outline_for_import(const cos::Document& source, const IdMap& page_map) {
  auto root = source.root_reference();
  if (!root) return {};
  cos::ObjectPtr catalog = source.get_object(root->number);
  const cos::Dictionary* catalog_dict = dictionary_of(*catalog);
  const cos::Object* outlines_value = catalog_dict ? catalog_dict->get("Outlines") : nullptr;
  if (!outlines_value) return {};
  cos::ObjectPtr outlines = source.resolve(*outlines_value);
  const cos::Dictionary* outlines_dict = dictionary_of(*outlines);
  auto first = outlines_dict ? outlines_dict->get_reference("First") : std::nullopt;
  if (!first) return {};
  ImportContext context = ImportContext::create(source, page_map);
  std::uint64_t budget = limits::outline_import_items;
  return read_outline_items(context, first, 0, budget);
}

std::vector<OutlineItem> read_outline_items(ImportContext& context, std::optional<cos::ObjectId> first,
                                            std::uint8_t level, std::uint64_t& budget) {
  std::vector<OutlineItem> items;
  if (level >= limits::outline_import_levels) return items;
  const cos::Document& source = *context.source;
  cos::ObjectIdSet visited;
  for (std::optional<cos::ObjectId> at = first; at;) {
    if (visited.insert(*at) || budget == 0) break;
    --budget;
    cos::ObjectPtr object = source.get_object(at->number);
    const cos::Dictionary* dict = dictionary_of(*object);
    if (!dict) break;
    at = dict->get_reference("Next");

    OutlineItem item;
    item.title = resolved_entry(source, *dict, "Title");
    item.color = resolved_entry(source, *dict, "C");
    item.flags = resolved_entry(source, *dict, "F");
    if (const cos::Object* dest = dict->get("Dest")) {
      item.destination = remap_destination(context, *dest);
    } else if (const cos::Object* action_value = dict->get("A")) {
      cos::ObjectPtr action = source.resolve(*action_value);
      const cos::Dictionary* action_dict = dictionary_of(*action);
      const cos::Object* s = action_dict ? action_dict->get("S") : nullptr;
      const cos::Object* d = action_dict ? action_dict->get("D") : nullptr;
      if (s && s->is_name("GoTo") && d) item.destination = remap_destination(context, *d);
    }
    item.open = count_is_open(dict->get("Count"));
    if (auto child = dict->get_reference("First"))
      item.children = read_outline_items(context, child, static_cast<std::uint8_t>(level + 1), budget);
    items.push_back(std::move(item));
  }
  return items;
}

Result<WrittenLevel> write_outline_items(cos::Document& target, cos::ObjectId parent,
                                         std::span<const OutlineItem> items) {
  WrittenLevel level;
  for (const OutlineItem& item : items) {
    cos::ObjectId n{target.add_object(cos::Object()), 0};
    cos::Dictionary dict;
    if (item.title) dict.set("Title", item.title->clone());
    if (item.color) dict.set("C", item.color->clone());
    if (item.flags) dict.set("F", item.flags->clone());
    if (item.destination) dict.set("Dest", item.destination->clone());
    dict.set("Parent", cos::Object(parent));
    if (level.written) {
      dict.set("Prev", cos::Object(level.last));
      if (auto linked = set_object_entry(target, level.last, "Next", cos::Object(n)); !linked)
        return std::unexpected(linked.error());
    }
    auto children = write_outline_items(target, n, item.children);
    if (!children) return std::unexpected(children.error());
    if (children->written) {
      dict.set("First", cos::Object(children->first));
      dict.set("Last", cos::Object(children->last));
      auto count = static_cast<std::int64_t>(std::min<std::uint64_t>(children->count, std::numeric_limits<std::int64_t>::max()));
      dict.set("Count", cos::Object(item.open ? count : -count));
    }
    target.set_object(n.number, 0, cos::Object(std::move(dict)));
    if (!level.written) level.first = n;
    level.written = true;
    level.last = n;
    ++level.count;
  }
  return level;
}

Result<void> write_combined_outline(cos::Document& target, std::span<const CombinedOutlineEntry> entries) {
  if (entries.empty()) return {};
  cos::ObjectId root{target.add_object(cos::Object()), 0};
  std::vector<cos::ObjectId> tops;
  for (std::size_t i = 0; i < entries.size(); ++i) tops.push_back(cos::ObjectId{target.add_object(cos::Object()), 0});
  for (std::size_t i = 0; i < entries.size(); ++i) {
    cos::Dictionary dict;
    dict.set("Title", cos::text_string_object(entries[i].title));
    dict.set("Parent", cos::Object(root));
    dict.set("Dest", cos::Object(cos::Array{cos::Object(entries[i].first_page), cos::Object::new_name("Fit")}));
    if (i > 0) dict.set("Prev", cos::Object(tops[i - 1]));
    if (i + 1 < entries.size()) dict.set("Next", cos::Object(tops[i + 1]));
    auto written = write_outline_items(target, tops[i], entries[i].items);
    if (!written) return std::unexpected(written.error());
    if (written->written) {
      dict.set("First", cos::Object(written->first));
      dict.set("Last", cos::Object(written->last));
      dict.set("Count", cos::Object(-static_cast<std::int64_t>(written->count)));
    }
    target.set_object(tops[i].number, 0, cos::Object(std::move(dict)));
  }
  cos::Dictionary outline;
  outline.set("Type", cos::Object::new_name("Outlines"));
  outline.set("First", cos::Object(tops.front()));
  outline.set("Last", cos::Object(tops.back()));
  outline.set("Count", cos::Object(static_cast<std::int64_t>(entries.size())));
  target.set_object(root.number, 0, cos::Object(std::move(outline)));

  auto catalog = target.root_reference();
  if (!catalog) return std::unexpected(Error::no_page_tree());
  cos::Object object = target.get_object(catalog->number)->clone();
  cos::Dictionary* dict = dictionary_of(object);
  if (!dict) return std::unexpected(Error::not_a_dictionary(*catalog));
  dict->set("Outlines", cos::Object(root));
  dict->set("PageMode", cos::Object::new_name("UseOutlines"));
  target.set_object(catalog->number, catalog->generation, std::move(object));
  return {};
}

}  // namespace quill::organize
