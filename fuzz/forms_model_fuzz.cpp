// Opens arbitrary bytes as a PDF file, builds its form model and writes a
// value into a copy of every field. Any outcome but a crash, a hang or a
// sanitizer report is fine.
#include <cstdint>
#include <memory>

#include "cos/document.hpp"
#include "cos/encryption.hpp"
#include "forms/appearance_refresh.hpp"
#include "forms/form_model.hpp"
#include "forms/value_writer.hpp"

using namespace quill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto bytes = std::make_shared<const cos::Buffer>(data, data + size);
  auto doc = cos::Document::load(bytes, cos::SecuritySource::none());
  if (!doc) return 0;
  const auto model = forms::build_form_model(*doc);
  forms::NoScriptHost host;
  forms::NoScriptContext context;
  std::size_t written = 0;
  for (const auto& field : model.fields) {
    cos::Document copy = doc->clone();
    (void)forms::write_field_value(copy, field, forms::FieldValue::text("1"), context, host);
    if (++written == 50) break;
  }
  (void)forms::undrawn_characters(*doc);
  return 0;
}
