// Opens arbitrary bytes as a PDF file and draws the appearances of every form
// field, once through a full regeneration and once for the widgets that lack
// one; the bytes also go through the default-appearance reader. Any outcome
// but a crash, a hang or a sanitizer report is fine.
#include <cstdint>
#include <memory>
#include <string_view>

#include "cos/document.hpp"
#include "cos/encryption.hpp"
#include "forms/default_appearance.hpp"
#include "forms/field_regeneration.hpp"
#include "forms/missing_field_appearances.hpp"

using namespace quill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)forms::parse_default_appearance(std::string_view(reinterpret_cast<const char*>(data), size));
  auto bytes = std::make_shared<const cos::Buffer>(data, data + size);
  auto doc = cos::Document::load(bytes, cos::SecuritySource::none());
  if (!doc) return 0;
  (void)forms::add_missing_field_appearances(*doc);
  cos::Document copy = doc->clone();
  (void)forms::regenerate_all_field_appearances(copy);
  return 0;
}
