// Choosing how a document is saved, and the modification date both ways of
// writing stamp.

#include <algorithm>
#include <limits>

#include "cos/limits.hpp"
#include "writer_internal.hpp"

namespace quill::cos {

namespace writer_detail {

const crypt::SecurityHandler* writing_handler(const Document& document) {
  return document.security[document.security_changed != 0 ? 1 : 0].get();
}

bool is_writing_encrypt_object(const Document& document, std::uint32_t number) {
  return document.encrypt_object[document.security_changed != 0 ? 1 : 0] == number;
}

std::uint32_t trailer_size(const Dictionary& trailer) {
  auto size = trailer.get_integer("Size");
  if (!size || *size < 0) return 0;
  return static_cast<std::uint32_t>(std::min<std::int64_t>(*size, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace writer_detail

std::expected<Buffer, Error> Document::save(const SaveOptions& options) const {
  if (decode_limit < limits::decode_limit) return std::unexpected(Error{Error::ReadOnlyDecodeLimit{}});
  if (encryption_lost) return std::unexpected(Error{Error::EncryptionLost{}});
  if (!revisions || revisions->empty() || security_changed != 0 || needs_full_rewrite) return write_full(options);
  return writer_detail::write_incremental(*this, options);
}

void Document::stamp_modification_date(const SaveOptions& options) {
  if (!options.modification_date) return;
  Object date = Object::new_string(*options.modification_date);

  if (auto info = trailer.get_reference("Info")) {
    Object object = get_object(info->number)->clone();
    Dictionary* dict = object.as_dictionary_mut();
    if (!dict)
      if (Stream* stream = object.as_stream_mut()) dict = &stream->dict;
    if (!dict) return;  // not a dictionary: left as it is
    dict->set("ModDate", std::move(date));
    set_object(info->number, info->generation, std::move(object));
    return;
  }

  // A direct /Info is replaced, not merged: the stamped dictionary must be an
  // object of its own to travel in an incremental update.
  Dictionary fresh;
  fresh.set("ModDate", std::move(date));
  std::uint32_t number = add_dictionary(std::move(fresh));
  trailer.set("Info", Object::reference(number, 0));
}

}  // namespace quill::cos
