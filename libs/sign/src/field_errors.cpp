#include "sign/field_errors.hpp"

namespace quill::sign {

SignError serial_field_error() { return SignError::malformed("serial"); }
SignError issuer_field_error() { return SignError::malformed("issuer"); }
SignError validity_field_error() { return SignError::malformed("validity"); }
SignError subject_field_error() { return SignError::malformed("subject"); }
SignError public_key_field_error() { return SignError::malformed("public key"); }
SignError key_algorithm_field_error() { return SignError::malformed("key algorithm"); }
SignError ec_private_key_field_error() { return SignError::malformed("ECPrivateKey"); }
SignError ec_curve_field_error() { return SignError::malformed("EC curve"); }
SignError p256_key_field_error(const SignError&) { return SignError::malformed("P-256 key"); }
SignError p384_key_field_error(const SignError&) { return SignError::malformed("P-384 key"); }

std::optional<cos::Dictionary> find_docmdp_reference(const cos::Document& document,
                                                      std::span<const cos::Object> references) {
  for (const auto& element : references) {
    cos::ObjectPtr resolved;
    const cos::Object* object = &element;
    if (element.is_reference()) {
      resolved = document.resolve(element);
      object = resolved.get();
    }
    if (!object) continue;
    const cos::Dictionary* dict = object->as_dictionary();
    if (!dict)
      if (const auto* stream = object->as_stream()) dict = &stream->dict;
    if (!dict) continue;
    const cos::Object* method = dict->get("TransformMethod");
    if (method && method->is_name("DocMDP")) return *dict;
  }
  return std::nullopt;
}

}  // namespace quill::sign
