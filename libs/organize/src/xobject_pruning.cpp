#include "organize/xobject_pruning.hpp"

#include <unordered_map>
#include <vector>

#include <content/parse.hpp>
#include <cos/object_id_set.hpp>

#include "organize/object_edit.hpp"
#include "organize/page_tree.hpp"

namespace quill::organize {
namespace {

using Location = XObjectDictLocation;
using LocationSet = std::unordered_set<Location, XObjectDictLocationHash>;

struct ScanKey {
  cos::ObjectId form;
  ResourcesOwner owner;
  friend bool operator==(const ScanKey&, const ScanKey&) = default;
};
struct ScanKeyHash {
  std::size_t operator()(const ScanKey& k) const noexcept {
    return cos::ObjectIdHash{}(k.form) * 31 + cos::ObjectIdHash{}(k.owner.id) * 3 +
           static_cast<std::size_t>(k.owner.kind);
  }
};

std::optional<std::string> decode(const cos::Stream& stream) {
  auto bytes = stream.decode_lenient(XOBJECT_CONTENT_LIMIT);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

class XObjectUsage {
 public:
  explicit XObjectUsage(const cos::Document& document) : document_(document) {}

  std::unordered_map<Location, std::unordered_set<cos::Bytes>, XObjectDictLocationHash> used;
  LocationSet keep_whole;
  bool aborted = false;

  void scan_content(std::string_view bytes, const cos::Dictionary& resources, ResourcesOwner owner,
                    std::uint32_t depth) {
    protect_type3_resources(resources, owner);
    protect_unscanned_drawers(resources);
    auto x = xobject_dictionary_of(document_, resources, owner);
    if (!x) return;
    if (depth > MAX_FORM_DEPTH) {
      keep_whole.insert(x->location);
      return;
    }
    content::ParsedContent parsed = content::parse(bytes);
    operations_ += parsed.operations.size();
    if (operations_ > XOBJECT_SCAN_OPERATIONS) aborted = true;
    if (aborted) return;
    for (const content::Operation& op : parsed.operations) {
      if (aborted) return;
      if (op.op != "Do" || op.operands.empty() || !op.operands[0].is_name()) continue;
      const cos::Bytes& name = op.operands[0].as_name()->bytes;
      used[x->location].insert(name);
      const cos::Object* entry = x->dictionary.get(name);
      auto form_id = entry ? entry->as_reference() : std::nullopt;
      if (!form_id) continue;
      cos::ObjectPtr form = document_.get_object(form_id->number);
      if (!form || !form->is_stream() || !form->as_stream()->dict.get("Subtype") ||
          !form->as_stream()->dict.get("Subtype")->is_name("Form"))
        continue;
      const cos::Stream& stream = *form->as_stream();

      const cos::Dictionary* form_resources = &resources;
      ResourcesOwner form_owner = owner;
      cos::ObjectPtr held;
      if (const cos::Object* r = stream.dict.get("Resources")) {
        if (auto id = r->as_reference()) {
          held = document_.get_object(id->number);
          form_resources = held ? dictionary_of(*held) : nullptr;
          form_owner = {ResourcesOwner::Kind::Standalone, *id};
        } else {
          held = document_.resolve(*r);
          form_resources = held ? dictionary_of(*held) : nullptr;
          // Recorded under the form itself; its own dictionary has no
          // /XObject, so such a dictionary is never pruned.
          form_owner = {ResourcesOwner::Kind::Standalone, *form_id};
        }
        if (!form_resources) continue;
      }
      // Each form is read once per resources location: nested forms drawn
      // many times would otherwise be read a number of times that grows
      // with the power of the depth.
      if (!scanned_.insert({*form_id, form_owner}).second) continue;
      if (auto data = decode(stream)) {
        scan_content(*data, *form_resources, form_owner, depth + 1);
      } else {
        protect_type3_resources(*form_resources, form_owner);
        keep_xobjects_whole(*form_resources, form_owner);
      }
    }
  }

  void protect_type3_resources(const cos::Dictionary& resources, ResourcesOwner owner) {
    if (aborted) return;
    const cos::Object* font_entry = resources.get("Font");
    if (!font_entry) return;
    cos::ObjectPtr fonts = document_.resolve(*font_entry);
    const cos::Dictionary* font_dict = fonts ? dictionary_of(*fonts) : nullptr;
    if (!font_dict) return;
    if (font_dict->size() > MAX_FONT_ENTRIES) {
      aborted = true;
      return;
    }
    for (const cos::DictEntry& entry : font_dict->entries()) {
      if (aborted) return;
      cos::ObjectPtr font = document_.resolve(entry.value);
      const cos::Dictionary* dict = font ? dictionary_of(*font) : nullptr;
      if (!dict || !dict->get("Subtype") || !dict->get("Subtype")->is_name("Type3")) continue;
      if (const cos::Object* own = dict->get("Resources")) {
        if (auto id = entry.value.as_reference()) {
          if (visited_type3_.insert(*id)) continue;
        }
        keep_whole_from(*own);
      } else {
        keep_xobjects_whole(resources, owner);
        for (const cos::DictEntry& value : resources.entries()) {
          if (aborted) break;
          keep_whole_from(value.value);
        }
      }
    }
  }

  // Patterns and the soft masks of graphics states draw with resources of
  // their own, which are not scanned: everything they reach stays whole.
  void protect_unscanned_drawers(const cos::Dictionary& resources) {
    if (aborted) return;
    if (const cos::Object* patterns = resources.get("Pattern")) keep_whole_from(*patterns);
    const cos::Object* states_entry = resources.get("ExtGState");
    if (!states_entry) return;
    cos::ObjectPtr states = document_.resolve(*states_entry);
    const cos::Dictionary* dict = states ? dictionary_of(*states) : nullptr;
    if (!dict) return;
    for (const cos::DictEntry& entry : dict->entries()) {
      if (aborted) return;
      cos::ObjectPtr state = document_.resolve(entry.value);
      const cos::Dictionary* state_dict = state ? dictionary_of(*state) : nullptr;
      if (!state_dict) continue;
      if (const cos::Object* mask = state_dict->get("SMask"); mask && !mask->is_name()) keep_whole_from(*mask);
    }
  }

  // Annotation appearances draw with their own resources.
  void protect_annotation_appearances(const cos::Dictionary& page) {
    const cos::Object* annots_entry = page.get("Annots");
    if (!annots_entry) return;
    cos::ObjectPtr annots = document_.resolve(*annots_entry);
    if (!annots || !annots->is_array()) return;
    for (const cos::Object& annot : *annots->as_array()) {
      if (aborted) return;
      cos::ObjectPtr resolved = document_.resolve(annot);
      const cos::Dictionary* dict = resolved ? dictionary_of(*resolved) : nullptr;
      if (const cos::Object* ap = dict ? dict->get("AP") : nullptr) keep_whole_from(*ap);
    }
  }

  void keep_xobjects_whole(const cos::Dictionary& resources, ResourcesOwner owner) {
    if (auto x = xobject_dictionary_of(document_, resources, owner)) keep_whole.insert(x->location);
  }

  void keep_whole_from(const cos::Object& value) {
    std::vector<cos::ObjectId> pending;
    walk_value(value, pending);
    while (!aborted && !pending.empty()) {
      cos::ObjectId id = pending.back();
      pending.pop_back();
      cos::ObjectPtr object = document_.get_object(id.number);
      if (object) walk_value(*object, pending);
    }
  }

 private:
  void walk_value(const cos::Object& value, std::vector<cos::ObjectId>& pending) {
    if (aborted) return;
    if (budget_ == 0) {
      aborted = true;
      return;
    }
    --budget_;
    std::vector<const cos::Object*> stack{&value};
    while (!stack.empty()) {
      const cos::Object* v = stack.back();
      stack.pop_back();
      if (const cos::Array* array = v->as_array()) {
        if (budget_ < array->size()) {
          aborted = true;
          return;
        }
        budget_ -= array->size();
        for (const cos::Object& element : *array) stack.push_back(&element);
      } else if (const cos::Dictionary* dict = v->dictionary_or_stream_dict()) {
        if (budget_ < dict->size()) {
          aborted = true;
          return;
        }
        budget_ -= dict->size();
        for (const cos::DictEntry& entry : dict->entries()) stack.push_back(&entry.value);
      } else if (auto id = v->as_reference()) {
        for (auto kind : {Location::Kind::Indirect, Location::Kind::InResourcesObject, Location::Kind::InPageResources})
          keep_whole.insert({kind, *id});
        if (!visited_.insert(*id)) pending.push_back(*id);
      }
    }
  }

  const cos::Document& document_;
  cos::ObjectIdSet visited_;
  cos::ObjectIdSet visited_type3_;
  std::unordered_set<ScanKey, ScanKeyHash> scanned_;
  std::uint64_t budget_ = XOBJECT_SCAN_BUDGET;
  std::uint64_t operations_ = 0;
};

// The page's content, its parts joined by line feeds; none when a part
// does not decode.
std::optional<std::string> page_content(const cos::Document& document, const cos::Dictionary& page) {
  const cos::Object* contents = page.get("Contents");
  if (!contents) return std::string();
  cos::ObjectPtr resolved = document.resolve(*contents);
  if (!resolved) return std::string();
  if (const cos::Stream* stream = resolved->as_stream()) return decode(*stream);
  std::string out;
  if (const cos::Array* parts = resolved->as_array()) {
    for (const cos::Object& part : *parts) {
      cos::ObjectPtr element = document.resolve(part);
      if (!element || !element->is_stream()) continue;
      auto data = decode(*element->as_stream());
      if (!data) return std::nullopt;
      out += *data;
      out += '\n';
    }
  }
  return out;
}

Result<void> prune_location(cos::Document& document, const Location& location,
                            const std::unordered_set<cos::Bytes>& names) {
  const cos::ObjectId id = location.id;
  cos::ObjectPtr object = document.get_object(id.number);
  switch (location.kind) {
    case Location::Kind::Indirect: {
      if (!object || !dictionary_of(*object)) return std::unexpected(Error::not_a_dictionary(id));
      cos::Object copy = object->clone();
      retain_names(*dictionary_of(copy), names);
      document.set_object(id.number, id.generation, std::move(copy));
      return {};
    }
    case Location::Kind::InResourcesObject: {
      const cos::Dictionary* dict = object ? dictionary_of(*object) : nullptr;
      const cos::Object* x = dict ? dict->get("XObject") : nullptr;
      if (!x || x->is_reference()) return {};
      cos::ObjectPtr resolved = document.resolve(*x);
      const cos::Dictionary* x_dict = resolved ? dictionary_of(*resolved) : nullptr;
      if (!x_dict) return {};
      cos::Dictionary pruned = *x_dict;
      if (retain_names(pruned, names) == 0) return {};
      return set_object_entry(document, id, "XObject", cos::Object(std::move(pruned)));
    }
    case Location::Kind::InPageResources: {
      const cos::Dictionary* dict = object ? dictionary_of(*object) : nullptr;
      const cos::Object* r = dict ? dict->get("Resources") : nullptr;
      if (!r || r->is_reference()) return {};
      const cos::Dictionary* resources = r->dictionary_or_stream_dict();
      if (!resources) return {};
      const cos::Object* x = resources->get("XObject");
      if (!x || x->is_reference()) return {};
      const cos::Dictionary* x_dict = x->dictionary_or_stream_dict();
      if (!x_dict) return {};
      cos::Dictionary pruned = *x_dict;
      if (retain_names(pruned, names) == 0) return {};
      cos::Dictionary new_resources = *resources;
      new_resources.set("XObject", cos::Object(std::move(pruned)));
      return set_object_entry(document, id, "Resources", cos::Object(std::move(new_resources)));
    }
  }
  return {};
}

}  // namespace

std::size_t retain_names(cos::Dictionary& dictionary, const std::unordered_set<cos::Bytes>& names) {
  std::vector<cos::Bytes> drop;
  for (const cos::DictEntry& entry : dictionary.entries())
    if (!names.contains(entry.key)) drop.push_back(entry.key);
  for (const cos::Bytes& key : drop) dictionary.remove(key);
  return drop.size();
}

std::optional<FoundXObjectDict> xobject_dictionary_of(const cos::Document& document, const cos::Dictionary& resources,
                                                      ResourcesOwner owner) {
  const cos::Object* x = resources.get("XObject");
  if (!x) return std::nullopt;
  if (auto id = x->as_reference()) {
    cos::ObjectPtr object = document.get_object(id->number);
    const cos::Dictionary* dict = object ? dictionary_of(*object) : nullptr;
    if (!dict) return std::nullopt;
    return FoundXObjectDict{*dict, {Location::Kind::Indirect, *id}};
  }
  const cos::Dictionary* dict = x->dictionary_or_stream_dict();
  if (!dict) return std::nullopt;
  const auto kind = owner.kind == ResourcesOwner::Kind::Standalone ? Location::Kind::InResourcesObject
                                                                   : Location::Kind::InPageResources;
  return FoundXObjectDict{*dict, {kind, owner.id}};
}

Result<void> prune_xobject_dictionaries(cos::Document& document) {
  auto pages = page_tree_walk(document);
  if (!pages) return std::unexpected(pages.error());
  XObjectUsage usage(document);
  for (const PageEntry& page : *pages) {
    const cos::Object* r = page.inherited.get("Resources");
    cos::ObjectPtr page_object = document.get_object(page.id.number);
    const cos::Dictionary* page_dict = page_object ? dictionary_of(*page_object) : nullptr;
    if (!r || !page_dict) continue;
    cos::ObjectPtr held;
    const cos::Dictionary* resources = nullptr;
    ResourcesOwner owner;
    if (auto id = r->as_reference()) {
      held = document.get_object(id->number);
      resources = held ? dictionary_of(*held) : nullptr;
      owner = {ResourcesOwner::Kind::Standalone, *id};
    } else {
      resources = r->dictionary_or_stream_dict();
      owner = {ResourcesOwner::Kind::DirectIn, page.id};
    }
    if (!resources) continue;
    usage.protect_annotation_appearances(*page_dict);
    auto content = page_content(document, *page_dict);
    if (!content) {
      usage.protect_type3_resources(*resources, owner);
      usage.keep_xobjects_whole(*resources, owner);
    } else if (!content->empty()) {
      usage.scan_content(*content, *resources, owner, 0);
    }
  }
  if (usage.aborted) return {};
  for (const auto& [location, names] : usage.used) {
    if (usage.keep_whole.contains(location)) continue;
    if (auto pruned = prune_location(document, location, names); !pruned) return pruned;
  }
  return {};
}

}  // namespace quill::organize
