#include "organize/object_copy.hpp"

#include <fmt/format.h>

#include "organize/limits.hpp"
#include "organize/object_edit.hpp"
#include "organize/page_tree.hpp"

namespace quill::organize {

namespace {

// Holds one nesting level for the duration of a step.
class DepthGuard {
 public:
  explicit DepthGuard(std::uint32_t& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() {
    if (depth_ > 0) --depth_;
  }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  std::uint32_t& depth_;
};

Error nesting_error() {
  return Error::failed(fmt::format("the pages refer to objects nested more than {} levels deep", limits::copy_depth));
}

bool first_type_is(const cos::Dictionary& dict, std::string_view name) {
  const cos::Object* type = dict.get("Type");
  return type && type->is_name(name);
}

}  // namespace

ImportContext ImportContext::create(const cos::Document& source, IdMap page_map) {
  ImportContext context;
  context.source = &source;
  context.page_map = std::move(page_map);
  context.index = std::make_shared<SourceIndex>();
  if (auto walk = PageTreeWalk::start(source)) {
    while (auto page = walk->next()) context.index->pages.insert(page->id);
  }
  return context;
}

ImportContext ImportContext::for_repeated_page(const ImportContext& main) {
  ImportContext context;
  context.source = main.source;
  context.page_map = main.page_map;
  context.index = main.index;
  return context;
}

ImportContext ImportContext::working(const ImportContext& main) {
  ImportContext context;
  context.source = main.source;
  context.object_map = main.object_map;
  context.index = main.index;
  return context;
}

bool is_annotation_dictionary(const cos::Dictionary& dict) {
  if (const cos::Object* type = dict.get("Type")) return type->is_name("Annot");
  return dict.contains_key("Subtype") && dict.contains_key("Rect");
}

bool is_form_field_dictionary(const cos::Dictionary& dict) {
  return dict.contains_key("FT") || (dict.contains_key("T") && dict.contains_key("Kids"));
}

Result<cos::Object> copy_object(ImportContext& context, cos::Document& target, const cos::Object& value,
                                CopyInfo info) {
  switch (value.kind()) {
    case cos::Object::Kind::Array:
    case cos::Object::Kind::Dictionary:
    case cos::Object::Kind::Stream:
    case cos::Object::Kind::Reference:
      break;
    default:
      return value.clone();
  }
  if (context.depth >= limits::copy_depth) return std::unexpected(nesting_error());
  DepthGuard guard(context.depth);

  if (const cos::Array* array = value.as_array()) {
    cos::Array out;
    out.reserve(array->size());
    for (const cos::Object& element : *array) {
      auto copied = copy_object(context, target, element);
      if (!copied) return std::unexpected(copied.error());
      out.push_back(std::move(*copied));
    }
    return cos::Object(std::move(out));
  }
  if (const cos::Dictionary* dict = value.as_dictionary()) {
    auto copied = copy_dictionary(context, target, *dict, info);
    if (!copied) return std::unexpected(copied.error());
    return cos::Object(std::move(*copied));
  }
  if (const cos::Stream* stream = value.as_stream()) {
    auto copied = copy_dictionary(context, target, stream->dict);
    if (!copied) return std::unexpected(copied.error());
    return cos::Object(cos::Stream(std::move(*copied), stream->data));
  }
  cos::ObjectId id = *value.as_reference();
  // A page of the source stands for its imported copy; one that is not
  // imported is never copied, or a stray reference would carry the page,
  // its parent and through it every page of the source.
  if (auto page = context.page_map.find(id); page != context.page_map.end()) return cos::Object(page->second);
  if (context.index->pages.contains(id)) {
    if (context.index->shares_target) return value.clone();
    return cos::Object();
  }
  auto imported = import_reference(context, target, id.number, id.generation);
  if (!imported) return std::unexpected(imported.error());
  return cos::Object(*imported);
}

Result<cos::Dictionary> copy_dictionary(ImportContext& context, cos::Document& target, const cos::Dictionary& dict,
                                        CopyInfo info) {
  const bool annotation = is_annotation_dictionary(dict);
  const bool field = is_form_field_dictionary(dict);
  const bool page = first_type_is(dict, "Page");
  cos::Dictionary out;
  for (const cos::DictEntry& entry : dict.entries()) {
    if (annotation && (entry.key == "P" || entry.key == "StructParent")) continue;
    if (annotation && (entry.key == "A" || entry.key == "Dest")) {
      out.set(entry.key, entry.value.clone());
      continue;
    }
    if (page && entry.key == "Parent") continue;
    auto copied = copy_object(context, target, entry.value);
    if (!copied) return std::unexpected(copied.error());
    out.set(entry.key, std::move(*copied));
  }
  if (info.indirect) {
    if (annotation) context.annotations.push_back(info.id);
    if (field && !dict.contains_key("Parent")) context.root_fields.push_back(info.id);
  }
  return out;
}

Result<cos::ObjectId> import_reference(ImportContext& context, cos::Document& target, std::uint32_t number,
                                       std::uint16_t generation) {
  cos::ObjectId source_id{number, generation};
  if (auto found = context.object_map.find(source_id); found != context.object_map.end()) return found->second;
  cos::ObjectId reserved{target.add_object(cos::Object()), 0};
  context.object_map.emplace(source_id, reserved);

  cos::ObjectPtr object = context.source->get_object(number);
  if (const cos::Dictionary* dict = dictionary_of(*object); dict && first_type_is(*dict, "OCG"))
    context.optional_content.emplace_back(source_id, reserved);
  auto copied = copy_object(context, target, *object, CopyInfo{true, reserved});
  if (!copied) return std::unexpected(copied.error());
  target.set_object(reserved.number, reserved.generation, std::move(*copied));
  return reserved;
}

}  // namespace quill::organize
