// Small readers of document objects that the font load uses: one level of
// references resolved with Document::get_object (a missing object reads as
// Null), direct values used as they are. Safe from any thread, as the
// document's const reads are.
#pragma once

#include <optional>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>

namespace quill::fonts {

// The dictionary a value is, refers to or (for a stream) carries; nothing for
// anything else or an absent value (nullptr).
std::optional<cos::Dictionary> resolve_dictionary(const cos::Document& document,
                                                         const cos::Object* value);

// The numbers of an array (the value and each element resolved); an element
// that is not a number gives 0, a value that is not an array an empty list.
std::vector<double> number_array(const cos::Document& document, const cos::Object* value);

}  // namespace quill::fonts
