#pragma once
// How the engine loads and writes object models: always with the 1 GiB
// decode limit, the fixed identifier seed and the compact output form.
// Pure; any thread.

#include <cos/document.hpp>
#include <cos/writer.hpp>
#include <expected>
#include <optional>
#include <string>

#include "engine/passwords.hpp"

namespace quill::engine {

// The save options of every engine save.
cos::SaveOptions engine_save_options(std::optional<std::string> modification_date);

// Loads bytes with an optional password.
std::expected<cos::Document, cos::Error> load_with_password(const cos::BufferPtr& bytes,
                                                            const std::optional<std::string>& password);
// Loads a record's own bytes: the owner password, then the user password.
std::expected<cos::Document, cos::Error> load_with_passwords(const cos::BufferPtr& bytes,
                                                             const DocumentPasswords& passwords);

// Whether every in-use cross-reference entry of the document's file leads to
// an object of its number; reads each object header once.
bool xref_is_sound(const cos::Document& document);

}  // namespace quill::engine
