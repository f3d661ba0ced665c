#include "fonts/standard_font_dictionary.hpp"

namespace quill::fonts {

cos::Dictionary standard_font_dictionary(std::string_view base_font) {
  cos::Dictionary font;
  font.set("Type", cos::Object::new_name("Font"));
  font.set("Subtype", cos::Object::new_name("Type1"));
  font.set("BaseFont", cos::Object::new_name(base_font));
  font.set("Encoding", cos::Object::new_name("WinAnsiEncoding"));
  return font;
}

}  // namespace quill::fonts
