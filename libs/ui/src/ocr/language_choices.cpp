#include "ui/ocr/language_choices.hpp"

#include "ui/i18n/text.hpp"

namespace quill::ui::ocr {

std::vector<LanguageChoice> language_choices(std::string_view current) {
  return {LanguageChoice{i18n::tr("English"), "en", current == "en"}};
}

}  // namespace quill::ui::ocr
