#include <algorithm>
#include <limits>
#include <tuple>

#include "organize/object_edit.hpp"
#include "organize/page_tree.hpp"

namespace quill::organize {

namespace {

constexpr std::uint64_t not_in_file = std::numeric_limits<std::uint64_t>::max();

struct FoundPage {
  std::uint64_t offset = not_in_file;
  std::uint64_t index_in_stream = 0;
  cos::ObjectId id;
};

// Where the object is stored: its offset, or its object stream's offset and
// its index there; objects only in memory sort last.
std::pair<std::uint64_t, std::uint64_t> storage_key(const cos::Document& document, std::uint32_t number) {
  auto entry = document.xref_entry(number);
  if (!entry) return {not_in_file, 0};
  if (auto* in_file = entry->as_in_file()) return {in_file->offset, 0};
  if (auto* compressed = entry->as_compressed()) {
    auto stream_entry = document.xref_entry(compressed->stream);
    auto* stream_in_file = stream_entry ? stream_entry->as_in_file() : nullptr;
    return {stream_in_file ? stream_in_file->offset : not_in_file, compressed->index};
  }
  return {not_in_file, 0};
}

}  // namespace

Result<std::uint64_t> recover_page_tree(cos::Document& document) {
  if (auto pages = page_tree_walk(document); pages && !pages->empty()) return 0;

  const cos::Object* root = document.trailer.get("Root");
  if (!root || !root->is_reference()) return std::unexpected(Error::no_page_tree());
  cos::ObjectId catalog_id = *root->as_reference();

  std::vector<FoundPage> found;
  for (std::uint32_t number : document.object_numbers()) {
    cos::ObjectPtr object = document.get_object_cached(number);
    const cos::Dictionary* dict = dictionary_of(*object);
    if (!dict || dict->get_name("Type") != std::optional<std::string_view>("Page")) continue;
    auto [offset, index] = storage_key(document, number);
    found.push_back(FoundPage{offset, index, {number, document.generation_of(number)}});
  }
  if (found.empty()) return 0;
  std::sort(found.begin(), found.end(), [](const FoundPage& a, const FoundPage& b) {
    return std::tie(a.offset, a.index_in_stream, a.id.number, a.id.generation) <
           std::tie(b.offset, b.index_in_stream, b.id.number, b.id.generation);
  });

  std::uint32_t new_root = document.add_dictionary(cos::Dictionary());
  cos::Object catalog = document.get_object(catalog_id.number)->clone();
  cos::Dictionary* catalog_dict = dictionary_of(catalog);
  if (!catalog_dict) return std::unexpected(Error::not_a_dictionary(catalog_id));
  catalog_dict->set("Pages", cos::Object::reference(new_root, 0));
  document.set_object(catalog_id.number, catalog_id.generation, std::move(catalog));

  std::vector<PageEntry> pages;
  pages.reserve(found.size());
  for (const FoundPage& page : found) pages.push_back(PageEntry{page.id, {}});
  if (auto rebuilt = rebuild_page_tree(document, pages); !rebuilt) return std::unexpected(rebuilt.error());
  return pages.size();
}

}  // namespace quill::organize
