#pragma once
// Loading another PDF whose pages an edit takes (insert, replace): the load
// is guarded, and an encrypted file is used only when its permissions allow
// taking pages. Pure; any thread.

#include <cos/document.hpp>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "engine/error.hpp"

namespace quill::engine {

std::expected<cos::Document, UseError> load_for_use(const cos::BufferPtr& bytes,
                                                    const std::optional<std::string>& password);
// load_for_use, its refusal as CouldNotUse naming the file.
std::expected<cos::Document, Error> open_for_use(std::string_view name, const cos::BufferPtr& bytes,
                                                 const std::optional<std::string>& password);

}  // namespace quill::engine
