#include "organize/import_pages.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include <cos/object_id_set.hpp>

#include "organize/destination_remap.hpp"
#include "organize/limits.hpp"
#include "organize/object_edit.hpp"
#include "organize/optional_content.hpp"

namespace quill::organize {

namespace {

struct ImportEntry {
  cos::ObjectId source;
  cos::ObjectId target;
  cos::Dictionary inherited;
};

bool dropped_page_key(std::string_view key) {
  return key == "B" || key == "Thumb" || key == "Parent" || key == "PieceInfo" || key == "StructParents";
}

// The page's own Resources completed from its ancestors; set only when an
// ancestor added something.
std::optional<cos::Dictionary> merged_resources(const cos::Document& source, const cos::Dictionary& page) {
  std::optional<cos::Dictionary> base;
  if (const cos::Object* own = page.get("Resources")) base = source.get_dictionary(*own);
  bool changed = false;
  cos::ObjectIdSet visited;
  const cos::Object* parent = page.get("Parent");
  cos::ObjectPtr holder;  // keeps `parent` alive
  while (parent && parent->is_reference()) {
    cos::ObjectId id = *parent->as_reference();
    if (visited.insert(id) || visited.size() > limits::resource_ancestors) break;
    cos::ObjectPtr ancestor = source.get_object(id.number);
    const cos::Dictionary* dict = dictionary_of(*ancestor);
    if (!dict) break;
    holder = ancestor;
    parent = dict->get("Parent");
    const cos::Object* resources_value = dict->get("Resources");
    std::optional<cos::Dictionary> resources =
        resources_value ? source.get_dictionary(*resources_value) : std::nullopt;
    if (!resources) continue;
    if (!base) {
      base = std::move(resources);
      continue;
    }
    for (const cos::DictEntry& entry : resources->entries()) {
      const cos::Object* mine = base->get(entry.key);
      if (!mine) {
        base->set(entry.key, entry.value.clone());
        changed = true;
        continue;
      }
      auto mine_dict = source.get_dictionary(*mine);
      auto theirs_dict = source.get_dictionary(entry.value);
      if (!mine_dict || !theirs_dict) continue;
      bool extended = false;
      for (const cos::DictEntry& sub : theirs_dict->entries()) {
        if (mine_dict->contains_key(sub.key)) continue;
        mine_dict->set(sub.key, sub.value.clone());
        extended = true;
      }
      if (extended) {
        base->set(entry.key, cos::Object(std::move(*mine_dict)));
        changed = true;
      }
    }
  }
  if (!changed) return std::nullopt;
  return base;
}

// Appends a reference to the widget to the imported field's /Kids.
Result<void> add_kid_to_field(cos::Document& target, cos::ObjectId field, cos::ObjectId widget) {
  cos::Object object = target.get_object(field.number)->clone();
  cos::Dictionary* dict = dictionary_of(object);
  if (dict) {
    if (auto kids_id = dict->get_reference("Kids")) {
      cos::Object kids = target.get_object(kids_id->number)->clone();
      if (cos::Array* array = kids.as_array_mut()) {
        array->push_back(cos::Object(widget));
        target.set_object(kids_id->number, kids_id->generation, std::move(kids));
        return {};
      }
    }
  }
  if (!dict) return std::unexpected(Error::not_a_dictionary(field));
  cos::Object* kids = dict->get_mut("Kids");
  if (kids && kids->is_array()) {
    kids->as_array_mut()->push_back(cos::Object(widget));
  } else {
    dict->set("Kids", cos::Object(cos::Array{cos::Object(widget)}));
  }
  target.set_object(field.number, field.generation, std::move(object));
  return {};
}

struct PageImport {
  cos::Document& target;
  const cos::Document& source;
  ImportContext& main;
  AnnotationOwners& owners;

  Result<cos::Array> annotations(const cos::Object& annots_value, ImportContext* repeat, cos::ObjectId page) {
    cos::Array out;
    cos::ObjectPtr annots = source.resolve(annots_value);
    const cos::Array* elements = annots->as_array();
    if (!elements) return out;
    for (const cos::Object& element : *elements) {
      cos::ObjectPtr resolved = source.resolve(element);
      const cos::Dictionary* dict = dictionary_of(*resolved);
      const bool widget = dict && dict->get("Subtype") && dict->get("Subtype")->is_name("Widget");
      if (repeat && !main.object_map.empty() && widget) {
        auto parent = dict->get_reference("Parent");
        auto field = parent ? main.object_map.find(*parent) : main.object_map.end();
        if (field != main.object_map.end()) {
          cos::ObjectId n{target.add_object(cos::Object()), 0};
          auto copied = copy_dictionary(main, target, *dict, CopyInfo{true, n});
          if (!copied) return std::unexpected(copied.error());
          target.set_object(n.number, 0, cos::Object(std::move(*copied)));
          if (auto added = add_kid_to_field(target, field->second, n); !added) return std::unexpected(added.error());
          owners[n] = page;
          out.push_back(cos::Object(n));
          continue;
        }
      }
      ImportContext& context = (repeat && !(widget && !dict->contains_key("Parent"))) ? *repeat : main;
      cos::ObjectId id;
      if (auto ref = element.as_reference()) {
        auto imported = import_reference(context, target, ref->number, ref->generation);
        if (!imported) return std::unexpected(imported.error());
        id = *imported;
      } else if (const cos::Dictionary* direct = element.as_dictionary()) {
        id = cos::ObjectId{target.add_object(cos::Object()), 0};
        auto copied = copy_dictionary(context, target, *direct, CopyInfo{true, id});
        if (!copied) return std::unexpected(copied.error());
        target.set_object(id.number, 0, cos::Object(std::move(*copied)));
      } else {
        continue;
      }
      owners[id] = page;
      out.push_back(cos::Object(id));
    }
    return out;
  }

