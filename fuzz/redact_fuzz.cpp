// Rewrites arbitrary bytes as page content under redaction marks, with a
// font, an image, a form and an optional-content group in the resources, in
// each mode of the walk (apply, dry run, sanitising), and reads the written
// pieces back. Any outcome but a crash, a hang or a sanitizer report is
// fine.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "content/parse.hpp"
#include "cos/document.hpp"
#include "redact/rewrite.hpp"

using namespace quill;

namespace {

cos::Dictionary resources_for(cos::Document& doc) {
  cos::Dictionary image;
  image.set("Type", cos::Object::new_name("XObject"));
  image.set("Subtype", cos::Object::new_name("Image"));
  image.set("Width", cos::Object(4));
  image.set("Height", cos::Object(4));
  image.set("ColorSpace", cos::Object::new_name("DeviceRGB"));
  image.set("BitsPerComponent", cos::Object(8));
  const auto image_id = doc.add_object(cos::Object(cos::Stream::create(image, std::string(48, '\x7f'))));

  cos::Dictionary ocg;
  ocg.set("Type", cos::Object::new_name("OCG"));
  const auto ocg_id = doc.add_object(cos::Object(ocg));

  cos::Dictionary form;
  form.set("Type", cos::Object::new_name("XObject"));
  form.set("Subtype", cos::Object::new_name("Form"));
  form.set("BBox", cos::Object(cos::Array{cos::Object(0), cos::Object(0), cos::Object(200), cos::Object(200)}));
  const auto form_id = doc.add_object(cos::Object(cos::Stream::create(
      form, "BT /F1 12 Tf 10 10 Td (inside) Tj ET q 50 0 0 50 0 0 cm /Im Do Q /Fm Do 0 0 100 100 re f")));

  cos::Dictionary font;
  font.set("Type", cos::Object::new_name("Font"));
  font.set("Subtype", cos::Object::new_name("Type1"));
  font.set("BaseFont", cos::Object::new_name("Helvetica"));
  cos::Dictionary fonts;
  fonts.set("F1", cos::Object::reference(doc.add_object(cos::Object(font))));
  cos::Dictionary xobjects;
  xobjects.set("Im", cos::Object::reference(image_id));
  xobjects.set("Fm", cos::Object::reference(form_id));
  cos::Dictionary properties;
  properties.set("oc1", cos::Object::reference(ocg_id));
  cos::Dictionary resources;
  resources.set("Font", cos::Object(fonts));
  resources.set("XObject", cos::Object(xobjects));
  resources.set("Properties", cos::Object(properties));
  return resources;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // First byte: the mode and how many pieces; then one byte per piece end.
  const std::uint8_t mode = data[0];
  const std::size_t segments = 1 + (mode >> 4) % 3;
  if (size < 1 + segments) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data + 1 + segments), size - 1 - segments);
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < segments; ++i) ends.push_back(body.size() * data[1 + i] / 255);
  std::sort(ends.begin(), ends.end());
  ends.back() = body.size();
  std::vector<cos::Bytes> pieces;
  std::size_t start = 0;
  for (const std::size_t end : ends) {
    pieces.emplace_back(body.substr(start, end - start));
    start = end;
  }

  auto doc = cos::Document::new_empty();
  const cos::Dictionary resources = resources_for(doc);
  redact::ApplyReport report;
  redact::RewriteState state({{40, 40, 120, 120}, {0, 0, 20, 600}, {300, 300, 300, 300}}, (mode & 1) != 0, report);
  state.hidden_text = (mode & 2) != 0;
  state.page_area = {0, 0, 612, 792};
  state.remove_hidden_content = (mode & 4) != 0;
  if ((mode & 8) != 0) state.hidden_groups.insert({4, 0});
  const auto result = redact::redact_rewrite_content(doc, state, pieces, resources, redact::GraphicsState::initial());
  if (result.pieces.size() != pieces.size()) std::abort();
  for (const auto& piece : result.pieces)
    if (piece) (void)content::parse(*piece);
  return 0;
}
