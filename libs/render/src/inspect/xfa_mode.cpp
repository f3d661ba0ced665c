#include "render/xfa_mode.hpp"

#include <cos/utf8.hpp>

#include "render/info_entries.hpp"
#include "render/inspection_values.hpp"
#include "render/limits.hpp"

namespace quill::render {
namespace {

std::string utf16_text(std::span<const std::uint8_t> data, bool big_endian) {
  std::string out;
  const std::size_t units = data.size() / 2;  // an odd last byte is ignored
  auto unit = [&](std::size_t i) -> char32_t {
    const std::uint8_t a = data[2 * i], b = data[2 * i + 1];
    return big_endian ? (char32_t{a} << 8 | b) : (char32_t{b} << 8 | a);
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      const char32_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cos::utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    cos::utf8::append(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
  }
  return out;
}

std::string_view as_chars(std::span<const std::uint8_t> data) {
  return std::string_view(reinterpret_cast<const char*>(data.data()), data.size());
}

// The configuration packet of an /XFA value: the stream itself, or the one
// after the string "config" in an array.
const cos::Stream* configuration(const ObjectSource& source, const cos::Object& xfa) {
  const cos::Object& value = resolve_or_self(source, xfa);
  if (const cos::Stream* stream = value.as_stream()) return stream;
  const cos::Array* array = value.as_array();
  if (array == nullptr) return nullptr;
  for (std::size_t i = 0; i < array->size(); ++i) {
    const cos::String* name = resolve_or_self(source, (*array)[i]).as_string();
    if (name == nullptr || name->bytes != "config") continue;
    if (i + 1 >= array->size()) return nullptr;
    return resolve_or_self(source, (*array)[i + 1]).as_stream();
  }
  return nullptr;
}

bool dynamic_render_forbidden(const ObjectSource& source, const cos::Object& xfa) {
  const cos::Stream* config = configuration(source, xfa);
  if (config == nullptr) return false;
  std::string text;
  if (config->dict.contains_key("Filter")) {
    auto decoded = config->decode_lenient(max_xfa_config_bytes);
    if (!decoded) return false;
    text = xml_packet_text(*decoded);
  } else {
    auto data = config->data.bytes();
    if (data.size() > max_xfa_config_bytes) data = data.first(max_xfa_config_bytes);
    text = xml_packet_text(data);
  }
  static constexpr std::string_view with_xdp[] = {"xdp", "config", "acrobat", "acrobat7", "dynamicRender"};
  static constexpr std::string_view without[] = {"config", "acrobat", "acrobat7", "dynamicRender"};
  auto value = xml_element_text(text, with_xdp);
  if (!value) value = xml_element_text(text, without);
  return value == "forbidden";
}

}  // namespace

std::string xml_packet_text(std::span<const std::uint8_t> data) {
  if (data.size() < 2) return lossy_utf8(as_chars(data));
  if (data[0] == 0xFF && data[1] == 0xFE) return utf16_text(data.subspan(2), false);
  if (data[0] == 0xFE && data[1] == 0xFF) return utf16_text(data.subspan(2), true);
  if (data[0] == 0x3C && data[1] == 0x00) return utf16_text(data, false);
  if (data[0] == 0x00 && data[1] == 0x3C) return utf16_text(data, true);
  if (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) return lossy_utf8(as_chars(data.subspan(3)));
  return lossy_utf8(as_chars(data));
}

void collect_xfa_mode(const InspectContext& context, const cos::Dictionary& catalog, DocumentInspection& report) {
  const ObjectSource& source = context.source;
  bool needs_rendering = false;
  if (const cos::Object* needs = catalog.get("NeedsRendering")) {
    needs_rendering = entry_bool(source, *needs).value_or(false);
  }
  const cos::Dictionary* form = entry_dictionary(source, catalog, "AcroForm");
  if (form == nullptr) return;
  const cos::Object* xfa = form->get("XFA");
  if (xfa == nullptr) return;
  const bool forbidden = dynamic_render_forbidden(source, *xfa);
  report.xfa_forbidden = forbidden;
  report.xfa_render_required = needs_rendering || (report.fields.empty() && !forbidden);
}

}  // namespace quill::render
