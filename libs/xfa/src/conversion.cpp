#include "xfa/conversion.hpp"

namespace quill::xfa {

XfaState detect_xfa_state(const cos::Document& document) {
  const auto root = document.root_reference();
  if (!root) return XfaState::None;
  const cos::ObjectPtr catalog = document.get_object(root->number);
  const cos::Dictionary* catalog_dict = catalog->dictionary_or_stream_dict();
  if (catalog_dict == nullptr) return XfaState::None;
  const cos::Object* acroform_entry = catalog_dict->get("AcroForm");
  if (acroform_entry == nullptr) return XfaState::None;
  const auto acroform = document.get_dictionary(*acroform_entry);
  if (!acroform || !acroform->contains_key("XFA")) return XfaState::None;
  if (const cos::Object* needs = catalog_dict->get("NeedsRendering"))
    if (document.resolve(*needs)->as_bool() == true) return XfaState::Dynamic;
  return XfaState::Static;
}

std::expected<void, XfaError> convert_document(cos::Document& document) {
  const XfaState state = detect_xfa_state(document);
  if (state == XfaState::None) return {};
  if (state == XfaState::Dynamic) return std::unexpected(XfaError{XfaError::Kind::DynamicForm});
  const cos::ObjectId root = *document.root_reference();
  cos::Object catalog = document.get_object(root.number)->clone();
  cos::Dictionary* catalog_dict = catalog.dictionary_or_stream_dict_mut();
  // detect_xfa_state found an XFA entry, so the catalog is a dictionary.
  if (catalog_dict == nullptr) return {};
  const cos::Object acroform_entry = *catalog_dict->get("AcroForm");
  catalog_dict->remove("NeedsRendering");
  if (const auto id = acroform_entry.as_reference()) {
    cos::Object acroform = document.get_object(id->number)->clone();
    if (cos::Dictionary* dict = acroform.dictionary_or_stream_dict_mut()) {
      dict->remove("XFA");
      document.set_object(id->number, id->generation, std::move(acroform));
    }
  } else if (cos::Dictionary* dict = catalog_dict->get_mut("AcroForm")->as_dictionary_mut()) {
    dict->remove("XFA");
  }
  document.set_object(root.number, root.generation, std::move(catalog));
  return {};
}

}  // namespace quill::xfa
