#include "organize/object_edit.hpp"

namespace quill::organize {

cos::Dictionary* dictionary_of(cos::Object& object) {
  if (auto* d = object.as_dictionary_mut()) return d;
  if (auto* s = object.as_stream_mut()) return &s->dict;
  return nullptr;
}

const cos::Dictionary* dictionary_of(const cos::Object& object) { return object.dictionary_or_stream_dict(); }

Result<void> set_object_entry(cos::Document& document, cos::ObjectId id, std::string_view key, cos::Object value) {
  cos::Object object = document.get_object(id.number)->clone();
  cos::Dictionary* dict = dictionary_of(object);
  if (!dict) return std::unexpected(Error::not_a_dictionary(id));
  dict->set(key, std::move(value));
  document.set_object(id.number, id.generation, std::move(object));
  return {};
}

}  // namespace quill::organize
