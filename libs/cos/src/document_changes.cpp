// Changing a document: every change goes into the overlay, never into the
// file bytes. Also the checkpoint that tells whether a document changed, and
// the empty document new files start from.

#include <algorithm>

#include "cos/document.hpp"

namespace quill::cos {

namespace {
inline constexpr std::uint32_t max_number = 4294967295u;
}

void Document::set_object(std::uint32_t number, std::uint16_t generation, Object object) {
  overlay.set(number,
              ObjectSlot::present(generation, std::make_shared<const Object>(detach_stream_data(std::move(object)))));
  if (number >= next_number_hint) next_number_hint = number == max_number ? max_number : number + 1;
}

std::uint32_t Document::add_object(Object object) {
  std::uint32_t number = next_free_object_number();
  set_object(number, 0, std::move(object));
  return number;
}

std::uint32_t Document::add_dictionary(Dictionary dictionary) { return add_object(Object(std::move(dictionary))); }

std::uint32_t Document::next_free_object_number() {
  std::uint32_t hint = next_number_hint;
  bool from_one = hint == 0 || hint == max_number;
  std::uint32_t candidate = from_one ? 1 : hint;
  // Every number below the last answer was taken then and still is, unless a
  // slot was removed or the index replaced since.
  const FreeNumberMemo& memo = free_number_memo_;
  bool memo_valid = memo.from != 0 && memo.overlay_removals == overlay.removals() &&
                    !memo.xref.owner_before(xref) && !xref.owner_before(memo.xref) && !memo.xref.expired();
  if (from_one && memo_valid) candidate = memo.from;

  FileBytes bytes = file_bytes();
  while (overlay.contains(candidate) || xref->table.lookup(candidate, bytes))
    candidate = candidate == max_number - 1 ? 1 : candidate + 1;

  if (from_one) free_number_memo_ = FreeNumberMemo{xref, overlay.removals(), candidate};
  next_number_hint = std::max(hint, candidate + 1);
  return candidate;
}

void Document::push_warning(std::string text) {
  auto list = std::make_shared<std::vector<std::string>>(warnings ? *warnings : std::vector<std::string>{});
  list->push_back(std::move(text));
  warnings = std::move(list);
}

DocumentCheckpoint Document::checkpoint() const {
  return DocumentCheckpoint{trailer, identity, overlay.slots()};
}

bool DocumentCheckpoint::matches(const Document& document) const {
  auto token = identity.lock();
  if (!token || token != document.identity) return false;

  const auto& a = trailer.entries();
  const auto& b = document.trailer.entries();
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].key != b[i].key || !a[i].value.eq(b[i].value)) return false;

  const auto& slots = document.overlay.slots();
  if (overlay.size() != slots.size()) return false;
  return std::equal(overlay.begin(), overlay.end(), slots.begin(), [](const auto& x, const auto& y) {
    if (x.first != y.first) return false;
    const ObjectSlot& s = x.second;
    const ObjectSlot& t = y.second;
    if (s.is_freed() != t.is_freed()) return false;
    if (s.is_freed()) return s.as_freed()->next_generation == t.as_freed()->next_generation;
    return s.as_present()->generation == t.as_present()->generation &&
           s.as_present()->object == t.as_present()->object;  // the very same shared object
  });
}

Document Document::new_empty() {
  Document d = fresh_record(nullptr, "1.7", 0, limits::decode_limit);
  Dictionary pages;
  pages.set("Type", Object::new_name("Pages"));
  pages.set("Kids", Object(Array{}));
  pages.set("Count", Object(0));
  std::uint32_t pages_number = d.add_dictionary(std::move(pages));
  Dictionary catalog;
  catalog.set("Type", Object::new_name("Catalog"));
  catalog.set("Pages", Object::reference(pages_number, 0));
  std::uint32_t catalog_number = d.add_dictionary(std::move(catalog));
  d.trailer.set("Root", Object::reference(catalog_number, 0));
  return d;
}

}  // namespace quill::cos
