// Reads arbitrary bytes as one annotation dictionary and draws its
// appearance, rebuilds its rich text and checks its drawn text. Any outcome
// but a crash, a hang or a sanitizer report is fine.
#include <cstdint>
#include <string_view>

#include "annot/appearance.hpp"
#include "annot/building_blocks.hpp"
#include "annot/install.hpp"
#include "annot/rich_text.hpp"
#include "cos/parser.hpp"

using namespace quill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cos::parser::Cursor cursor(std::string_view(reinterpret_cast<const char*>(data), size));
  auto object = cos::parser::parse_object(cursor);
  if (!object || !object->is_dictionary()) return 0;
  cos::Dictionary dict = *object->as_dictionary();
  (void)annot::annot_build_appearance(dict);
  (void)annot::parse_default_appearance(dict);
  (void)annot::first_undrawable_char(dict);
  annot::rich_text_for_text_box(dict);
  return 0;
}
