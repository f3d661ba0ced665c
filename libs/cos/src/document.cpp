// The document record: making and copying it, and the questions answered
// from the overlay and the index without loading anything.

#include "cos/document.hpp"

#include <algorithm>

namespace quill::cos {

std::uint16_t ObjectSlot::generation() const {
  if (auto* p = as_present()) return p->generation;
  return std::get<Freed>(value).next_generation;
}

const ObjectSlot* ObjectOverlay::find(std::uint32_t number) const {
  auto it = slots_.find(number);
  return it == slots_.end() ? nullptr : &it->second;
}

bool ObjectOverlay::erase(std::uint32_t number) {
  if (slots_.erase(number) == 0) return false;
  ++removals_;
  return true;
}

void ObjectOverlay::clear() {
  slots_.clear();
  ++removals_;
}

Document::Document() = default;
Document::~Document() = default;

Document Document::fresh_record(BufferPtr file, std::string version, std::uint64_t header_offset,
                                std::uint64_t decode_limit) {
  Document d;
  d.file = file ? std::move(file) : std::make_shared<const Buffer>();
  d.identity = std::make_shared<const IdentityToken>();
  d.xref = std::make_shared<const XrefIndex>();
  d.revisions = std::make_shared<const std::vector<XrefRevision>>();
  d.suspects = std::make_shared<const std::vector<XrefSuspect>>();
  d.xref_conflicts = std::make_shared<const std::vector<XrefConflict>>();
  d.header_index = std::make_shared<const HeaderIndex>();
  d.warnings = std::make_shared<const std::vector<std::string>>();
  d.object_cache = std::make_shared<ObjectCache>();
  d.stream_cache = std::make_shared<ObjectStreamCache>();
  d.decode_limit = std::min(decode_limit, limits::decode_limit);
  d.header_offset = header_offset;
  d.next_number_hint = 1;
  d.version = std::move(version);
  return d;
}

Document Document::shallow_copy() const { return Document(*this); }

Document Document::clone() const {
  Document copy(*this);
  copy.object_cache = std::make_shared<ObjectCache>();
  copy.stream_cache = std::make_shared<ObjectStreamCache>();
  copy.stream_cache_seen = 0;
  return copy;
}

ObjectPtr Document::get_object(std::uint32_t number) const {
  auto object = load_object(number);
  if (!object) return std::make_shared<const Object>();
  return std::move(*object);
}

ObjectPtr Document::resolve(const Object& object) const {
  if (auto ref = object.as_reference()) return get_object(ref->number);
  return std::make_shared<const Object>(object);
}

std::optional<Dictionary> Document::get_dictionary(const Object& object) const {
  if (auto ref = object.as_reference()) {
    ObjectPtr loaded = get_object(ref->number);
    if (const Dictionary* d = loaded->dictionary_or_stream_dict()) return *d;
    return std::nullopt;
  }
  if (const Dictionary* d = object.dictionary_or_stream_dict()) return *d;
  return std::nullopt;
}

std::optional<ObjectId> Document::root_reference() const {
  const Object* root = trailer.get("Root");
  if (!root) return std::nullopt;
  return root->as_reference();
}

std::optional<XrefEntry> Document::xref_entry(std::uint32_t number) const {
  return xref->table.lookup(number, file_bytes());
}

std::uint16_t Document::generation_of(std::uint32_t number) const {
  if (const ObjectSlot* slot = overlay.find(number)) return slot->generation();
  auto entry = xref_entry(number);
  if (!entry) return 0;
  if (entry->is_free()) return std::get<XrefEntry::Free>(entry->value).generation;
  if (auto* f = entry->as_in_file()) return f->generation;
  return 0;
}

std::vector<std::uint32_t> Document::object_numbers() const {
  std::vector<std::uint32_t> in_file = xref->table.numbers_in_use(file_bytes());
  std::vector<std::uint32_t> out;
  out.reserve(in_file.size() + overlay.size());
  auto it = in_file.begin();
  for (const auto& [number, slot] : overlay) {
    while (it != in_file.end() && *it < number) out.push_back(*it++);
    if (it != in_file.end() && *it == number) ++it;
    if (!slot.is_freed()) out.push_back(number);
  }
  out.insert(out.end(), it, in_file.end());
  return out;
}

Object Document::detach_stream_data(Object object) const {
  Stream* stream = object.as_stream_mut();
  if (!stream) return object;
  const BufferPtr& buffer = stream->data.buffer();
  if (!buffer || buffer == file) return object;
  auto bytes = stream->data.bytes();  // empty for an invalid range
  if (bytes.size() >= buffer->size()) return object;
  stream->data = SharedBytes::from_copy(bytes);
  return object;
}

}  // namespace quill::cos
