#pragma once
// What the two ways of writing share.

#include <cstdint>
#include <expected>

#include "cos/document.hpp"
#include "cos/writer.hpp"

namespace quill::cos::writer_detail {

// The handler that applies when writing (security[security_changed]), or null.
const crypt::SecurityHandler* writing_handler(const Document& document);

// True when `number` holds the /Encrypt dictionary of the writing handler,
// which is always written in clear.
bool is_writing_encrypt_object(const Document& document, std::uint32_t number);

// The object encrypted as object (number, generation) with the writing
// handler: the file's own handler re-encrypts what loading decrypted, a new
// one (after a password change) encrypts afresh. Unchanged when no handler
// applies.
Object encrypt_for_write(const Document& document, const Object& object, std::uint32_t number,
                         std::uint16_t generation);

std::expected<Buffer, Error> write_incremental(const Document& document, const SaveOptions& options);

// Gives every stream that stands inside another object of the overlay, or in
// the trailer, an object of its own in `copy` (added with add_object, inner
// streams first, in ascending number and entry order) and puts a reference in
// its place, so that no stream is ever written inside another object.
void promote_direct_streams(Document& copy);

// The trailer's /Size as an unsigned 32-bit value (saturating), 0 when it is
// absent or not an integral number.
std::uint32_t trailer_size(const Dictionary& trailer);

}  // namespace quill::cos::writer_detail
