#include "sign/modification_analysis.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <annot/page_walk.hpp>

#include "sign/field_errors.hpp"
#include "sign/wordings.hpp"

namespace quill::sign {
namespace {

using IdSet = std::set<std::pair<std::uint32_t, std::uint16_t>>;

constexpr std::size_t max_resource_objects = 50'000;
constexpr int max_resource_depth = 32;
constexpr int max_parents = 64;
constexpr int max_store_depth = 4;
constexpr std::size_t max_store_array = 10'000;

std::pair<std::uint32_t, std::uint16_t> key(const cos::ObjectId& id) { return {id.number, id.generation}; }

const cos::Dictionary* dictionary_of(const cos::Object& object) { return object.dictionary_or_stream_dict(); }

bool has_type(const cos::Dictionary& dictionary, std::string_view key_name, std::string_view value) {
  const auto name = dictionary.get_name(key_name);
  return name && *name == value;
}

// The object ids of the reference elements of an array entry (resolved).
std::vector<cos::ObjectId> reference_ids(const cos::Document& document, const cos::Object* value) {
  std::vector<cos::ObjectId> ids;
  if (!value) return ids;
  const auto resolved = document.resolve(*value);
  if (!resolved || !resolved->as_array()) return ids;
  for (const auto& element : *resolved->as_array())
    if (auto id = element.as_reference()) ids.push_back(*id);
  return ids;
}

// Resource containers and the objects they reach, flagged as containers
// (dictionaries that may only gain entries) or not.
struct ResourceWalk {
  const cos::Document& document;
  const IdSet& excluded;
  std::unordered_map<std::uint64_t, bool> map;  // key: number << 16 | generation
  std::size_t visited = 0;

  static std::uint64_t code(const cos::ObjectId& id) { return (std::uint64_t{id.number} << 16) | id.generation; }

