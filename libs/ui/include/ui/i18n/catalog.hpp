#pragma once
// Interface-language catalogues: the language table, the catalogue text
// format and its parse into lookup maps.
//
// A catalogue is UTF-8 lines "context<TAB>source<TAB>translation" with "#"
// comment lines; contexts "@id" (command labels by id) and "@plural" (forms
// joined by "|") are reserved. Catalogues are compiled into the program and
// parsed once, on first use, from any thread; the maps never change after.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/i18n/plural_rules.hpp"

namespace quill::ui::i18n {

struct Catalog {
  std::unordered_map<std::string, std::string> plain;
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> by_context;
  std::unordered_map<std::string, std::string> by_id;
  // "one|other" English key -> the language's forms, exactly as many as it has.
  std::unordered_map<std::string, std::vector<std::string>> plural;
};

struct Language {
  std::string_view code;
  std::string_view native_name;
  std::string_view catalogue_text;  // empty for English and for languages not shipped yet
  PluralRule rule = plural_one_other;
  bool right_to_left = false;
  std::size_t index = 0;  // position in the table; entries outside it use kNoIndex
};
inline constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
inline constexpr std::size_t kLanguageCount = 34;
inline constexpr std::size_t kMaxProtectedPieces = 64;

// The 34 languages in their fixed order; entry 0 is English.
std::span<const Language> language_table();
const Language& english();

struct ParsedCatalog {
  Catalog catalog;
  std::vector<std::string> problems;  // "line {n}: {problem}" in line order
};

// Parses a catalogue text for the language (its rule, code and direction).
ParsedCatalog parse_catalogue(const Language& language);

// "{code} interface catalog: {problem}; that entry shows in English".
std::string catalogue_warning(std::string_view code, std::string_view problem);

// Parses and logs every problem as a warning. Never fails.
Catalog catalog_parse(const Language& language);

// The table entry's catalogue, parsed on the first request (once, even
// when several threads ask at the same time).
const Catalog& catalog_of(const Language& language);

// A text in quotes with escapes, as messages show contexts and sources.
std::string debug_quoted(std::string_view text);

// The current language of this thread; English until set.
const Language& current_language();
void set_current_language(const Language& language);

}  // namespace quill::ui::i18n
