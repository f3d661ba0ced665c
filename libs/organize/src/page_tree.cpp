#include "organize/page_tree.hpp"

#include <memory>
#include <string_view>

#include "organize/limits.hpp"
#include "organize/object_edit.hpp"

namespace quill::organize {

namespace {

constexpr std::string_view attribute_keys[] = {"Resources", "MediaBox", "CropBox", "Rotate"};

}  // namespace

Result<cos::ObjectId> pages_root(const cos::Document& document) {
  const cos::Object* root = document.trailer.get("Root");
  if (!root || !root->is_reference()) return std::unexpected(Error::no_page_tree());
  cos::ObjectPtr catalog = document.get_object(root->as_reference()->number);
  const cos::Dictionary* dict = dictionary_of(*catalog);
  if (!dict) return std::unexpected(Error::no_page_tree());
  const cos::Object* pages = dict->get("Pages");
  if (!pages || !pages->is_reference()) return std::unexpected(Error::no_page_tree());
  return *pages->as_reference();
}

Result<PageTreeWalk> PageTreeWalk::start(const cos::Document& document) {
  auto root = pages_root(document);
  if (!root) return std::unexpected(root.error());
  PageTreeWalk walk(document);
  auto start = std::make_shared<const cos::Object>(cos::Array{cos::Object(*root)});
  walk.stack_.push_back(Frame{start, start.get(), 0, {}});
  return walk;
}

std::optional<PageEntry> PageTreeWalk::next() {
  while (!stack_.empty()) {
    Frame& top = stack_.back();
    const cos::Array* kids = top.kids ? top.kids->as_array() : nullptr;
    if (!kids || top.next >= kids->size()) {
      stack_.pop_back();
      continue;
    }
    const cos::Object& kid = (*kids)[top.next++];
    auto id = kid.as_reference();
    if (!id) continue;  // a dictionary written into /Kids is no indirect page
    if (visited_.size() >= limits::page_tree_nodes) {
      stack_.clear();
      return std::nullopt;
    }
    if (visited_.insert(*id)) continue;  // a loop, or a node listed twice

    cos::ObjectPtr node = document_->get_object(id->number);
    const cos::Dictionary* dict = dictionary_of(*node);
    if (!dict) continue;

    std::array<cos::ObjectPtr, attribute_count> holders = top.holders;
    for (std::size_t i = 0; i < attribute_count; ++i)
      if (dict->get(attribute_keys[i])) holders[i] = node;

    const cos::Object* kids_entry = dict->get("Kids");
    // /Type /Pages is a node; without /Kids anything is a page; with /Kids
    // only /Type /Page makes a page.
    auto type = dict->get_name("Type");
    bool is_page = false;
    if (type && *type == "Pages")
      is_page = false;
    else if (!kids_entry)
      is_page = true;
    else
      is_page = type && *type == "Page";
    if (!is_page) {
      if (!kids_entry) continue;
      Frame frame;
      if (auto kids_ref = kids_entry->as_reference()) {
        frame.owner = document_->get_object(kids_ref->number);
        frame.kids = frame.owner.get();
      } else {
        frame.owner = node;
        frame.kids = kids_entry;
      }
      frame.holders = std::move(holders);
      stack_.push_back(std::move(frame));  // invalidates `top`
      continue;
    }

    PageEntry entry{*id, {}};
    for (std::size_t i = 0; i < attribute_count; ++i) {
      if (!holders[i]) continue;
      const cos::Dictionary* holder = dictionary_of(*holders[i]);
      if (const cos::Object* value = holder ? holder->get(attribute_keys[i]) : nullptr)
        entry.inherited.set(attribute_keys[i], value->clone());
    }
    return entry;
  }
  return std::nullopt;
}

Result<std::vector<PageEntry>> page_tree_walk(const cos::Document& document) {
  auto walk = PageTreeWalk::start(document);
  if (!walk) return std::unexpected(walk.error());
  std::vector<PageEntry> pages;
  while (auto entry = walk->next()) pages.push_back(std::move(*entry));
  return pages;
}

Result<std::uint64_t> page_count(const cos::Document& document) {
  auto walk = PageTreeWalk::start(document);
  if (!walk) return std::unexpected(walk.error());
  std::uint64_t count = 0;
  while (walk->next()) ++count;
  return count;
}

Result<void> rebuild_page_tree(cos::Document& document, std::span<const PageEntry> pages) {
  auto root = pages_root(document);
  if (!root) return std::unexpected(root.error());

  cos::Array kids;
  kids.reserve(pages.size());
  for (const PageEntry& page : pages) {
    cos::Object object = document.get_object(page.id.number)->clone();
    cos::Dictionary* dict = dictionary_of(object);
    if (!dict) return std::unexpected(Error::not_a_dictionary(page.id));
    for (std::string_view key : attribute_keys) {
      if (dict->get(key)) continue;
      if (const cos::Object* value = page.inherited.get(key)) dict->set(key, value->clone());
    }
    dict->set("Parent", cos::Object(*root));
    document.set_object(page.id.number, page.id.generation, std::move(object));
    kids.push_back(cos::Object(page.id));
  }

  cos::Object root_object = document.get_object(root->number)->clone();
  cos::Dictionary* dict = dictionary_of(root_object);
  if (!dict) return std::unexpected(Error::not_a_dictionary(*root));
  dict->set("Type", cos::Object::new_name("Pages"));
  dict->set("Kids", cos::Object(std::move(kids)));
  dict->set("Count", cos::Object(static_cast<std::int64_t>(pages.size())));
  for (std::string_view key : attribute_keys) dict->remove(key);
  dict->remove("Parent");
  document.set_object(root->number, root->generation, std::move(root_object));
  return {};
}

Result<void> check_page_indices(std::span<const PageEntry> pages, std::span<const std::uint64_t> indices) {
  for (std::uint64_t index : indices) {
    if (index < pages.size()) continue;
    if (pages.empty()) return std::unexpected(Error::failed("the document's page tree lists no pages: the file is damaged"));
    return std::unexpected(Error::page_out_of_range(index));
  }
  return {};
}

}  // namespace quill::organize
