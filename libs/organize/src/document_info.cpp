#include "organize/document_info.hpp"

#include <algorithm>

#include <cos/text_string.hpp>
#include <cos/utf8.hpp>
#include <fmt/format.h>

#include "organize/object_edit.hpp"
#include "organize/xmp_text.hpp"
#include "white_space.hpp"

namespace quill::organize {
namespace {

constexpr std::string_view dc_namespace = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view xmp_namespace = "http://ns.adobe.com/xap/1.0/";
constexpr std::string_view pdf_namespace = "http://ns.adobe.com/pdf/1.3/";

struct Mirror {
  std::string_view key;
  std::string_view property;
  std::string_view name_space;
  XmpValueForm form;
};

constexpr std::array<Mirror, 6> mirrors = {{
    {"Title", "dc:title", dc_namespace, XmpValueForm::LanguageAlternative},
    {"Author", "dc:creator", dc_namespace, XmpValueForm::OrderedArray},
    {"Subject", "dc:description", dc_namespace, XmpValueForm::LanguageAlternative},
    {"Creator", "xmp:CreatorTool", xmp_namespace, XmpValueForm::Simple},
    {"Keywords", "pdf:Keywords", pdf_namespace, XmpValueForm::Simple},
    {"Producer", "pdf:Producer", pdf_namespace, XmpValueForm::Simple},
}};

bool forbidden_in_name(char32_t c) {
  if (detail::is_white_space(c) || c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  return std::u32string_view(U"()<>[]{}/%#").find(c) != std::u32string_view::npos;
}

// A character as a quoted literal: '#', ' ', '\t', '\u{1f}'.
std::string quoted_char(char32_t c) {
  switch (c) {
    case '\t': return "'\\t'";
    case '\n': return "'\\n'";
    case '\r': return "'\\r'";
    case '\'': return "'\\''";
    case '\\': return "'\\\\'";
    case 0: return "'\\0'";
    default: break;
  }
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c > 0x7F && detail::is_white_space(c) && c != 0x20))
    return fmt::format("'\\u{{{:x}}}'", static_cast<std::uint32_t>(c));
  std::string out = "'";
  cos::utf8::append(out, c);
  out += '\'';
  return out;
}

// The trailer's Info resolved: a dictionary (or a stream's dictionary).
std::optional<cos::Dictionary> info_dictionary(const cos::Document& document) {
  const cos::Object* info = document.trailer.get("Info");
  if (!info) return std::nullopt;
  cos::ObjectPtr resolved = document.resolve(*info);
  if (!resolved) return std::nullopt;
  const cos::Dictionary* dict = dictionary_of(*resolved);
  if (!dict) return std::nullopt;
  return *dict;
}

std::string trim_nul_and_space(std::string_view text) {
  for (;;) {
    std::string_view trimmed = detail::trim_white_space(text);
    while (!trimmed.empty() && trimmed.front() == '\0') trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == '\0') trimmed.remove_suffix(1);
    if (trimmed.size() == text.size()) return std::string(trimmed);
    text = trimmed;
  }
}

}  // namespace

bool is_standard_info_key(std::string_view key) {
  return std::find(STANDARD_INFO_KEYS.begin(), STANDARD_INFO_KEYS.end(), key) != STANDARD_INFO_KEYS.end();
}

Result<void> check_custom_property_name(std::string_view name) {
  if (name.empty()) return std::unexpected(Error::failed("a custom property needs a name"));
  if (is_standard_info_key(name))
    return std::unexpected(Error::failed(fmt::format("{} is a standard document property, not a custom one", name)));
  if (name.size() > 127) return std::unexpected(Error::failed("a custom property name is at most 127 bytes"));
  for (std::size_t pos = 0; pos < name.size();) {
    char32_t c = cos::utf8::next(name, pos);
    if (forbidden_in_name(c))
      return std::unexpected(Error::failed(fmt::format("a custom property name can't contain {}", quoted_char(c))));
  }
  return {};
}

std::optional<EditablePacket> editable_xmp_packet(const cos::Document& document) {
  auto root = document.trailer.get_reference("Root");
  if (!root) return std::nullopt;
  cos::ObjectPtr catalog = document.get_object(root->number);
  const cos::Dictionary* catalog_dict = catalog ? dictionary_of(*catalog) : nullptr;
  if (!catalog_dict) return std::nullopt;
  auto metadata = catalog_dict->get_reference("Metadata");
  if (!metadata) return std::nullopt;
  cos::ObjectPtr object = document.get_object(metadata->number);
  if (!object || !object->is_stream()) return std::nullopt;
  auto decoded = object->as_stream()->decode_lenient(XMP_EDIT_LIMIT);
  if (!decoded) return std::nullopt;
  std::string text(decoded->begin(), decoded->end());
  if (cos::utf8::lossy(text) != text) return std::nullopt;
  return EditablePacket{cos::ObjectId{metadata->number, document.generation_of(metadata->number)},
                        object->as_stream()->dict, std::move(text)};
}

void write_xmp_packet(cos::Document& document, const EditablePacket& packet, std::string_view text) {
  cos::Dictionary dict = packet.dictionary;
  for (std::string_view key : {"Filter", "DecodeParms", "DL", "Length"}) dict.remove(key);
  document.set_object(packet.id.number, packet.id.generation, cos::Object(cos::Stream::create(std::move(dict), text)));
}