  Result<void> page(const ImportEntry& entry, cos::ObjectId page_id, ImportContext* repeat,
                    cos::ObjectId pages_root) {
    cos::ObjectPtr object = source.get_object(entry.source.number);
    const cos::Dictionary* own_ptr = dictionary_of(*object);
    cos::Dictionary own = own_ptr ? *own_ptr : cos::Dictionary();

    std::optional<cos::Dictionary> merged = merged_resources(source, own);
    cos::Dictionary out;
    for (const cos::DictEntry& e : own.entries()) {
      if (dropped_page_key(e.key) || (merged && e.key == "Resources")) continue;
      if (e.key == "Annots") {
        auto annots = annotations(e.value, repeat, page_id);
        if (!annots) return std::unexpected(annots.error());
        out.set(e.key, cos::Object(std::move(*annots)));
        continue;
      }
      auto copied = copy_object(main, target, e.value);
      if (!copied) return std::unexpected(copied.error());
      out.set(e.key, std::move(*copied));
    }
    if (merged) {
      auto copied = copy_object(main, target, cos::Object(std::move(*merged)));
      if (!copied) return std::unexpected(copied.error());
      out.set("Resources", std::move(*copied));
    }
    for (std::string_view key : {"Resources", "MediaBox", "CropBox", "Rotate"}) {
      if (out.contains_key(key)) continue;
      const cos::Object* value = entry.inherited.get(key);
      if (!value) continue;
      auto copied = copy_object(main, target, *value);
      if (!copied) return std::unexpected(copied.error());
      out.set(key, std::move(*copied));
    }
    out.set("Type", cos::Object::new_name("Page"));
    out.set("Parent", cos::Object(pages_root));
    target.set_object(page_id.number, page_id.generation, cos::Object(std::move(out)));
    return {};
  }
};

}  // namespace

std::vector<PageEntry> page_entries_for(std::span<const cos::ObjectId> ids) {
  std::vector<PageEntry> entries;
  entries.reserve(ids.size());
  for (cos::ObjectId id : ids) entries.push_back(PageEntry{id, {}});
  return entries;
}

Result<ImportedPages> import_pages(cos::Document& target, const cos::Document& source,
                                   std::span<const std::uint64_t> pages, std::uint64_t at, bool keep_field_names) {
  auto source_pages = page_tree_walk(source);
  if (!source_pages) return std::unexpected(source_pages.error());
  for (std::uint64_t index : pages)
    if (index >= source_pages->size()) return std::unexpected(Error::page_out_of_range(index));
  auto target_pages = page_tree_walk(target);
  if (!target_pages) return std::unexpected(target_pages.error());
  auto root = pages_root(target);
  if (!root) return std::unexpected(root.error());

  ImportContext main = ImportContext::create(source, {});
  // A copy of the target shares its identity token: its page references and
  // destination names are valid in the target as they stand.
  main.index->shares_target = source.identity && source.identity == target.identity;

  std::vector<ImportEntry> entries;
  entries.reserve(pages.size());
  for (std::uint64_t index : pages) {
    const PageEntry& page = (*source_pages)[index];
    auto known = main.page_map.find(page.id);
    cos::ObjectId id = known != main.page_map.end() ? known->second : cos::ObjectId{target.add_object(cos::Object()), 0};
    main.page_map[page.id] = id;
    entries.push_back(ImportEntry{page.id, id, page.inherited});
  }

  AnnotationOwners owners;
  PageImport importer{target, source, main, owners};
  IdMap imported;
  std::vector<cos::ObjectId> new_pages;
  for (const ImportEntry& entry : entries) {
    const bool repeat = imported.contains(entry.source);
    cos::ObjectId page_id = repeat ? cos::ObjectId{target.add_object(cos::Object()), 0} : entry.target;
    std::optional<ImportContext> repeat_context;
    if (repeat) repeat_context = ImportContext::for_repeated_page(main);
    auto done = importer.page(entry, page_id, repeat_context ? &*repeat_context : nullptr, *root);
    if (!done) return std::unexpected(done.error());
    if (repeat_context) {
      main.annotations.insert(main.annotations.end(), repeat_context->annotations.begin(),
                              repeat_context->annotations.end());
      main.root_fields.insert(main.root_fields.end(), repeat_context->root_fields.begin(),
                              repeat_context->root_fields.end());
      main.optional_content.insert(main.optional_content.end(), repeat_context->optional_content.begin(),
                                   repeat_context->optional_content.end());
    }
    imported.emplace(entry.source, page_id);
    new_pages.push_back(page_id);
  }

  if (auto fixed = fix_imported_annotations(main, target, owners); !fixed) return std::unexpected(fixed.error());

  ImportedPages result;
  if (!keep_field_names) {
    auto renames = rename_imported_fields(target, main.root_fields);
    if (!renames) return std::unexpected(renames.error());
    result.field_renames = std::move(*renames);
  }
  if (auto added = add_root_fields(target, main.root_fields); !added) return std::unexpected(added.error());
  if (auto registered = register_optional_content(target, source, main.optional_content); !registered)
    return std::unexpected(registered.error());

  std::vector<PageEntry> list = std::move(*target_pages);
  std::vector<PageEntry> added = page_entries_for(new_pages);
  std::uint64_t position = std::min<std::uint64_t>(at, list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), added.begin(), added.end());
  if (auto rebuilt = rebuild_page_tree(target, list); !rebuilt) return std::unexpected(rebuilt.error());

