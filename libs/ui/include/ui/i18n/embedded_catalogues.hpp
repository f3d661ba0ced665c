#pragma once
// The catalogue texts compiled into the program from libs/ui/catalogs/
// ("{code}.catalog"), generated at build time.

#include <string_view>

namespace quill::ui::i18n {

// The catalogue text of the language code; empty when none is shipped.
std::string_view embedded_catalogue(std::string_view code);

}  // namespace quill::ui::i18n
