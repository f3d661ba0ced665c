#pragma once
// Interface texts. Until the translation catalogues exist every text is
// shown in English; placeholders are filled after translation.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quill::ui::i18n {

std::string tr(std::string_view english);

// Replaces each {name} whose name is listed; anything else stays as it is.
std::string fill_placeholders(std::string_view text, const std::vector<std::pair<std::string, std::string>>& values);

// The form for n, with {n} filled in decimal.
std::string plural(std::uint64_t n, std::string_view one, std::string_view other);

}  // namespace quill::ui::i18n
