#include "organize/bookmark_listing.hpp"

#include <cmath>
#include <utility>

#include <cos/text_string.hpp>
#include <cos/utf8.hpp>

#include "organize/object_edit.hpp"
#include "organize/page_tree.hpp"
#include "white_space.hpp"

namespace quill::organize {

namespace {

// Destinations reach their array through at most 8 dictionary or name steps.
constexpr int destination_depth = 9;
constexpr std::uint64_t name_tree_depth = 32;

cos::ObjectPtr resolve(const cos::Document& document, const cos::Object& value) {
  if (auto id = value.as_reference()) return document.get_object(id->number);
  return std::make_shared<const cos::Object>(value.clone());
}

std::string clean_title(std::string text) {
  std::size_t begin = text.find_first_not_of('\0');
  if (begin == std::string::npos) return {};
  std::size_t end = text.find_last_not_of('\0');
  return std::string(detail::trim_white_space(std::string_view(text).substr(begin, end - begin + 1)));
}

std::string title_of(const cos::Document& document, const cos::Dictionary& item) {
  const cos::Object* title = item.get("Title");
  if (!title) return {};
  cos::ObjectPtr value = resolve(document, *title);
  if (const cos::String* s = value->as_string()) return clean_title(cos::decode_text_string(s->bytes));
  if (const cos::Name* n = value->as_name()) return clean_title(cos::utf8::lossy(n->bytes));
  return {};
}

std::optional<double> finite_number(const cos::Object& value) {
  auto n = value.as_number();
  if (!n || !std::isfinite(*n)) return std::nullopt;
  return n;
}

}  // namespace

OutlineWalk::OutlineWalk(const cos::Document& document, cos::ObjectId root, std::uint64_t depth_limit)
    : document_(&document), depth_limit_(depth_limit) {
  visited_.insert(root);
  cos::ObjectPtr object = document.get_object(root.number);
  const cos::Dictionary* dict = dictionary_of(*object);
  frames_.push_back(Frame{dict ? dict->get_reference("First") : std::nullopt, 0});
}

std::optional<cos::ObjectId> OutlineWalk::next() {
  if (pending_first_child_) {
    frames_.push_back(Frame{pending_first_child_, 0});
    pending_first_child_.reset();
  }
  while (!frames_.empty()) {
    Frame& top = frames_.back();
    std::optional<cos::ObjectId> id = std::exchange(top.next_sibling, std::nullopt);
    if (!id) {
      frames_.pop_back();
      continue;
    }
    if (visited_.insert(*id)) continue;
    cos::ObjectPtr object = document_->get_object(id->number);
    const cos::Dictionary* dict = dictionary_of(*object);
    if (!dict) continue;
    top.next_sibling = dict->get_reference("Next");
    if (top.visits != std::numeric_limits<std::uint64_t>::max()) ++top.visits;
    if (frames_.size() - 1 < depth_limit_) pending_first_child_ = dict->get_reference("First");
    return id;
  }
  return std::nullopt;
}

BookmarkPath OutlineWalk::path() const {
  BookmarkPath path;
  for (const Frame& frame : frames_) path.push_back(frame.visits == 0 ? 0 : frame.visits - 1);
  return path;
}

DestinationResolver::DestinationResolver(const cos::Document& document) {
  auto pages = page_tree_walk(document);
  if (!pages) return;
  page_count_ = pages->size();
  for (std::uint64_t i = 0; i < pages->size(); ++i) pages_.try_emplace((*pages)[i].id, i);
}

std::optional<std::uint64_t> DestinationResolver::page_index(const cos::Object& element) const {
  if (auto n = element.as_integer()) {
    if (*n >= 0 && static_cast<std::uint64_t>(*n) < page_count_) return static_cast<std::uint64_t>(*n);
    return std::nullopt;
  }
  if (auto id = element.as_reference()) {
    auto it = pages_.find(*id);
    if (it != pages_.end()) return it->second;
  }
  return std::nullopt;
}

void DestinationResolver::build_name_cache(const cos::Document& document) {
  names_.emplace();
  const cos::Object* root = document.trailer.get("Root");
  if (!root || !root->is_reference()) return;
  cos::ObjectPtr catalog = document.get_object(root->as_reference()->number);
  const cos::Dictionary* catalog_dict = dictionary_of(*catalog);
  const cos::Object* names_entry = catalog_dict ? catalog_dict->get("Names") : nullptr;
  if (!names_entry) return;
  cos::ObjectPtr names = resolve(document, *names_entry);
  const cos::Dictionary* names_dict = dictionary_of(*names);
  const cos::Object* tree = names_dict ? names_dict->get("Dests") : nullptr;
  if (!tree) return;

  cos::ObjectIdSet visited;
  std::vector<std::pair<cos::Object, std::uint64_t>> stack;
  stack.emplace_back(tree->clone(), 0);
  while (!stack.empty()) {
    auto [value, depth] = std::move(stack.back());
    stack.pop_back();
    if (depth > name_tree_depth) continue;
    if (auto id = value.as_reference(); id && visited.insert(*id)) continue;
    cos::ObjectPtr node = resolve(document, value);
    const cos::Dictionary* dict = dictionary_of(*node);
    if (!dict) continue;
    if (const cos::Object* pairs_entry = dict->get("Names")) {
      cos::ObjectPtr pairs = resolve(document, *pairs_entry);
      if (const cos::Array* array = pairs->as_array()) {
        for (std::size_t i = 0; i + 1 < array->size(); i += 2) {
          cos::ObjectPtr key = resolve(document, (*array)[i]);
          const cos::Bytes* bytes = nullptr;
          if (const cos::String* s = key->as_string()) bytes = &s->bytes;
          if (const cos::Name* n = key->as_name()) bytes = &n->bytes;
          if (bytes) names_->try_emplace(*bytes, (*array)[i + 1]);
        }
      }
    }
    if (const cos::Object* kids_entry = dict->get("Kids")) {
      cos::ObjectPtr kids = resolve(document, *kids_entry);
      if (const cos::Array* array = kids->as_array())
        for (auto it = array->rbegin(); it != array->rend(); ++it) stack.emplace_back(*it, depth + 1);
    }
  }
}

std::optional<cos::Object> DestinationResolver::named_destination(const cos::Document& document,
                                                                  const cos::Bytes& name) {
  if (!names_) build_name_cache(document);
  if (auto it = names_->find(name); it != names_->end()) return it->second;
  const cos::Object* root = document.trailer.get("Root");
  if (!root || !root->is_reference()) return std::nullopt;
  cos::ObjectPtr catalog = document.get_object(root->as_reference()->number);
  const cos::Dictionary* catalog_dict = dictionary_of(*catalog);
  const cos::Object* dests_entry = catalog_dict ? catalog_dict->get("Dests") : nullptr;
  if (!dests_entry) return std::nullopt;
  cos::ObjectPtr dests = resolve(document, *dests_entry);
  const cos::Dictionary* dests_dict = dictionary_of(*dests);
  const cos::Object* value = dests_dict ? dests_dict->get(name) : nullptr;
  if (!value) return std::nullopt;
  return *value;
}

std::optional<cos::Object> named_destination(DestinationResolver& resolver, const cos::Document& document,
                                             const cos::Bytes& name) {
  return resolver.named_destination(document, name);
}

std::optional<std::uint64_t> destination_page_index(const DestinationResolver& resolver, const cos::Object& element) {
  return resolver.page_index(element);
}

std::optional<cos::Array> resolve_destination(const cos::Document& document, DestinationResolver& resolver,
                                              const cos::Object& destination, int depth) {
  if (depth >= destination_depth) return std::nullopt;
  cos::ObjectPtr value = resolve(document, destination);
  if (const cos::Array* array = value->as_array()) return *array;
  if (const cos::Dictionary* dict = value->as_dictionary()) {
    const cos::Object* d = dict->get("D");
    if (!d) return std::nullopt;
    return resolve_destination(document, resolver, *d, depth + 1);
  }
  const cos::Bytes* name = nullptr;
  if (const cos::String* s = value->as_string()) name = &s->bytes;
  if (const cos::Name* n = value->as_name()) name = &n->bytes;
  if (!name) return std::nullopt;
  auto stored = resolver.named_destination(document, *name);
  if (!stored) return std::nullopt;
  return resolve_destination(document, resolver, *stored, depth + 1);
}

BookmarkListing list_bookmarks(const cos::Document& document, std::uint64_t depth_limit, std::uint64_t skip,
                               std::uint64_t take) {
  BookmarkListing listing;
  auto root = outline_root(document);
  if (!root) return listing;
  OutlineWalk walk(document, *root, depth_limit);
  for (std::uint64_t i = 0; i < skip; ++i)
    if (!walk.next()) return listing;

  DestinationResolver resolver(document);
  auto page_of = [&](const cos::Object& destination) -> std::optional<std::pair<std::uint64_t, cos::Array>> {
    auto array = resolve_destination(document, resolver, destination, 0);
    if (!array || array->empty()) return std::nullopt;
    auto page = destination_page_index(resolver, array->front());
    if (!page) return std::nullopt;
    return std::make_pair(*page, std::move(*array));
  };

  std::uint64_t produced = 0;
  while (produced < take) {
    auto id = walk.next();
    if (!id) break;
    ++produced;
    BookmarkEntry entry;
    entry.id = *id;
    entry.path = walk.path();
    cos::ObjectPtr object = document.get_object(id->number);
    const cos::Dictionary* item = dictionary_of(*object);
    if (item) {
      entry.title = title_of(document, *item);
      entry.open = outline_item_open(*item);
      std::optional<std::pair<std::uint64_t, cos::Array>> found;
      if (const cos::Object* dest = item->get("Dest")) found = page_of(*dest);
      if (!found) {
        if (const cos::Object* a = item->get("A")) {
          cos::ObjectPtr action = resolve(document, *a);
          const cos::Dictionary* action_dict = dictionary_of(*action);
          if (const cos::Object* d = action_dict ? action_dict->get("D") : nullptr) found = page_of(*d);
        }
      }
      if (found) {
        entry.page = found->first;
        const cos::Array& array = found->second;
        if (array.size() >= 2) {
          cos::ObjectPtr fit = resolve(document, array[1]);
          if (const cos::Name* name = fit->as_name()) {
            BookmarkView view{name->bytes, {}};
            for (std::size_t i = 2; i < array.size() && i < 6; ++i)
              view.params.push_back(finite_number(*resolve(document, array[i])));
            entry.view = std::move(view);
          }
        }
      }
    }
    listing.entries.push_back(std::move(entry));
  }
  if (produced == take && walk.next()) listing.next_offset = skip > no_take_limit - take ? no_take_limit : skip + take;
  return listing;
}

}  // namespace quill::organize
