// Whether the page renderer can still read a document after an edit, with
// the page count the edit should have kept.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include <cos/shared_bytes.hpp>

#include "render/inspection.hpp"

namespace quill::render {

// Parses the bytes with the renderer's parser. Fails with the password kinds,
// UnsupportedEncryption, or Unreadable: "no readable page tree or
// cross-reference data was found", "the parser crashed: {message}", or "the
// edit changed the page count from {expected} to {found}". Pure; any thread.
std::expected<void, InspectError> check_page_count_change(const cos::SharedBytes& bytes,
                                                          const std::optional<std::string>& password,
                                                          std::uint64_t expected_pages);

}  // namespace quill::render
