#pragma once
// Small PDF documents written from object texts for the form tests.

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
  std::string out = "%PDF-1.7\n";
  std::map<std::uint32_t, std::size_t> offsets;
  std::uint32_t size = 1;
  for (const auto& [number, body] : objects) {
    offsets[number] = out.size();
    out += fmt::format("{} 0 obj\n{}\nendobj\n", number, body);
    size = std::max(size, number + 1);
  }
  const std::size_t xref = out.size();
  out += fmt::format("xref\n0 {}\n", size);
  for (std::uint32_t n = 0; n < size; ++n) {
    auto it = offsets.find(n);
    if (it == offsets.end())
      out += fmt::format("{:010} {:05} f \n", 0, n == 0 ? 65535 : 0);
    else
      out += fmt::format("{:010} 00000 n \n", it->second);
  }
  out += fmt::format("trailer\n<< /Size {} {} >>\nstartxref\n{}\n%%EOF\n", size, trailer, xref);
  return out;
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
