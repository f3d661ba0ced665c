// Opens arbitrary bytes as a PDF file and runs the document-level readers
// (properties, production properties, initial view), then makes new
// documents from it: a one-page extract, a combination with itself, and a
// title change mirrored into its metadata packet. The first bytes also run
// the metadata text editor directly. Nothing may crash or hang.
#include <cstdint>
#include <memory>
#include <string_view>

#include "cos/document.hpp"
#include "cos/encryption.hpp"
#include "organize/combine.hpp"
#include "organize/document_info.hpp"
#include "organize/extract_pages.hpp"
#include "organize/initial_view.hpp"
#include "organize/production_properties.hpp"
#include "organize/xmp_text.hpp"

using namespace quill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)organize::xmp_set_property(text, "dc:title", "ns", organize::XmpValueForm::LanguageAlternative, "t'<&");
  (void)organize::xmp_set_property(text, "pdf:Producer", "ns", organize::XmpValueForm::Simple, "it's");
  (void)organize::xmp_set_property(text, "pdfaid:part", "", organize::XmpValueForm::Simple, std::nullopt);
  (void)organize::xmp_get_property(text, "pdf:Trapped");
  (void)organize::xml_unescape(text);

  auto bytes = std::make_shared<const cos::Buffer>(data, data + size);
  auto doc = cos::Document::load(bytes, cos::SecuritySource::none());
  if (!doc) return 0;
  (void)organize::read_initial_view(*doc);
  (void)organize::custom_properties(*doc);
  (void)organize::read_production_properties(*doc);
  (void)organize::extract_pages(*doc, {0});
  (void)organize::combine_documents({{"a", &*doc, 0, std::nullopt}, {"b", &*doc, 1, std::nullopt}}, false);
  (void)organize::set_document_property(*doc, "Title", "T");
  (void)organize::remove_identification(*doc, organize::ConformanceStandard::PdfA);
  return 0;
}
