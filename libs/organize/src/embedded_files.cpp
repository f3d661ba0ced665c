#include "organize/embedded_files.hpp"

#include <algorithm>
#include <unordered_set>

#include <cos/object_id_set.hpp>
#include <cos/text_string.hpp>
#include <fmt/format.h>

#include "organize/object_copy.hpp"
#include "organize/object_edit.hpp"

namespace quill::organize {
namespace {

struct TreeReader {
  const cos::Document& document;
  std::vector<EmbeddedFileEntry>& out;
  cos::ObjectIdSet visited;
  std::uint64_t budget = NAME_TREE_READ_BUDGET;

  void read(const cos::Object& node, std::uint8_t level) {
    if (level >= EMBEDDED_NAME_TREE_LEVELS || budget == 0) return;
    --budget;
    // A node listed twice (or listing itself) is read once.
    if (auto id = node.as_reference(); id && visited.insert(*id)) return;
    cos::ObjectPtr resolved = document.resolve(node);
    const cos::Dictionary* dict = resolved ? dictionary_of(*resolved) : nullptr;
    if (!dict) return;
    if (const cos::Object* names = dict->get("Names")) {
      cos::ObjectPtr array = document.resolve(*names);
      if (array && array->is_array()) {
        const cos::Array& items = *array->as_array();
        for (std::size_t i = 0; i + 1 < items.size() && budget > 0; i += 2) {
          cos::ObjectPtr key = document.resolve(items[i]);
          if (!key || !key->is_string()) continue;
          --budget;
          out.push_back({key->as_string()->bytes, items[i + 1].clone()});
        }
      }
    }
    if (const cos::Object* kids = dict->get("Kids")) {
      cos::ObjectPtr array = document.resolve(*kids);
      if (array && array->is_array())
        for (const cos::Object& kid : *array->as_array()) read(kid, level + 1);
    }
  }
};

}  // namespace

void name_tree_entries(const cos::Document& document, const cos::Object& node, std::uint8_t level,
                       std::vector<EmbeddedFileEntry>& out) {
  TreeReader reader{document, out, {}};
  reader.read(node, level);
}

Result<void> collect_embedded_files(cos::Document& target, const cos::Document& source,
                                    std::vector<EmbeddedFileEntry>& out) {
  auto root = source.trailer.get_reference("Root");
  if (!root) return {};
  cos::ObjectPtr catalog = source.get_object(root->number);
  const cos::Dictionary* catalog_dict = catalog ? dictionary_of(*catalog) : nullptr;
  if (!catalog_dict) return {};
  const cos::Object* names = catalog_dict->get("Names");
  if (!names) return {};
  cos::ObjectPtr names_object = source.resolve(*names);
  const cos::Dictionary* names_dict = names_object ? dictionary_of(*names_object) : nullptr;
  if (!names_dict) return {};
  const cos::Object* tree = names_dict->get("EmbeddedFiles");
  if (!tree) return {};

  std::vector<EmbeddedFileEntry> entries;
  name_tree_entries(source, *tree, 0, entries);
  ImportContext context = ImportContext::create(source, {});
  for (EmbeddedFileEntry& entry : entries) {
    auto copied = copy_object(context, target, entry.value);
    if (!copied) return std::unexpected(copied.error());
    out.push_back({std::move(entry.name), std::move(*copied)});
  }
  return {};
}

void make_names_unique(std::vector<EmbeddedFileEntry>& entries) {
  std::unordered_set<cos::Bytes> taken;
  for (EmbeddedFileEntry& entry : entries) {
    if (taken.insert(entry.name).second) continue;
    // The suffix goes onto the decoded text, so a UTF-16 key stays readable.
    const std::string text = cos::decode_text_string(entry.name);
    for (std::uint64_t n = 2;; ++n) {
      cos::Bytes candidate = cos::encode_text_string(fmt::format("{} ({})", text, n));
      if (taken.insert(candidate).second) {
        entry.name = std::move(candidate);
        break;
      }
    }
  }
}

Result<void> write_embedded_files(cos::Document& target, std::vector<EmbeddedFileEntry> entries) {
  if (entries.empty()) return {};
  make_names_unique(entries);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const EmbeddedFileEntry& a, const EmbeddedFileEntry& b) { return a.name < b.name; });
  cos::Array names;
  names.reserve(entries.size() * 2);
  for (EmbeddedFileEntry& entry : entries) {
    names.push_back(cos::Object::new_string(entry.name));
    names.push_back(std::move(entry.value));
  }
  auto root = target.trailer.get_reference("Root");
  if (!root) return std::unexpected(Error::no_page_tree());
  cos::ObjectPtr catalog = target.get_object(root->number);
  if (!catalog || !dictionary_of(*catalog)) return std::unexpected(Error::not_a_dictionary(*root));

  cos::Dictionary leaf;
  leaf.set("Names", cos::Object(std::move(names)));
  const cos::Object leaf_ref = cos::Object::reference(target.add_dictionary(std::move(leaf)), 0);

  cos::Object new_catalog = catalog->clone();
  cos::Dictionary* catalog_dict = dictionary_of(new_catalog);
  const cos::Object* names_entry = catalog_dict->get("Names");
  if (names_entry && names_entry->is_dictionary()) {
    catalog_dict->get_mut("Names")->as_dictionary_mut()->set("EmbeddedFiles", leaf_ref);
  } else if (auto id = names_entry ? names_entry->as_reference() : std::nullopt;
             id && target.get_object(id->number) && dictionary_of(*target.get_object(id->number))) {
    if (auto set = set_object_entry(target, *id, "EmbeddedFiles", leaf_ref); !set) return set;
  } else {
    cos::Dictionary fresh;
    fresh.set("EmbeddedFiles", leaf_ref);
    catalog_dict->set("Names", cos::Object(std::move(fresh)));
  }
  target.set_object(root->number, root->generation, std::move(new_catalog));
  return {};
}

}  // namespace quill::organize
