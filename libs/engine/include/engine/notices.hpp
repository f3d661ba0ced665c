#pragma once
// The per-document message lists (notices, inspection warnings): no text
// twice, at most 50 texts.

#include <string>
#include <vector>

namespace quill::engine {

// Appends each text unless the list holds it already or holds 50 texts.
void add_notices(std::vector<std::string>& list, const std::vector<std::string>& texts);

}  // namespace quill::engine
