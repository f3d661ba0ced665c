#pragma once
// The AcroForm's NeedAppearances request, which asks viewers to rebuild the
// widget appearances themselves, and the tests in front of it.

#include <cos/document.hpp>

#include "forms/error.hpp"

namespace quill::forms {

// Sets NeedAppearances true, unless the document claims PDF/A or has the
// flag already; a document without an AcroForm is left as it is.
std::expected<void, Error> request_appearance_regeneration(cos::Document& document);
inline std::expected<void, Error> set_need_appearances(cos::Document& document) {
  return request_appearance_regeneration(document);
}
// The catalog's /Metadata stream holds the bytes "pdfaid:part".
bool claims_pdfa(const cos::Document& document);
// The AcroForm's NeedAppearances when it is a Boolean; false otherwise.
bool need_appearances(const cos::Document& document);

}  // namespace quill::forms
