#pragma once
// Small text functions of the interface-language machinery: locale texts to
// candidate language tags, and the decoding and placeholder check of one
// catalogue cell. Pure functions; any thread.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace quill::ui::i18n {

// "pt_BR.UTF-8@euro" -> "pt-br", "pt" (most specific first), with the Chinese
// script, Brazilian Portuguese and Norwegian Bokmål candidates inserted.
// The empty text gives one empty candidate.
std::vector<std::string> match_locale(std::string_view locale);

// Resolves \n, \t and \\ in one cell; any other escape is an error message.
std::expected<std::string, std::string> unescape_cell(std::string_view cell);

// The names of the {name} pieces of a text, sorted by bytes, duplicates kept.
std::vector<std::string_view> placeholder_names(std::string_view text);

inline bool same_placeholders(std::string_view a, std::string_view b) {
  return placeholder_names(a) == placeholder_names(b);
}

}  // namespace quill::ui::i18n
