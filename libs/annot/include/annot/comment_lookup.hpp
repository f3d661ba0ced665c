#pragma once
// Addressing comments: a comment is (page index, index in the page's /Annots
// as stored). Reading and writing a page's annotation array, turning an
// address into object ids, and the small readers every edit shares.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <cos/document.hpp>

#include "annot/error.hpp"

namespace quill::annot {

struct CommentLocation {
  cos::ObjectId page;
  cos::ObjectId annotation;
};

// What the engine hands to every edit: the /NM of created annotations and the
// optional PDF date written as /M.
struct EditMeta {
  std::string nm;
  std::optional<std::string> date;
};

// The page's /Annots entries as stored (unresolved); empty when there are none.
std::vector<cos::Object> page_annotations(const cos::Document& document, std::uint32_t page_number);

// A referenced annotation array is replaced in place; otherwise the page gets a
// direct array, or loses /Annots when there are no entries.
std::expected<void, AnnotError> set_page_annotations(cos::Document& document, cos::ObjectId page,
                                                     const std::vector<cos::Object>& entries);

// A direct annotation dictionary is first stored as an object of its own and
// the page's array written back; that write is not taken back when a later
// step of the caller's edit fails (the engine's edit is all or nothing).
std::expected<CommentLocation, AnnotError> locate_comment(cos::Document& document, std::uint64_t page_index,
                                                          std::uint64_t comment_index);

// /F of the object: an Integer, or an integral Real; anything else 0.
std::int64_t annotation_flags(const cos::Document& document, std::uint32_t number);

// Sets /M to the meta's date when it has one.
void set_modified_date(cos::Dictionary& dict, const EditMeta& meta);

// The entry's numbers, references resolved; non-numbers read as 0.
std::vector<float> f32_array(const cos::Document& document, const cos::Dictionary& dict, std::string_view key);

// The page an explicit destination points to.
std::optional<std::size_t> destination_page_index(const cos::Document& document,
                                                  const std::vector<cos::ObjectId>& page_ids,
                                                  const cos::Object& destination);

// An independent copy: objects are shared until changed, later changes stay
// in the copy.
cos::Document copy_document(const cos::Document& document);

// The same operations under the names other parts of the program use.
inline std::vector<cos::Object> page_annots(const cos::Document& document, std::uint32_t page_number) {
  return page_annotations(document, page_number);
}
inline std::expected<void, AnnotError> set_page_annots(cos::Document& document, std::uint32_t page_number,
                                                       std::uint16_t generation,
                                                       const std::vector<cos::Object>& entries) {
  return set_page_annotations(document, cos::ObjectId{page_number, generation}, entries);
}
inline std::optional<std::size_t> dest_page_index(const cos::Document& document,
                                                  const std::vector<cos::ObjectId>& page_ids,
                                                  const cos::Object& destination) {
  return destination_page_index(document, page_ids, destination);
}
// The next free number, generation 0.
inline std::uint32_t add_object(cos::Document& document, cos::Object object) {
  return document.add_object(std::move(object));
}
inline void replace_object(cos::Document& document, std::uint32_t number, std::uint16_t generation,
                           cos::Object object) {
  document.set_object(number, generation, std::move(object));
}

// The tidy-up after comments were deleted: a document to use instead, or none
// when nothing needed changing (nothing does yet).
std::optional<cos::Document> finish_comment_changes(const cos::Document& document);

}  // namespace quill::annot