  result.new_pages = std::move(new_pages);
  result.page_map = std::move(main.page_map);
  result.object_map = std::move(main.object_map);
  return result;
}

Result<void> fix_imported_annotations(ImportContext& context, cos::Document& target, const AnnotationOwners& owners) {
  const cos::Document& source = *context.source;
  for (cos::ObjectId id : context.annotations) {
    cos::Object annotation = target.get_object(id.number)->clone();
    cos::Dictionary* dict = dictionary_of(annotation);
    if (!dict) continue;
    if (auto owner = owners.find(id); owner != owners.end()) dict->set("P", cos::Object(owner->second));
    if (const cos::Object* dest = dict->get("Dest")) {
      if (auto remapped = remap_destination(context, *dest))
        dict->set("Dest", std::move(*remapped));
      else
        dict->remove("Dest");
    }
    if (const cos::Object* action_value = dict->get("A")) {
      cos::ObjectPtr action = source.resolve(*action_value);
      const cos::Dictionary* action_dict = dictionary_of(*action);
      if (!action_dict) {
        // Its references would name source objects; it leads nowhere anyway.
        dict->remove("A");
      } else if (const cos::Object* s = action_dict->get("S"); s && s->is_name("GoTo")) {
        const cos::Object* d = action_dict->get("D");
        std::optional<cos::Object> remapped = d ? remap_destination(context, *d) : std::nullopt;
        if (remapped) {
          cos::Dictionary go_to;
          go_to.set("S", cos::Object::new_name("GoTo"));
          go_to.set("D", std::move(*remapped));
          dict->set("A", cos::Object(std::move(go_to)));
        } else {
          dict->remove("A");
        }
      } else {
        ImportContext working = ImportContext::working(context);
        auto copied = copy_dictionary(working, target, *action_dict);
        if (!copied) return std::unexpected(copied.error());
        dict->set("A", cos::Object(std::move(*copied)));
      }
    }
    target.set_object(id.number, id.generation, std::move(annotation));
  }
  return {};
}

Result<void> add_root_fields(cos::Document& target, std::span<const cos::ObjectId> fields) {
  if (fields.empty()) return {};
  auto root = target.root_reference();
  if (!root) return std::unexpected(Error::no_page_tree());
  cos::ObjectPtr catalog = target.get_object(root->number);
  const cos::Dictionary* catalog_dict = dictionary_of(*catalog);
  if (!catalog_dict) return std::unexpected(Error::no_page_tree());

  cos::Dictionary form;
  std::optional<cos::ObjectId> form_id;
  if (const cos::Object* value = catalog_dict->get("AcroForm")) {
    if (auto id = value->as_reference()) {
      cos::ObjectPtr loaded = target.get_object(id->number);
      if (const cos::Dictionary* dict = dictionary_of(*loaded)) {
        form = *dict;
        form_id = *id;
      }
    } else if (const cos::Dictionary* dict = value->as_dictionary()) {
      form = *dict;
    }
  }
  cos::Array list;
  if (const cos::Object* value = form.get("Fields")) {
    cos::ObjectPtr resolved = target.resolve(*value);
    if (const cos::Array* array = resolved->as_array()) list = *array;
  }
  for (cos::ObjectId field : fields) {
    cos::Object reference(cos::ObjectId{field.number, 0});
    if (std::none_of(list.begin(), list.end(), [&](const cos::Object& o) { return o.eq(reference); }))
      list.push_back(std::move(reference));
  }
  form.set("Fields", cos::Object(std::move(list)));
  if (form_id) {
    cos::Object stored = target.get_object(form_id->number)->clone();
    if (cos::Stream* stream = stored.as_stream_mut())
      stream->dict = std::move(form);
    else
      stored = cos::Object(std::move(form));
    target.set_object(form_id->number, form_id->generation, std::move(stored));
    return {};
  }
  cos::ObjectId added{target.add_dictionary(std::move(form)), 0};
  return set_object_entry(target, *root, "AcroForm", cos::Object(added));
}

}  // namespace quill::organize
