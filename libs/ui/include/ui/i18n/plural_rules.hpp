#pragma once
// Plural rules: a count to the index of the language's plural form.

#include <cstdint>

namespace quill::ui::i18n {

using PluralRule = unsigned (*)(std::uint64_t n);

unsigned plural_none(std::uint64_t n);
unsigned plural_one_other(std::uint64_t n);
unsigned plural_pt(std::uint64_t n);
unsigned plural_fr(std::uint64_t n);
unsigned plural_cs(std::uint64_t n);
unsigned plural_russian(std::uint64_t n);
unsigned plural_pl(std::uint64_t n);
unsigned plural_lt(std::uint64_t n);
unsigned plural_ro(std::uint64_t n);
unsigned plural_sl(std::uint64_t n);
unsigned plural_ar(std::uint64_t n);

// One more than the largest index the rule gives for 0 to 1000.
unsigned plural_form_count(PluralRule rule);

}  // namespace quill::ui::i18n
