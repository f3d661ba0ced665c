#pragma once
// Reloading an open document from new bytes of its file, after another
// program changed it: the new version takes the old record's place in the
// session, under the same id, so that its tabs stay where they were.
//
// Threads: interface thread, like every session operation.

#include <cos/shared_bytes.hpp>
#include <cstdint>
#include <expected>
#include <string>

#include "engine/session.hpp"

namespace quill::engine {

// Opens the bytes with the password the document was opened with and puts
// the result in place of the record with the id. Only the id, name, path,
// the reading colours and the hide-comments switch carry over; the edit
// counter moves on by one. On failure the old record stays untouched and
// the error is the open's text ("the file is not a readable PDF: ...",
// "the document is protected by a password", "the password is incorrect",
// ...) or "the document is not open".
std::expected<void, std::string> reload_document(Session& session, std::uint64_t id, cos::BufferPtr bytes);

}  // namespace quill::engine