  void walk(const cos::Object& object, int depth, bool container) {
    if (depth > max_resource_depth || visited >= max_resource_objects) return;
    if (auto id = object.as_reference()) {
      if (excluded.contains(key(*id))) return;
      const auto found = map.find(code(*id));
      if (found != map.end()) {
        found->second = found->second && container;
        return;
      }
      map.emplace(code(*id), container);
      ++visited;
      const auto target = document.get_object(id->number);
      if (target) walk(*target, depth + 1, false);
      return;
    }
    if (const auto* array = object.as_array()) {
      for (const auto& element : *array) walk(element, depth + 1, false);
    } else if (const auto* dictionary = dictionary_of(object)) {
      for (const auto& entry : dictionary->entries()) walk(entry.value, depth + 1, false);
    }
  }
};

struct ProtectedSets {
  IdSet page_ids;
  IdSet content_ids;
  std::unordered_map<std::uint64_t, bool> resources;
  IdSet xfa_ids;
  std::optional<std::pair<std::uint32_t, std::uint16_t>> metadata_id;
  std::optional<std::pair<std::uint32_t, std::uint16_t>> info_id;
  std::optional<std::pair<std::uint32_t, std::uint16_t>> catalog_id;
};

ProtectedSets protected_sets(const cos::Document& signed_revision) {
  ProtectedSets sets;
  const auto root = signed_revision.root_reference();
  if (root) sets.catalog_id = key(*root);
  if (auto info = signed_revision.trailer.get_reference("Info")) sets.info_id = key(*info);
  std::optional<cos::Dictionary> catalog;
  if (root) catalog = signed_revision.get_dictionary(cos::Object(*root));
  if (catalog) {
    if (auto metadata = catalog->get_reference("Metadata")) sets.metadata_id = key(*metadata);
    if (const auto* acroform_entry = catalog->get("AcroForm")) {
      if (auto acroform = signed_revision.get_dictionary(*acroform_entry)) {
        if (const auto* xfa = acroform->get("XFA")) {
          const auto resolved = signed_revision.resolve(*xfa);
          if (resolved && resolved->as_array()) {
            const auto& items = *resolved->as_array();
            for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
              const auto* name = items[i].as_string();
              auto id = items[i + 1].as_reference();
              if (name && id && (name->bytes == "form" || name->bytes == "datasets")) sets.xfa_ids.insert(key(*id));
            }
          }
        }
      }
    }
  }
  const auto pages = annot::page_ids(signed_revision);
  if (!pages) return sets;
  for (const auto& page : *pages) sets.page_ids.insert(key(page));
  IdSet excluded = sets.page_ids;
  if (sets.catalog_id) excluded.insert(*sets.catalog_id);
  ResourceWalk walk{signed_revision, excluded, {}, 0};
  for (const auto& page : *pages) {
    const auto object = signed_revision.get_object(page.number);
    const auto* dictionary = object ? dictionary_of(*object) : nullptr;
    if (!dictionary) continue;
    if (const auto* contents = dictionary->get("Contents")) {
      if (auto id = contents->as_reference()) {
        sets.content_ids.insert(key(*id));
        const auto target = signed_revision.get_object(id->number);
        if (target && target->as_array())
          for (const auto& element : *target->as_array())
            if (auto part = element.as_reference()) sets.content_ids.insert(key(*part));
      } else if (const auto* array = contents->as_array()) {
        for (const auto& element : *array)
          if (auto part = element.as_reference()) sets.content_ids.insert(key(*part));
      }
    }
    // Resources, inherited through the page tree when the page has none.
    const cos::Dictionary* holder = dictionary;
    cos::ObjectPtr parent_object;
    for (int depth = 0; holder && depth <= max_parents; ++depth) {
      if (const auto* resources = holder->get("Resources")) {
        if (resources->as_reference()) {
          walk.walk(*resources, 0, true);
        } else if (const auto* inner = resources->as_dictionary()) {
          for (const auto& entry : inner->entries()) walk.walk(entry.value, 1, true);
        }
        break;
      }
      const auto parent = holder->get_reference("Parent");
      if (!parent) break;
      parent_object = signed_revision.get_object(parent->number);
      holder = parent_object ? dictionary_of(*parent_object) : nullptr;
    }
  }
  sets.resources = std::move(walk.map);
  return sets;
}

// Numbers of objects under the catalog's /DSS, reached to a small depth.
void store_numbers(const cos::Document& document, const cos::Object& object, int depth,
                   std::unordered_set<std::uint32_t>& numbers) {
  if (depth >= max_store_depth) return;
  if (auto id = object.as_reference()) {
    if (!numbers.insert(id->number).second) return;
    if (const auto target = document.get_object(id->number)) store_numbers(document, *target, depth + 1, numbers);
    return;
  }
  if (const auto* array = object.as_array()) {
    if (array->size() > max_store_array) return;
    for (const auto& element : *array) store_numbers(document, element, depth + 1, numbers);
  } else if (const auto* dictionary = object.as_dictionary()) {
    for (const auto& entry : dictionary->entries()) store_numbers(document, entry.value, depth + 1, numbers);
  }
}

std::unordered_set<std::uint32_t> accepted_store_numbers(const cos::Document& document) {
  std::unordered_set<std::uint32_t> numbers;
  const auto root = document.root_reference();
  if (!root) return numbers;
  const auto catalog = document.get_dictionary(cos::Object(*root));
  if (!catalog) return numbers;
  if (const auto* dss = catalog->get("DSS")) store_numbers(document, *dss, 0, numbers);
  return numbers;
}

// Entries without the given keys, sorted by key (stable).
std::vector<cos::DictEntry> without_keys(const cos::Dictionary& dictionary,
                                         std::initializer_list<std::string_view> keys) {
  std::vector<cos::DictEntry> entries;
  for (const auto& entry : dictionary.entries())
    if (std::find(keys.begin(), keys.end(), std::string_view(entry.key)) == keys.end()) entries.push_back(entry);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const cos::DictEntry& a, const cos::DictEntry& b) { return a.key < b.key; });
  return entries;
}

bool same_entries(const std::vector<cos::DictEntry>& a, const std::vector<cos::DictEntry>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].key != b[i].key || !(a[i].value == b[i].value)) return false;
  return true;
}

