#include "organize/production_properties.hpp"

#include <cos/utf8.hpp>
#include <cos/text_string.hpp>
#include <fmt/format.h>

#include "organize/document_info.hpp"
#include "organize/object_edit.hpp"
#include "organize/xmp_text.hpp"
#include "white_space.hpp"

namespace quill::organize {
namespace {

bool is_trapping_value(std::string_view text) { return text == "True" || text == "False" || text == "Unknown"; }

cos::Bytes bytes_of(const std::vector<std::uint8_t>& data) { return cos::Bytes(data.begin(), data.end()); }

OutputIntentSummary summary_of(const cos::Document& document, const cos::Object& element) {
  OutputIntentSummary summary;
  cos::ObjectPtr resolved = document.resolve(element);
  const cos::Dictionary* dict = resolved ? dictionary_of(*resolved) : nullptr;
  if (!dict) return summary;
  if (auto s = dict->get_name("S")) summary.subtype = cos::Bytes(*s);
  if (const cos::Object* id = dict->get("OutputConditionIdentifier")) {
    cos::ObjectPtr value = document.resolve(*id);
    if (value && value->is_string()) summary.condition_identifier = value->as_string()->bytes;
  }
  if (const cos::Object* profile = dict->get("DestOutputProfile")) {
    cos::ObjectPtr value = document.resolve(*profile);
    if (value && value->is_stream()) {
      const cos::Stream& stream = *value->as_stream();
      if (auto decoded = stream.decode_lenient(PRODUCTION_DECODE_LIMIT))
        summary.profile = bytes_of(*decoded);
      else
        summary.profile = cos::Bytes(stream.data.view());
    }
  }
  return summary;
}

}  // namespace

bool ProductionProperties::eq(const ProductionProperties& other) const {
  return output_intents == other.output_intents && pdfx_version == other.pdfx_version &&
         pdfx_conformance == other.pdfx_conformance && trapped == other.trapped;
}

std::optional<std::string> pdfx_property(const cos::Document& document, std::string_view info_key,
                                         std::optional<std::string_view> packet, std::string_view xmp_name) {
  if (auto text = info_text(document, info_key)) {
    std::string_view trimmed = detail::trim_white_space(*text);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  if (packet) return xmp_get_property(*packet, xmp_name);
  return std::nullopt;
}

ProductionProperties read_production_properties(const cos::Document& document) {
  ProductionProperties properties;
  std::optional<std::string> packet;
  if (auto root = document.trailer.get_reference("Root")) {
    cos::ObjectPtr catalog = document.get_object(root->number);
    if (const cos::Dictionary* dict = catalog ? dictionary_of(*catalog) : nullptr) {
      if (const cos::Object* intents = dict->get("OutputIntents")) {
        properties.output_intents_object = intents->clone();
        cos::ObjectPtr value = document.resolve(*intents);
        if (value && value->is_array())
          for (const cos::Object& element : *value->as_array())
            properties.output_intents.push_back(summary_of(document, element));
      }
      if (const cos::Object* metadata = dict->get("Metadata")) {
        cos::ObjectPtr value = document.resolve(*metadata);
        if (value && value->is_stream()) {
          if (auto decoded = value->as_stream()->decode_lenient(PRODUCTION_DECODE_LIMIT)) {
            packet = cos::utf8::lossy(std::string_view(reinterpret_cast<const char*>(decoded->data()), decoded->size()));
            properties.has_xmp = true;
          }
        }
      }
    }
  }

  if (const cos::Object* info = document.trailer.get("Info")) {
    cos::ObjectPtr resolved = document.resolve(*info);
    if (const cos::Dictionary* dict = resolved ? dictionary_of(*resolved) : nullptr) {
      if (const cos::Object* trapped = dict->get("Trapped")) {
        cos::ObjectPtr value = document.resolve(*trapped);
        std::optional<std::string_view> text;
        if (value && value->is_name()) text = value->as_name()->bytes;
        if (value && value->is_string()) text = value->as_string()->bytes;
        if (text && is_trapping_value(*text)) properties.trapped = std::string(*text);
      }
    }
  }
  if (!properties.trapped && packet) {
    auto value = xmp_get_property(*packet, "pdf:Trapped");
    if (value && is_trapping_value(*value)) properties.trapped = std::move(value);
  }
  std::optional<std::string_view> packet_view;
  if (packet) packet_view = *packet;
  properties.pdfx_version = pdfx_property(document, "GTS_PDFXVersion", packet_view, "pdfxid:GTS_PDFXVersion");
  properties.pdfx_conformance =
      pdfx_property(document, "GTS_PDFXConformance", packet_view, "pdfxid:GTS_PDFXConformance");
  return properties;
}

std::string new_xmp_packet(const cos::Document& target, const ProductionProperties& properties,
                           std::string_view version) {
  std::string out;
  out += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
  out += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n";
  out += "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
  out += "<rdf:Description rdf:about=\"\"\n";
  out += "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n";
  out += "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n";
  out += "xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\">\n";
  if (auto title = info_text(target, "Title"); title && !detail::trim_white_space(*title).empty())
    out += fmt::format("   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">{}</rdf:li></rdf:Alt></dc:title>\n",
                       xml_escape(*title));
  if (properties.trapped) out += fmt::format("   <pdf:Trapped>{}</pdf:Trapped>\n", *properties.trapped);
  out += fmt::format("   <pdfxid:GTS_PDFXVersion>{}</pdfxid:GTS_PDFXVersion>\n", xml_escape(version));
  if (properties.pdfx_conformance)
    out += fmt::format("   <pdfxid:GTS_PDFXConformance>{}</pdfxid:GTS_PDFXConformance>\n",
                       xml_escape(*properties.pdfx_conformance));
  out += "  </rdf:Description>\n";
  out += "</rdf:RDF>\n";
  out += "</x:xmpmeta>\n";
  out += "<?xpacket end=\"w\"?>";
  return out;
}

Result<void> apply_production_properties(cos::Document& target, const cos::Document* source,
                                         const ProductionProperties& properties, IdMap copy_map) {
  auto root = target.trailer.get_reference("Root");
  if (!root) return std::unexpected(Error::no_page_tree());

  if (properties.output_intents_object) {
    if (!source) return std::unexpected(Error::failed("the output intents' source document was not kept"));
    ImportContext context = ImportContext::create(*source, {});
    context.object_map = std::move(copy_map);
    auto copied = copy_object(context, target, *properties.output_intents_object);
    if (!copied) return std::unexpected(copied.error());
    if (auto set = set_object_entry(target, *root, "OutputIntents", std::move(*copied)); !set) return set;
  }
  if (!properties.pdfx_version) return {};

  if (auto set = set_info_entry(target, "GTS_PDFXVersion", cos::text_string_object(*properties.pdfx_version)); !set)
    return set;
  if (properties.pdfx_conformance) {
    if (auto set = set_info_entry(target, "GTS_PDFXConformance", cos::text_string_object(*properties.pdfx_conformance));
        !set)
      return set;
  }
  if (properties.trapped) {
    if (auto set = set_info_entry(target, "Trapped", cos::Object::new_name(*properties.trapped)); !set) return set;
  }
  if (properties.has_xmp) {
    cos::Dictionary dict;
    dict.set("Type", cos::Object::new_name("Metadata"));
    dict.set("Subtype", cos::Object::new_name("XML"));
    const std::string text = new_xmp_packet(target, properties, *properties.pdfx_version);
    const std::uint32_t number = target.add_object(cos::Object(cos::Stream::create(std::move(dict), text)));
    if (auto set = set_object_entry(target, *root, "Metadata", cos::Object::reference(number, 0)); !set) return set;
  }
  return {};
}

}  // namespace quill::organize
