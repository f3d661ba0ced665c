#pragma once
// The signature fields of a document and whether each holds a signature,
// read from the form's field tree without any cryptography. Enough to tell
// a signed document (which must never be rewritten in full) from an
// unsigned one.
//
// Pure; any thread (reads the document through its const operations).

#include <cos/document.hpp>
#include <string>
#include <vector>

namespace quill::sign {

struct SignatureField {
  std::string name;  // the full field name, partial names joined with "."
  cos::ObjectId id;  // the field dictionary
  // The field's /V is a signature dictionary: the field holds a signature.
  bool is_signed = false;
};

// Every field of /AcroForm /Fields whose /FT (inherited from its parents)
// is /Sig, in tree order. Fields reached twice, and levels beyond the
// depth limit, are skipped. A document without a form gives none.
std::vector<SignatureField> signature_fields(const cos::Document& document);

// A signature dictionary: /Type /Sig or /DocTimeStamp, or no /Type with a
// /ByteRange array and a /Contents string.
bool is_signature_dictionary(const cos::Dictionary& dictionary);

// Whether any signature field holds a signature.
bool has_signed_field(const std::vector<SignatureField>& fields);

}  // namespace quill::sign