bool same_value(const cos::Object* a, const cos::Object* b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

std::string_view classify_new_annotations(const cos::Document& document, const std::vector<cos::ObjectId>& ids) {
  if (ids.empty()) return pdf::kind::COMMENTS;
  bool all_signature = true;
  bool all_widgets = true;
  for (const auto& id : ids) {
    const auto object = document.get_object(id.number);
    const auto* dictionary = object ? dictionary_of(*object) : nullptr;
    const bool widget = dictionary && has_type(*dictionary, "Subtype", "Widget");
    const bool signature = widget && has_type(*dictionary, "FT", "Sig");
    all_widgets = all_widgets && widget;
    all_signature = all_signature && signature;
  }
  if (all_signature) return SIGNATURE_KIND;
  return all_widgets ? pdf::kind::FORM_FILL : pdf::kind::COMMENTS;
}

std::vector<cos::ObjectId> new_ids(const std::vector<cos::ObjectId>& current, const std::vector<cos::ObjectId>& old) {
  std::vector<cos::ObjectId> kept;
  for (const auto& id : current)
    if (std::find(old.begin(), old.end(), id) == old.end()) kept.push_back(id);
  return kept;
}

std::optional<cos::Dictionary> acroform_of(const cos::Document& document) {
  const auto root = document.root_reference();
  if (!root) return std::nullopt;
  const auto catalog = document.get_dictionary(cos::Object(*root));
  if (!catalog || !catalog->get("AcroForm")) return std::nullopt;
  return document.get_dictionary(*catalog->get("AcroForm"));
}

std::string_view classify_acroform_change(const cos::Document& current, const cos::Document& signed_revision,
                                          const cos::Dictionary& now, std::optional<cos::Dictionary> before) {
  if (!before) before = acroform_of(signed_revision);
  const cos::Dictionary empty;
  const cos::Dictionary& old = before ? *before : empty;
  if (!same_entries(without_keys(now, {"Fields", "SigFlags"}), without_keys(old, {"Fields", "SigFlags"})))
    return pdf::kind::FORM_FILL;
  const auto added = new_ids(reference_ids(current, now.get("Fields")), reference_ids(signed_revision, old.get("Fields")));
  if (added.empty()) return SIGNATURE_KIND;
  return classify_new_annotations(current, added) == SIGNATURE_KIND ? SIGNATURE_KIND : pdf::kind::FORM_FILL;
}

// A free or missing entry has no definition to contradict.
bool entry_matches_definition(const cos::Document& document, std::uint32_t number) {
  const auto entry = document.xref_entry(number);
  if (!entry || entry->is_free()) return true;
  return document.entry_matches_object(number);
}

bool signature_like(const cos::Dictionary& dictionary) {
  const auto type = dictionary.get_name("Type");
  if (type && (*type == "Sig" || *type == "SigRef" || *type == "DocTimeStamp" || *type == "TransformParams"))
    return true;
  return has_type(dictionary, "FT", "Sig");
}

struct Classifier {
  const cos::Document& current;
  const cos::Document& signed_revision;
  const ProtectedSets& sets;
  const std::unordered_set<std::uint32_t>& store;

  std::string_view page_change(const cos::Dictionary& now, const cos::Dictionary& before) const {
    if (!same_entries(without_keys(now, {"Annots"}), without_keys(before, {"Annots"}))) return pdf::kind::PAGE_CONTENT;
    return classify_new_annotations(
        current, new_ids(reference_ids(current, now.get("Annots")), reference_ids(signed_revision, before.get("Annots"))));
  }

  std::optional<std::string_view> classify(std::uint32_t number) const {
    const std::uint16_t generation = current.generation_of(number);
    const auto id = std::make_pair(number, generation);
    const auto cur_ptr = current.get_object(number);
    const cos::Object cur = cur_ptr ? *cur_ptr : cos::Object();
    auto loaded = signed_revision.load_object(number);
    cos::ObjectPtr sig_ptr = loaded && *loaded && !(*loaded)->is_null() ? *loaded : nullptr;
    if (sig_ptr && *sig_ptr == cur) {
      if (current.overlay.contains(number)) return std::nullopt;
      return entry_matches_definition(current, number) ? std::nullopt
                                                       : std::optional<std::string_view>(pdf::kind::OTHER_CHANGES);
    }
    const auto resource = sets.resources.find((std::uint64_t{number} << 16) | generation);
    if (resource != sets.resources.end()) {
      if (!resource->second) return pdf::kind::PAGE_CONTENT;
      const auto* now = cur.as_dictionary();
      const auto* before = sig_ptr ? dictionary_of(*sig_ptr) : nullptr;
      if (!now || !before) return pdf::kind::PAGE_CONTENT;
      for (const auto& entry : before->entries()) {
        const auto* kept = now->get(entry.key);
        if (!kept || !(*kept == entry.value)) return pdf::kind::PAGE_CONTENT;
      }
    }
    if (store.contains(number)) return pdf::kind::DOCUMENT_SECURITY_STORE;
    if (!cur.as_dictionary() && !cur.as_stream()) {
      if (sig_ptr) return pdf::kind::OTHER_CHANGES;
      return std::nullopt;
    }
    if (cur.as_stream()) {
      bool skippable = !sig_ptr;
      if (sig_ptr && sig_ptr->as_stream()) {
        const auto* before = dictionary_of(*sig_ptr);
        skippable = has_type(*before, "Type", "ObjStm") || has_type(*before, "Type", "XRef");
      }
      if (sets.content_ids.contains(id)) return pdf::kind::PAGE_CONTENT;
      if (skippable) return std::nullopt;
      if (has_type(*dictionary_of(cur), "Type", "Metadata") && sets.metadata_id == id) return pdf::kind::METADATA;
      if (sets.xfa_ids.contains(id)) return pdf::kind::FORM_FILL;
      return pdf::kind::OTHER_CHANGES;
    }
    const cos::Dictionary& now = *cur.as_dictionary();
    const cos::Dictionary* before = sig_ptr ? dictionary_of(*sig_ptr) : nullptr;
    if (sets.page_ids.contains(id)) {
      if (!before) return pdf::kind::PAGE_CONTENT;
      return page_change(now, *before);
    }
    if (before && sets.info_id == id) return pdf::kind::METADATA;
    const bool ordinary = before && !signature_like(*before);
    if (const auto type = now.get_name("Type")) {
      if (*type == "Sig" || *type == "SigRef" || *type == "DocTimeStamp" || *type == "TransformParams") {
        if (!before) return SIGNATURE_KIND;
      } else if (*type == "Page") {
        return before ? page_change(now, *before) : pdf::kind::COMMENTS;
      } else if (*type == "Pages") {
        return before ? pdf::kind::PAGES_ADDED_OR_REMOVED : pdf::kind::DOCUMENT_STRUCTURE;
      } else if (*type == "Catalog") {
        if (!before) return pdf::kind::FORM_FILL;
        std::initializer_list<std::string_view> names = {"AcroForm", "DSS", "Perms", "Metadata", "NeedsRendering"};
        if (!same_entries(without_keys(now, names), without_keys(*before, names))) return pdf::kind::DOCUMENT_STRUCTURE;
        if (same_value(now.get("AcroForm"), before->get("AcroForm")))
          return same_value(now.get("Perms"), before->get("Perms")) ? pdf::kind::METADATA : SIGNATURE_KIND;
        const auto acroform = now.get("AcroForm") ? current.get_dictionary(*now.get("AcroForm")) : std::nullopt;
        return classify_acroform_change(current, signed_revision, acroform.value_or(cos::Dictionary()), std::nullopt);
      }
    }
    if (now.empty()) return before ? pdf::kind::OTHER_CHANGES : pdf::kind::FORM_FILL;
    if (const auto subtype = now.get_name("Subtype")) {
      if (*subtype == "Link") return pdf::kind::LINKS;
      if (*subtype == "Widget") {
        if (has_type(now, "FT", "Sig") && !ordinary) return signed_value_changed(now, before);
        return pdf::kind::FORM_FILL;
      }
      if (has_type(now, "Type", "Annot") || now.get("Rect")) return pdf::kind::COMMENTS;
    }
    if (has_type(now, "FT", "Sig") && !ordinary) return signed_value_changed(now, before);
    if (now.get("Fields"))
      return classify_acroform_change(current, signed_revision, now,
                                      before ? std::optional<cos::Dictionary>(*before) : std::nullopt);
    if (now.get("FT") || (now.get("T") && now.get("Kids")) || now.get("DR")) return pdf::kind::FORM_FILL;
    return before ? pdf::kind::OTHER_CHANGES : pdf::kind::FORM_FILL;
  }

  // A signature field that held a signature dictionary when signed and now
  // names another one has been re-pointed: its signed values could differ.
  std::string_view signed_value_changed(const cos::Dictionary& now, const cos::Dictionary* before) const {
    if (!before) return SIGNATURE_KIND;
    const auto old_value = before->get_reference("V");
    if (!old_value) return SIGNATURE_KIND;
    const auto old_target = signed_revision.get_dictionary(cos::Object(*old_value));
    if (!old_target) return SIGNATURE_KIND;
    const auto new_value = now.get_reference("V");
    if (new_value && *new_value == *old_value) return SIGNATURE_KIND;
    return pdf::kind::OTHER_CHANGES;
  }
};

void add_once(std::vector<std::string_view>& list, std::string_view word) {
  if (std::find(list.begin(), list.end(), word) == list.end()) list.push_back(word);
}

}  // namespace

