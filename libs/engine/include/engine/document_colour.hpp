#pragma once
// The colour the interface paints behind a document's pages: the background
// of its reading colours while they are on, else none (white pages). Any
// thread, for a document record it may read.

#include <optional>

#include <render/hex_colour.hpp>

#include "engine/open_document.hpp"

namespace quill::engine {

std::optional<render::Rgb> document_colour(const OpenDocument& document);

}  // namespace quill::engine
