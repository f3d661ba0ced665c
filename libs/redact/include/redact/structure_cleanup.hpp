#pragma once
// Cleaning the logical structure tree after content was rewritten or objects
// were removed: references to what is gone leave the tree, and the text
// equivalents (Alt, ActualText, E) of the elements concerned and of their
// ancestors go, since they may repeat the removed text. Elements stay where
// they are. A tree that can't be cleaned completely is refused.
//
// Threads: caller's thread, exclusive use of the document. Writes happen as
// the cleanup goes; after a failure the caller discards the document.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <variant>

#include <cos/document.hpp>

#include "redact/marked_content.hpp"
#include "redact/redact_error.hpp"
#include "redact/seeded_hash.hpp"

namespace quill::redact {

struct ContentScope {
  // The page's own content streams.
  struct Page {};
  // The page now paints `create` in place of the form `old`.
  struct ReplacedForm {
    cos::ObjectId old;
    cos::ObjectId create;
  };
  std::variant<Page, ReplacedForm> kind;
};

// For a page (or a form of it) whose content was rewritten: gives the number
// of elements whose content changed and were rewritten, plus the ancestors
// cleared.
std::expected<std::size_t, RedactError> clean_tags_for_marked_content(cos::Document& document, cos::ObjectId page,
                                                                      const ContentScope& scope,
                                                                      const McidChanges& changes);

// After objects (annotations, widgets) were removed: gives the number of
// object-reference kids removed.
std::expected<std::size_t, RedactError> clean_tags_for_removed_objects(cos::Document& document,
                                                                       const IdSet& removed);

}  // namespace quill::redact
