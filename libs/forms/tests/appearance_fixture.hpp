#pragma once
// A one-page form with one field (object 10) for the appearance tests, and
// readers of the streams they produce.

#include <string>

#include <gtest/gtest.h>

#include "forms/form_model.hpp"
#include "test_pdf.hpp"

namespace forms_test {

// `field` is object 10, listed in /Fields and on the page; `extra` objects
// from 11 on. `acroform_extra` goes into the AcroForm dictionary.
inline cos::Document form_document(const std::string& field, const std::map<std::uint32_t, std::string>& extra = {},
                                   const std::string& acroform_extra = "/DR << /Font << /Helv 3 0 R >> >>",
                                   const std::string& catalog_extra = "") {
  std::map<std::uint32_t, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R] /DA (/Helv 0 Tf 0 g) " + acroform_extra +
              " >> " + catalog_extra + " >>"},
      {2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>"},
      {3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"},
      {4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [10 0 R] >>"},
      {10, field}};
  for (const auto& [n, text] : extra) objects[n] = text;
  return make_document(objects);
}

inline std::string decoded(const cos::Stream& stream) {
  const auto bytes = stream.decode_lenient(1 << 24);
  if (!bytes) return "";
  return std::string(bytes->begin(), bytes->end());
}

inline std::string decoded(const cos::Document& doc, const cos::Object& reference) {
  const auto id = reference.as_reference();
  if (!id) return "";
  const auto object = doc.get_object(id->number);
  const auto* stream = object->as_stream();
  return stream ? decoded(*stream) : "";
}

inline const forms::FormField& only_field(const forms::FormModel& model) {
  if (model.fields.empty()) {
    static forms::FormField none;
    ADD_FAILURE() << "no field";
    return none;
  }
  return model.fields.front();
}

}  // namespace forms_test