Result<void> set_info_entry(cos::Document& document, std::string_view key, std::optional<cos::Object> value) {
  const cos::Object* info = document.trailer.get("Info");
  if (info && info->is_reference()) {
    const cos::ObjectId id = *info->as_reference();
    cos::ObjectPtr object = document.get_object(id.number);
    if (object && dictionary_of(*object)) {
      cos::Object copy = object->clone();
      cos::Dictionary* dict = dictionary_of(copy);
      if (value)
        dict->set(key, std::move(*value));
      else
        dict->remove(key);
      document.set_object(id.number, id.generation, std::move(copy));
      return {};
    }
  }
  if (!value) {
    // A direct Info dictionary loses the key in place; it stays direct.
    if (info && info->is_dictionary()) {
      cos::Dictionary dict = *info->as_dictionary();
      if (dict.remove(key)) document.trailer.set("Info", cos::Object(std::move(dict)));
    }
    return {};
  }
  cos::Dictionary dict;
  if (info && info->is_dictionary()) dict = *info->as_dictionary();
  dict.set(key, std::move(*value));
  const std::uint32_t number = document.add_dictionary(std::move(dict));
  document.trailer.set("Info", cos::Object::reference(number, 0));
  return {};
}

std::optional<std::string> info_text(const cos::Document& document, std::string_view key) {
  auto dict = info_dictionary(document);
  if (!dict) return std::nullopt;
  const cos::Object* entry = dict->get(key);
  if (!entry) return std::nullopt;
  cos::ObjectPtr value = document.resolve(*entry);
  if (!value || !value->is_string()) return std::nullopt;
  return cos::decode_text_string(value->as_string()->bytes);
}

std::vector<CustomProperty> custom_properties(const cos::Document& document) {
  std::vector<CustomProperty> out;
  auto dict = info_dictionary(document);
  if (!dict) return out;
  for (const cos::DictEntry& entry : dict->entries()) {
    if (out.size() >= MAX_CUSTOM_PROPERTIES) break;
    if (is_standard_info_key(entry.key)) continue;
    cos::ObjectPtr value = document.resolve(entry.value);
    if (!value || !value->is_string()) continue;
    std::string text = trim_nul_and_space(cos::decode_text_string(value->as_string()->bytes));
    if (text.empty()) continue;
    out.push_back({cos::utf8::lossy(entry.key), std::move(text)});
  }
  return out;
}

Result<void> set_document_property(cos::Document& document, std::string_view key, std::string_view value) {
  if (!is_standard_info_key(key)) {
    if (auto checked = check_custom_property_name(key); !checked) return checked;
  }
  const std::string_view trimmed = detail::trim_white_space(value);
  std::optional<cos::Object> object;
  if (!trimmed.empty()) {
    if (key == "Trapped") {
      // The file format defines Trapped as a name.
      if (trimmed != "True" && trimmed != "False" && trimmed != "Unknown")
        return std::unexpected(Error::invalid_input("Trapped must be True, False or Unknown"));
      object = cos::Object::new_name(trimmed);
    } else {
      object = cos::text_string_object(trimmed);
    }
  }
  if (auto written = set_info_entry(document, key, std::move(object)); !written) return written;

  auto mirror = std::find_if(mirrors.begin(), mirrors.end(), [&](const Mirror& m) { return m.key == key; });
  if (mirror == mirrors.end()) return {};
  auto packet = editable_xmp_packet(document);
  if (!packet) return {};
  std::optional<std::string_view> new_value;
  if (!trimmed.empty()) new_value = trimmed;
  if (auto text = xmp_set_property(packet->text, mirror->property, mirror->name_space, mirror->form, new_value))
    write_xmp_packet(document, *packet, *text);
  return {};
}

Result<void> remove_identification(cos::Document& document, ConformanceStandard standard) {
  static constexpr std::array<std::string_view, 4> pdfa = {"pdfaid:part", "pdfaid:conformance", "pdfaid:amd",
                                                           "pdfaid:rev"};
  static constexpr std::array<std::string_view, 2> pdfx = {"pdfxid:GTS_PDFXVersion", "pdfxid:GTS_PDFXConformance"};
  const bool is_a = standard == ConformanceStandard::PdfA;

  bool packet_changed = false;
  if (auto packet = editable_xmp_packet(document)) {
    std::string text = packet->text;
    auto remove_all = [&](std::string_view property) {
      while (auto next = xmp_set_property(text, property, "", XmpValueForm::Simple, std::nullopt)) {
        text = std::move(*next);
        packet_changed = true;
      }
    };
    if (is_a)
      for (auto property : pdfa) remove_all(property);
    else
      for (auto property : pdfx) remove_all(property);
    if (packet_changed) write_xmp_packet(document, *packet, text);
  }
  if (is_a) {
    if (packet_changed) return {};
    return std::unexpected(Error::failed("the document doesn't declare PDF/A"));
  }
  bool info_changed = false;
  for (std::string_view key : {"GTS_PDFXVersion", "GTS_PDFXConformance"}) {
    if (!info_text(document, key)) continue;
    if (auto removed = set_info_entry(document, key, std::nullopt); !removed) return removed;
    info_changed = true;
  }
  if (!packet_changed && !info_changed) return std::unexpected(Error::failed("the document doesn't declare PDF/X"));
  return {};
}

}  // namespace quill::organize
