#pragma once
// The "Document language" choices of the text-recognition options. Only
// English recognition data ships, so it is the one entry.

#include <string>
#include <string_view>
#include <vector>

namespace quill::ui::ocr {

struct LanguageChoice {
  std::string label;  // translated
  std::string code;
  bool chosen = false;
};

// The entries, each marked chosen when it is the option's current language.
std::vector<LanguageChoice> language_choices(std::string_view current);
// Choosing an entry makes its code the option's language.
inline void choose_language(std::string& option, const LanguageChoice& choice) { option = choice.code; }

}  // namespace quill::ui::ocr
