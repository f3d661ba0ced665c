#pragma once
// Giving pages about to be rewritten a Resources entry of their own, so the
// rewrite reads and replaces resources through the page alone. Pages get a
// reference, shared with their ancestor where possible; ancestors that no
// page inherits from any more lose their Resources.
//
// Threads: caller's thread, exclusive use of the document.

#include <cstdint>
#include <expected>
#include <span>

#include <cos/document.hpp>

namespace quill::redact {

struct ResourcesHolder {
  enum class Kind : std::uint8_t { NotFound = 0, Found = 1, Stopped = 2 };
  Kind kind = Kind::NotFound;
  cos::ObjectId ancestor;  // Found only
};

// The nearest ancestor of the page holding Resources; Stopped on a cycle, an
// unreadable ancestor or past 4,096 steps.
ResourcesHolder resources_holder(const cos::Document& document, cos::ObjectId page);

// Changes made before a failure stay; the only failure is NotADictionary.
std::expected<void, cos::Error> localize_page_resources(cos::Document& document,
                                                        std::span<const std::size_t> pages);

}  // namespace quill::redact
