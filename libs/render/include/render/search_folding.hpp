// The key that case-insensitive search compares: the text lowercased
// character by character, with every Latin i (dotted, dotless, either case)
// as "i" and every Greek sigma (capital, small, final) as "σ". No other
// change: no normalisation, no accent removal, "ß" stays "ß".
#pragma once

#include <string>
#include <string_view>

namespace quill::render {

// Pure; the same function must fold both the query and the searched text.
std::string fold_text_for_search(std::string_view text);

}  // namespace quill::render