std::optional<std::uint8_t> docmdp_level(const cos::Document& document, const cos::Dictionary& signature) {
  const auto* reference = signature.get("Reference");
  if (!reference) return std::nullopt;
  const auto resolved = document.resolve(*reference);
  if (!resolved || !resolved->as_array()) return std::nullopt;
  const auto docmdp = find_docmdp_reference(document, *resolved->as_array());
  if (!docmdp) return std::nullopt;
  std::uint8_t level = 2;
  if (const auto* params_entry = docmdp->get("TransformParams")) {
    const auto params = document.get_dictionary(*params_entry);
    const cos::Object* p = params ? params->get("P") : nullptr;
    auto clamp = [](std::int64_t value) -> std::uint8_t { return value < 2 ? 1 : value > 3 ? 3 : std::uint8_t(value); };
    if (p && p->is_integer()) {
      level = clamp(*p->as_integer());
    } else if (p && p->is_real()) {
      const double value = *p->as_number();
      if (std::isfinite(value) && std::trunc(value) == value) {
        const double limit = 9.2e18;
        level = clamp(value >= limit ? std::numeric_limits<std::int64_t>::max()
                                     : value <= -limit ? std::numeric_limits<std::int64_t>::min()
                                                       : static_cast<std::int64_t>(value));
      }
    }
  }
  return level;
}

