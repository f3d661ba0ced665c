// Streams can only be indirect objects. A stream that an edit placed inside
// another object (a dictionary value, an array element, a value in a stream's
// dictionary) or in the trailer is given an object of its own before writing,
// and its place gets a reference to it; written inline it would make a broken
// file. Objects read from a file never hold one: the parser makes streams only
// at the top of an indirect object, so only the overlay and the trailer can.

#include <vector>

#include "writer_internal.hpp"

namespace quill::cos::writer_detail {

namespace {

// A stream anywhere below the top of the object.
bool holds_direct_stream(const Object& object) {
  auto inside = [](const Object& value) { return value.is_stream() || holds_direct_stream(value); };
  if (const Array* array = object.as_array()) {
    for (const Object& item : *array)
      if (inside(item)) return true;
  } else if (const Dictionary* dict = object.dictionary_or_stream_dict()) {
    for (const DictEntry& entry : dict->entries())
      if (inside(entry.value)) return true;
  }
  return false;
}

void promote_below(Object& object, Document& copy);

// Streams inside `value` first, so that a stream's own dictionary refers to
// objects by the time it becomes one; then `value` itself.
void promote(Object& value, Document& copy) {
  promote_below(value, copy);
  if (!value.is_stream()) return;
  const std::uint32_t number = copy.add_object(std::move(value));
  value = Object::reference(number, 0);
}

void promote_below(Object& object, Document& copy) {
  if (Array* array = object.as_array_mut()) {
    for (Object& item : *array) promote(item, copy);
    return;
  }
  Dictionary* dict = object.as_dictionary_mut();
  if (!dict)
    if (Stream* stream = object.as_stream_mut()) dict = &stream->dict;
  if (dict)
    for (DictEntry& entry : dict->entries_mut()) promote(entry.value, copy);
}

}  // namespace

void promote_direct_streams(Document& copy) {
  // The numbers to rewrite, taken before new objects join the overlay.
  std::vector<std::uint32_t> holders;
  for (const auto& [number, slot] : copy.overlay)
    if (const auto* present = slot.as_present(); present && holds_direct_stream(*present->object))
      holders.push_back(number);
  for (std::uint32_t number : holders) {
    const auto& present = *copy.overlay.find(number)->as_present();
    const std::uint16_t generation = present.generation;
    Object object = present.object->clone();
    promote_below(object, copy);
    copy.set_object(number, generation, std::move(object));
  }

  for (DictEntry& entry : copy.trailer.entries_mut())
    if (entry.value.is_stream() || holds_direct_stream(entry.value)) promote(entry.value, copy);
}

}  // namespace quill::cos::writer_detail
