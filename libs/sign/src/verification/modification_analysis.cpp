#include "sign/modification_analysis.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "verification/protected_sets.hpp"
#include "sign/field_errors.hpp"
#include "sign/field_lookup.hpp"
#include "sign/wordings.hpp"

namespace quill::sign {
namespace {

using detail::IdSet;
using detail::ProtectedSets;
using detail::annotation_ids;

const cos::Dictionary* dictionary_of(const cos::Object& object) { return object.dictionary_or_stream_dict(); }

bool has_type(const cos::Dictionary& dictionary, std::string_view key_name, std::string_view value) {
  const auto name = dictionary.get_name(key_name);
  return name && *name == value;
}

// Entries without the given keys, sorted by key bytes (stable).
std::vector<cos::DictEntry> without_keys(const cos::Dictionary& dictionary, const std::vector<std::string_view>& keys) {
  auto entries = entries_without_keys(dictionary, keys);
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
    const auto* dictionary = dictionary_of(*object);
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

std::string_view classify_acroform_change(const cos::Document& current, const cos::Document& signed_revision,
                                          const cos::Dictionary& now, std::optional<cos::Dictionary> before) {
  if (!before) before = detail::acroform_entries(signed_revision);
  const cos::Dictionary empty;
  const cos::Dictionary& old = before ? *before : empty;
  if (!same_entries(acroform_entries_for_comparison(now), acroform_entries_for_comparison(old)))
    return pdf::kind::FORM_FILL;
  const auto added =
      new_ids(annotation_ids(current, now.get("Fields")), annotation_ids(signed_revision, old.get("Fields")));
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
    return classify_new_annotations(current, new_ids(annotation_ids(current, now.get("Annots")),
                                                     annotation_ids(signed_revision, before.get("Annots"))));
  }

  std::optional<std::string_view> classify(std::uint32_t number) const {
    const cos::ObjectId id{number, current.generation_of(number)};
    const auto cur_ptr = current.get_object(number);
    const cos::Object& cur = *cur_ptr;
    auto loaded = signed_revision.load_object(number);
    const cos::ObjectPtr sig_ptr = loaded && !(*loaded)->is_null() ? *loaded : nullptr;
    if (sig_ptr && *sig_ptr == cur) {
      if (current.overlay.contains(number)) return std::nullopt;
      return entry_matches_definition(current, number) ? std::nullopt
                                                       : std::optional<std::string_view>(pdf::kind::OTHER_CHANGES);
    }
    if (const auto resource = sets.resource_map.find(id); resource != sets.resource_map.end()) {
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
      if (sets.xfa_packet_ids.contains(id)) return pdf::kind::FORM_FILL;
      return pdf::kind::OTHER_CHANGES;
    }
    const cos::Dictionary& now = *cur.as_dictionary();
    const cos::Dictionary* before = sig_ptr ? dictionary_of(*sig_ptr) : nullptr;
    if (sets.page_object_ids.contains(id)) {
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
        const std::vector<std::string_view> names = {"AcroForm", "DSS", "Perms", "Metadata", "NeedsRendering"};
        if (!same_entries(without_keys(now, names), without_keys(*before, names))) return pdf::kind::DOCUMENT_STRUCTURE;
        if (same_value(now.get("AcroForm"), before->get("AcroForm")))
          return same_value(now.get("Perms"), before->get("Perms")) ? pdf::kind::METADATA : SIGNATURE_KIND;
        return classify_acroform_change(current, signed_revision,
                                        detail::acroform_entries(current).value_or(cos::Dictionary()), std::nullopt);
      }
    }
    if (now.empty()) return before ? pdf::kind::OTHER_CHANGES : pdf::kind::FORM_FILL;
    if (const auto subtype = now.get_name("Subtype")) {
      if (*subtype == "Link") return pdf::kind::LINKS;
      if (*subtype == "Widget") {
        const auto field_type = now.get_name("FT");
        if (field_type && field_type->size() == 3 && *field_type == "Sig" && !ordinary)
          return signed_value_changed(now, before);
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

// Hybrid-section contradictions that the signed revision does not have
// came with a later update: they can make readers see other objects.
void add_xref_conflicts(const cos::Document& current, const cos::Document& signed_revision, const ProtectedSets& sets,
                        std::vector<std::string_view>& kinds) {
  if (!current.xref_conflicts) return;
  const auto& before = signed_revision.xref_conflicts;
  for (const auto& conflict : *current.xref_conflicts) {
    if (before && std::find(before->begin(), before->end(), conflict) != before->end()) continue;
    const cos::ObjectId id{conflict.number, current.generation_of(conflict.number)};
    kinds.push_back(sets.content_ids.contains(id) || sets.page_object_ids.contains(id) ? pdf::kind::PAGE_CONTENT
                                                                                      : pdf::kind::OTHER_CHANGES);
  }
}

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
  const auto sets = detail::protected_sets(*signed_revision);
  const auto store = detail::accepted_store_numbers(current, *signed_revision);
  std::vector<std::string_view> kinds;
  add_xref_conflicts(current, *signed_revision, sets, kinds);
  if (current.trailer.get_reference("Root") != signed_revision->trailer.get_reference("Root"))
    kinds.push_back(pdf::kind::DOCUMENT_STRUCTURE);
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
