// PDF files for the inspection tests, written object by object.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cos/document.hpp>
#include <cos/shared_bytes.hpp>

#include "inspect/mupdf_object_source.hpp"
#include "render/document_structure.hpp"
#include "render/inspect_context.hpp"
#include "render/object_source.hpp"

namespace quill::test {

// Objects numbered from 1 in the order added; `trailer` holds the trailer's
// entries besides /Size.
struct PdfBuilder {
  std::vector<std::string> objects;
  std::string trailer = "/Root 1 0 R";
  std::string version = "1.7";

  int add(std::string body) {
    objects.push_back(std::move(body));
    return static_cast<int>(objects.size());
  }
  void set(int number, std::string body) {
    if (objects.size() < static_cast<std::size_t>(number)) objects.resize(static_cast<std::size_t>(number));
    objects[static_cast<std::size_t>(number) - 1] = std::move(body);
  }
  int next() const { return static_cast<int>(objects.size()) + 1; }

  std::string build() const {
    std::string out = "%PDF-" + version + "\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      offsets.push_back(out.size());
      out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
      char line[32];
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
      out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " " + trailer + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
  }
};

inline std::string stream_object(const std::string& dict_entries, const std::string& data) {
  return "<< " + dict_entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A catalog (1), a page tree (2) and `pages` pages (3, 4, ...) of 612 x 792;
// `page_extra` goes into every page dictionary, `catalog_extra` into the
// catalog.
inline PdfBuilder simple_document(int pages, const std::string& catalog_extra = "",
                                  const std::string& page_extra = "") {
  PdfBuilder b;
  b.add("<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  b.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i) b.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + page_extra + " >>");
  return b;
}

inline cos::SharedBytes bytes_of(const std::string& text) {
  return cos::SharedBytes::from_copy(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

inline std::unique_ptr<render::CosObjectSource> cos_source(const std::string& pdf) {
  auto bytes = bytes_of(pdf);
  auto document = cos::Document::load(bytes.buffer(), cos::SecuritySource::none());
  if (!document) {
    ADD_FAILURE() << "cos load failed: " << document.error().message();
    return nullptr;
  }
  auto source = render::CosObjectSource::create(std::move(*document));
  if (!source) {
    ADD_FAILURE() << "source failed: " << source.error().message();
    return nullptr;
  }
  return std::move(*source);
}

inline std::unique_ptr<render::MupdfObjectSource> mupdf_source(const std::string& pdf) {
  auto source = render::MupdfObjectSource::load(bytes_of(pdf), std::nullopt);
  if (!source) {
    ADD_FAILURE() << "MuPDF load failed: " << source.error();
    return nullptr;
  }
  return std::move(*source);
}

// Which reading a test runs over.
enum class Reader { Own, Mupdf };

inline std::unique_ptr<render::ObjectSource> source_of(Reader reader, const std::string& pdf) {
  if (reader == Reader::Own) return cos_source(pdf);
  return mupdf_source(pdf);
}

inline std::string reader_name(const testing::TestParamInfo<Reader>& info) {
  return info.param == Reader::Own ? "Own" : "Mupdf";
}

// The structure reader's report over one reading of the file, with one
// page entry per page the reading finds.
inline render::DocumentInspection structure_of(const std::string& pdf, Reader reader = Reader::Own) {
  render::DocumentInspection report;
  auto source = source_of(reader, pdf);
  if (!source) return report;
  render::InspectContext context(*source);
  for (std::size_t i = 0; i < context.page_ids.size(); ++i) report.pages.push_back({std::to_string(i + 1)});
  render::collect_document_structure(context, report);
  return report;
}

}  // namespace quill::test
