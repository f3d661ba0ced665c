#pragma once
// Repairing the cross-reference index of a file being opened, from the object
// headers the file itself contains.
//
// Augmentation adds objects that readable cross-reference data leaves out;
// the rebuild replaces the whole index, trailer and revisions when the data
// is unreadable or leads to no catalog. Both run inside Document::load on the
// thread that opens the file, before the document is shared, and append their
// warnings to the list the load collects.
//
// A hostile file costs one pass for the headers and one each for the
// "trailer" and "/XRef" keywords; stream ends are found through the file's
// KeywordIndex, never by a search per object. While the rebuild looks for
// object streams, trailers and catalogs, it reads only objects that start as
// dictionaries, each no further than the next object header, so objects that
// nest the rest of the file cost linear time in all.
//
// A rebuilt trailer without /Encrypt in a file whose objects read as
// ciphertext gets the file's standard encryption dictionary back, with an
// /ID from a trailer or cross-reference stream candidate (revisions 5 and 6
// need none); when no /ID is found for an earlier revision the document is
// marked encryption_lost, with the warning encryption_lost_text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "cos/document.hpp"
#include "cos/error.hpp"

namespace quill::cos {

// How well a trailer leads to a document catalog (Document::root_is_catalog).
// The values order the candidates of a rebuild: Yes beats No; Unusable
// candidates are dropped.
enum class CatalogCheck : std::uint8_t {
  No = 0,        // /Root names a dictionary without /Type /Catalog and /Pages
  Yes = 1,       // /Root names a catalog, or a dictionary with /Pages
  Unusable = 2,  // no /Root reference, or it does not load as a dictionary
};

// The objects the index of a freshly read file leaves out, found by their
// headers and added. Runs only when a suspect number has no entry or object
// 0 is listed in use; the scanned headers then stay as the document's
// object-header index. Never fails.
void augment_xref(Document& document, std::vector<std::string>& warnings);

// Whether the completeness check asks for augment_xref.
bool xref_needs_augmenting(const Document& document);

// Replaces index, trailer and revisions by ones built from the object headers
// and the object streams they hold. Fails with "no objects found" or "no
// document catalog found" (Structure), or LockPoisoned.
std::expected<void, Error> rebuild_xref_from_headers(Document& document, std::vector<std::string>& warnings);

// After a rebuild whose trailer names no catalog (the catalog sat in an
// object stream that only the restored encryption could open): the first
// catalog object, preferring one that leads to its page tree, becomes /Root.
// Fails with "no document catalog found" (Structure) when there is none and
// the trailer's /Root names no dictionary.
std::expected<void, Error> ensure_catalog_root(Document& document);

// "rebuilt cross-reference index from {count} object headers"
std::string rebuilt_index_warning(std::size_t count);

// After a rebuild made before the file's encryption was known, the object
// streams could not be decoded: with the handler now in place, adds the
// members of object streams whose numbers the index lacks. Gives the new
// number of index entries, or nothing when nothing was added.
std::expected<std::optional<std::size_t>, Error> add_members_after_unlock(Document& document);

}  // namespace quill::cos
