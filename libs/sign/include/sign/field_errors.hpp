#pragma once
// The fixed errors with which the certificate and key readers name a field
// that is missing or unreadable, and the DocMDP reference lookup.

#include <optional>
#include <span>

#include "cos/document.hpp"
#include "cos/object.hpp"
#include "sign/error.hpp"

namespace quill::sign {

SignError serial_field_error();
SignError issuer_field_error();
SignError validity_field_error();
SignError subject_field_error();
SignError public_key_field_error();
SignError key_algorithm_field_error();
SignError ec_private_key_field_error();
SignError ec_curve_field_error();
// The underlying error is dropped: the detail is only the key kind.
SignError p256_key_field_error(const SignError& dropped);
SignError p384_key_field_error(const SignError& dropped);

// The first /Reference entry whose /TransformMethod is the name /DocMDP (a
// copy of its entries); references resolve through the document.
std::optional<cos::Dictionary> find_docmdp_reference(const cos::Document& document,
                                                      std::span<const cos::Object> references);

}  // namespace quill::sign
