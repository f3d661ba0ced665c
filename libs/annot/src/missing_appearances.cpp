#include "annot/missing_appearances.hpp"

#include <unordered_set>

#include "annot/comment_lookup.hpp"
#include "annot/install.hpp"
#include "annot/limits.hpp"
#include "annot/page_walk.hpp"

namespace quill::annot {

namespace {

bool has_normal_appearance(const cos::Document& document, const cos::Dictionary& dict) {
  const cos::Object* ap = dict.get("AP");
  if (ap == nullptr) return false;
  const cos::ObjectPtr resolved = document.resolve(*ap);
  const cos::Dictionary* ap_dict = resolved->dictionary_or_stream_dict();
  return ap_dict != nullptr && ap_dict->contains_key("N");
}

}  // namespace

std::optional<cos::Document> fill_missing_appearances(const cos::Document& document, AppearanceCache& cache) {
  const auto pages = page_ids(document);
  if (!pages) return std::nullopt;
  std::optional<cos::Document> copy;
  std::unordered_set<cos::ObjectId, cos::ObjectIdHash> seen;
  for (const cos::ObjectId& page : *pages) {
    for (const cos::Object& entry : page_annotations(document, page.number)) {
      const auto id = entry.as_reference();
      if (!id || !seen.insert(*id).second) continue;
      const cos::ObjectPtr object = document.get_object(id->number);
      const cos::Dictionary* found = object->dictionary_or_stream_dict();
      const cos::Dictionary dict = found != nullptr ? found->clone() : cos::Dictionary{};
      const auto subtype = dict.get_name("Subtype");
      if (!subtype || *subtype == "Popup" || *subtype == "Link" || *subtype == "Widget") continue;
      if (has_normal_appearance(document, dict)) continue;

      std::optional<cos::Stream> form;
      if (auto cached = cache.forms.find(*id); cached != cache.forms.end()) {
        ++cache.hits;
        form = cached->second;
      } else {
        form = build_comment_appearance(document, dict);
        if (!form) continue;
        ++cache.generated;
        if (cache.forms.size() >= appearance_cache_max_entries) {
          cache.forms.clear();
          cache.bytes = 0;
        }
        const std::uint64_t size = form->data.size();
        if (cache.bytes + size <= appearance_cache_max_bytes) {
          if (auto old = cache.forms.find(*id); old != cache.forms.end()) cache.bytes -= old->second.data.size();
          cache.bytes += size;
          cache.forms.insert_or_assign(*id, *form);
        }
      }
      if (!copy) copy = copy_document(document);
      // A failed installation leaves that annotation as it was; the others still get theirs.
      (void)install_appearance(*copy, *id, dict, std::move(*form));
    }
  }
  return copy;
}

std::optional<cos::Document> fill_missing_appearances_uncached(const cos::Document& document) {
  AppearanceCache cache;
  return fill_missing_appearances(document, cache);
}

}  // namespace quill::annot