Modifications analyse_modifications(const cos::Document& current, const cos::Document* signed_revision,
                                    bool certified, std::uint8_t level) {
  if (!signed_revision) return {Modifications::NotPermitted{{pdf::kind::SIGNED_VERSION_UNREADABLE}}};
  const auto sets = protected_sets(*signed_revision);
  auto store = accepted_store_numbers(current);
  std::vector<std::string_view> kinds;
  const auto now_root = current.trailer.get_reference("Root");
  const auto old_root = signed_revision->trailer.get_reference("Root");
  if (now_root != old_root) kinds.push_back(pdf::kind::DOCUMENT_STRUCTURE);
  const Classifier classifier{current, *signed_revision, sets, store};
  for (const auto number : current.object_numbers())
    if (auto kind = classifier.classify(number)) kinds.push_back(*kind);

  const bool comments_refused = certified && level != 3;
  const bool form_fill_refused = certified && level != 2 && level != 3;
  std::vector<std::string_view> permitted, refused;
  for (const auto word : kinds) {
    const bool allowed = word == SIGNATURE_KIND || word == pdf::kind::METADATA ||
                         word == pdf::kind::DOCUMENT_SECURITY_STORE ||
                         (word == pdf::kind::COMMENTS && !comments_refused) ||
                         (word == pdf::kind::FORM_FILL && !form_fill_refused);
    add_once(allowed ? permitted : refused, word);
  }
  if (!refused.empty()) return {Modifications::NotPermitted{std::move(refused)}};
  return {Modifications::Permitted{std::move(permitted)}};
}

}  // namespace quill::sign
