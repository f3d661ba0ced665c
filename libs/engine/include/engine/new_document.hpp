#pragma once
// A document built in memory (extracted pages, a split part, converted
// pictures or text) turned into the bytes of a complete PDF file, proven to
// open again in both readers with the same page count before anyone uses
// it. Pure; any thread. The document is only read.

#include <expected>

#include <cos/document.hpp>
#include <cos/shared_bytes.hpp>

#include "engine/clock.hpp"
#include "engine/error.hpp"

namespace quill::engine {

class Session;

// One complete file, never an update of the bytes the document came from;
// /ModDate from the clock when it gives a time. WriteFailed otherwise.
std::expected<cos::BufferPtr, Error> write_whole_document(const ClockHooks& clock, const cos::Document& document);

// The whole file, checked in this order: written, pages counted (Organize),
// loaded again by the object model, then by the page renderer with the same
// page count (ReopenFailed).
std::expected<cos::BufferPtr, Error> new_document_bytes(const ClockHooks& clock, const cos::Document& document);
std::expected<cos::BufferPtr, Error> new_document_bytes(const Session& session, const cos::Document& document);

}  // namespace quill::engine
