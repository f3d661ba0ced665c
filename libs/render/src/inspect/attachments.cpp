#include "render/attachments.hpp"

#include "render/inspection_values.hpp"
#include "render/limits.hpp"

namespace quill::render {

std::vector<std::pair<std::string, const cos::Object*>> collect_name_tree(
    const InspectContext& context, const cos::Dictionary& node, std::unordered_set<const cos::Dictionary*>& visited,
    std::uint32_t depth) {
  std::vector<std::pair<std::string, const cos::Object*>> out;
  if (depth > max_name_tree_depth || !visited.insert(&node).second) return out;
  const ObjectSource& source = context.source;
  if (const cos::Object* names = node.get("Names")) {
    if (const cos::Array* array = resolve_or_self(source, *names).as_array()) {
      for (std::size_t i = 0; i + 1 < array->size(); i += 2) {
        const cos::String* key = resolve_or_self(source, (*array)[i]).as_string();
        out.emplace_back(key != nullptr ? decode_text_bytes(key->bytes) : std::string(), &(*array)[i + 1]);
      }
    }
  }
  if (const cos::Object* kids = node.get("Kids")) {
    if (const cos::Array* array = resolve_or_self(source, *kids).as_array()) {
      for (const cos::Object& kid : *array) {
        const cos::Dictionary* dict = resolve_dictionary(source, kid);
        if (dict == nullptr) continue;
        auto below = collect_name_tree(context, *dict, visited, depth + 1);
        out.insert(out.end(), std::make_move_iterator(below.begin()), std::make_move_iterator(below.end()));
      }
    }
  }
  return out;
}

const cos::Object* embedded_stream_entry(const cos::Dictionary& ef) {
  if (const cos::Object* uf = ef.get("UF")) return uf;
  return ef.get("F");
}

AttachmentInfo attachment_entry(const InspectContext& context, std::string default_name,
                                const cos::Object& file_specification, AttachmentLocator locator) {
  const ObjectSource& source = context.source;
  AttachmentInfo info;
  info.locator = std::move(locator);
  const cos::Dictionary* spec = resolve_dictionary(source, file_specification);
  if (spec == nullptr) {
    info.name = std::move(default_name);
    return info;
  }
  if (const cos::Dictionary* ef = entry_dictionary(source, *spec, "EF")) {
    if (const cos::Object* entry = embedded_stream_entry(*ef)) {
      if (const cos::Stream* stream = resolve_or_self(source, *entry).as_stream()) {
        std::optional<std::int64_t> size;
        if (const cos::Dictionary* params = entry_dictionary(source, stream->dict, "Params")) {
          if (const cos::Object* given = params->get("Size")) size = given->as_integer();
        }
        info.size = size ? *size : static_cast<std::int64_t>(stream->data.size());
      }
    }
  }
  auto name = text_value(source, *spec, "UF");
  if (!name) name = text_value(source, *spec, "F");
  info.name = name ? std::move(*name) : std::move(default_name);
  info.description = text_value(source, *spec, "Desc");
  return info;
}

void collect_embedded_files(const InspectContext& context, const cos::Dictionary& catalog,
                            DocumentInspection& report) {
  const ObjectSource& source = context.source;
  const cos::Dictionary* names = entry_dictionary(source, catalog, "Names");
  if (names == nullptr) return;
  const cos::Dictionary* files = entry_dictionary(source, *names, "EmbeddedFiles");
  if (files == nullptr) return;
  std::unordered_set<const cos::Dictionary*> visited;
  for (auto& [key, value] : collect_name_tree(context, *files, visited, 0)) {
    AttachmentLocator locator{AttachmentLocator::Named{key}};
    report.attachments.push_back(attachment_entry(context, key, *value, std::move(locator)));
  }
}

}  // namespace quill::render
