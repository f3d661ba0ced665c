#pragma once
// Removing from the XObject dictionaries of a document's pages the entries
// that no page content draws, the last step of extracting pages: pages that
// share one resource dictionary listing every image of their file otherwise
// carry all of them. Content is scanned for "Do" through nested forms; what
// the scan cannot follow with certainty (undecodable content, Type 3 glyphs,
// patterns, soft masks, annotation appearances, deep nesting, an exhausted
// budget) keeps its dictionaries whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_set>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "organize/error.hpp"

namespace quill::organize {

inline constexpr std::uint64_t XOBJECT_SCAN_BUDGET = 10'000;
inline constexpr std::size_t MAX_FONT_ENTRIES = 10'000;
inline constexpr std::uint32_t MAX_FORM_DEPTH = 8;
inline constexpr std::uint64_t XOBJECT_CONTENT_LIMIT = 1'073'741'824;
// Content operations read in one run; past it nothing is pruned.
inline constexpr std::uint64_t XOBJECT_SCAN_OPERATIONS = 2'000'000;

struct ResourcesOwner {
  enum class Kind : std::uint8_t { Standalone, DirectIn };
  Kind kind = Kind::Standalone;
  cos::ObjectId id;
  friend bool operator==(const ResourcesOwner&, const ResourcesOwner&) = default;
};

struct XObjectDictLocation {
  enum class Kind : std::uint8_t { Indirect, InResourcesObject, InPageResources };
  Kind kind = Kind::Indirect;
  cos::ObjectId id;
  friend bool operator==(const XObjectDictLocation&, const XObjectDictLocation&) = default;
};

struct XObjectDictLocationHash {
  std::size_t operator()(const XObjectDictLocation& l) const noexcept {
    return cos::ObjectIdHash{}(l.id) * 3 + static_cast<std::size_t>(l.kind);
  }
};

struct FoundXObjectDict {
  cos::Dictionary dictionary;
  XObjectDictLocation location;
};

Result<void> prune_xobject_dictionaries(cos::Document& document);
std::optional<FoundXObjectDict> xobject_dictionary_of(const cos::Document& document, const cos::Dictionary& resources,
                                                      ResourcesOwner owner);
// Removes every entry whose key is not in the set; the number removed.
std::size_t retain_names(cos::Dictionary& dictionary, const std::unordered_set<cos::Bytes>& names);

}  // namespace quill::organize
