#include "forms/appearance_flag.hpp"

#include "forms/form_model.hpp"
#include "forms/limits.hpp"
#include "read_helpers.hpp"

namespace quill::forms {

bool claims_pdfa(const cos::Document& document) {
  const auto root = document.trailer.get_reference("Root");
  if (!root) return false;
  const auto catalog = document.get_object(root->number);
  const auto* dict = detail::dict_of(*catalog);
  if (!dict) return false;
  const auto metadata = detail::resolve_entry(document, *dict, "Metadata");
  const auto* stream = metadata->as_stream();
  if (!stream) return false;
  const auto bytes = stream->decode_lenient(limits::value_stream_limit);
  if (!bytes) return false;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  return text.find("pdfaid:part") != std::string_view::npos;
}

bool need_appearances(const cos::Document& document) {
  const auto acroform = acroform_dictionary(document);
  if (!acroform) return false;
  return detail::resolve_entry(document, *acroform, "NeedAppearances")->as_bool().value_or(false);
}

std::expected<void, Error> request_appearance_regeneration(cos::Document& document) {
  if (claims_pdfa(document) || need_appearances(document)) return {};
  const auto root = document.trailer.get_reference("Root");
  if (!root) return {};
  const auto catalog = document.get_object(root->number);
  const auto* dict = detail::dict_of(*catalog);
  if (!dict) return {};
  const auto* entry = dict->get("AcroForm");
  if (!entry) return {};
  if (entry->is_dictionary()) {
    cos::Object copy = catalog->clone();
    cos::Dictionary* catalog_dict = copy.as_dictionary_mut();
    if (!catalog_dict) catalog_dict = &copy.as_stream_mut()->dict;
    catalog_dict->get_mut("AcroForm")->as_dictionary_mut()->set("NeedAppearances", cos::Object(true));
    document.set_object(root->number, root->generation, std::move(copy));
    return {};
  }
  if (const auto id = entry->as_reference()) {
    cos::Object copy = document.get_object(id->number)->clone();
    cos::Dictionary* acroform = copy.as_dictionary_mut();
    if (!acroform)
      if (auto* stream = copy.as_stream_mut()) acroform = &stream->dict;
    if (!acroform) return std::unexpected(Error::cos(cos::Error::not_a_dictionary(*id)));
    acroform->set("NeedAppearances", cos::Object(true));
    document.set_object(id->number, id->generation, std::move(copy));
  }
  return {};
}

}  // namespace quill::forms
