#pragma once
// Small PDF documents written from object texts for the form tests.

#include <testkit/pdf_file.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cos/document.hpp>

namespace forms_test {

using namespace quill;

// Objects by number; the trailer's /Root is object 1 unless `trailer` says
// otherwise.
inline std::string pdf_text(const std::map<std::uint32_t, std::string>& objects,
                            const std::string& trailer = "/Root 1 0 R") {
  return testkit::assemble_numbered_pdf(objects, trailer);
}

inline cos::Document load_bytes(const std::string& bytes) {
  auto buffer = std::make_shared<const cos::Buffer>(bytes.begin(), bytes.end());
  auto doc = cos::Document::load(buffer, cos::SecuritySource::none());
  if (!doc) ADD_FAILURE() << doc.error().message();
  return std::move(*doc);
}

inline cos::Document make_document(const std::map<std::uint32_t, std::string>& objects,
                                   const std::string& trailer = "/Root 1 0 R") {
  return load_bytes(pdf_text(objects, trailer));
}

}  // namespace forms_test
