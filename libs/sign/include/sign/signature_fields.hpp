#pragma once
// The signature fields of a document, listed from the form's field tree, and
// whether a field's value is a signature. Signing, verification and the
// engine's signed-document checks all start from this list.
//
// Pure; any thread (reads the document through its const operations). The
// list owns clones of the dictionaries; nothing refers back into the document.

#include <optional>
#include <string>
#include <vector>

#include <cos/document.hpp>

namespace quill::sign {

struct SignatureWidget {
  bool indirect = false;  // reached through a reference, so `id` names it
  cos::ObjectId id;
  cos::Dictionary dictionary;
};

struct SignatureField {
  std::string name;  // the full field name, partial names joined with "."
  cos::Dictionary dictionary;  // the field's own entries, nothing inherited
  std::vector<SignatureWidget> widgets;  // a merged field/widget comes first
  bool indirect = false;
  cos::ObjectId id;  // meaningful when `indirect`
  // The field's /V is a dictionary (field_value_dictionary): it holds a signature.
  bool is_signed = false;
};

// Pre-order over /AcroForm /Fields and /Kids; a field reached again through a
// reference is skipped, which also ends reference cycles. A document without
// a usable form gives an empty list.
std::vector<SignatureField> signature_fields(const cos::Document& document);

// The field's /V as a dictionary (a stream's dictionary too), after
// resolving a reference; none when absent or of another kind.
std::optional<cos::Dictionary> field_value_dictionary(const cos::Dictionary& field, const cos::Document& document);

// /V is a boolean, number, string, name or array: something other than a
// signature is stored in the field.
bool field_has_foreign_value(const cos::Dictionary& field, const cos::Document& document);

// A signature dictionary: /Type /Sig or /DocTimeStamp, or no /Type with a
// /ByteRange array and a /Contents string.
bool is_signature_dictionary(const cos::Dictionary& dictionary);

// Whether any signature field holds a signature.
bool has_signed_field(const std::vector<SignatureField>& fields);

}  // namespace quill::sign
