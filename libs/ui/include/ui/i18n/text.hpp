#pragma once
// Interface texts. Every text is written in English in the code and looked
// up, when drawn, in the catalogue of this thread's current language
// (ui/i18n/catalog.hpp); a text without a translation shows in English.
// Placeholders are filled after translation.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quill::ui::i18n {

struct Catalog;
struct Language;

std::string tr(std::string_view english);
// The translation of a text under a disambiguating context.
std::string tr_ctx(std::string_view context, std::string_view english);
// A command's label: its own translation by id first, else its English label translated.
std::string command_label(std::string_view command_id, std::string_view english);

// Replaces each {name} whose name is listed; anything else stays as it is.
std::string fill_placeholders(std::string_view text, const std::vector<std::pair<std::string, std::string>>& values);

// The form for n, with {n} filled in decimal.
std::string plural(std::uint64_t n, std::string_view one, std::string_view other);

// The same lookups against one language's catalogue.
std::string lookup(const Catalog& catalog, std::string_view english);
std::string lookup_ctx(const Catalog& catalog, std::string_view context, std::string_view english);
std::string lookup_command_label(const Catalog& catalog, std::string_view command_id, std::string_view english);
std::string lookup_plural(const Language& language, const Catalog& catalog, std::uint64_t n, std::string_view one,
                          std::string_view other);

}  // namespace quill::ui::i18n
