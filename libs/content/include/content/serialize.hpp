#pragma once
// Writing operations back as content-stream bytes, in normalised form:
// comments and the source's spacing disappear, operands come out as the object
// serialiser writes them, inline-image data byte for byte as stored. Pure
// function; any thread.

#include <span>

#include <cos/object.hpp>

#include "content/operation.hpp"

namespace quill::content {

// Every operation written by Operation::write, in order; empty for no
// operations.
cos::Bytes serialize(std::span<const Operation> operations);

}  // namespace quill::content
