#pragma once
// Changing indirect objects the way every operation of the library does:
// read by number, clone, edit the dictionary (a stream's dictionary stands
// for the stream), write the whole object back under its number and
// generation.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "organize/error.hpp"

namespace quill::organize {

// Sets one entry of the dictionary of the object with the id's number (the
// generation is not compared on reading) and writes it back under the id.
// NotADictionary, with nothing changed, when it is neither a dictionary nor a
// stream.
Result<void> set_object_entry(cos::Document& document, cos::ObjectId id, std::string_view key, cos::Object value);

// The dictionary of an object: itself, or a stream's dictionary.
cos::Dictionary* dictionary_of(cos::Object& object);
const cos::Dictionary* dictionary_of(const cos::Object& object);

}  // namespace quill::organize
