// Files with numbered text pages for the session queries, new documents,
// conversion, splitting and quick-fix tests, and qpdf-made copies of them.
#pragma once

#include <fmt/format.h>

#include <string>
#include <vector>

#include "engine_fixture.hpp"

namespace quill::engine::test {

// Objects: 1 catalog, 2 page tree, 3 font, pages from 4, their contents
// after them; extra objects are numbered from first_extra(n). Each page
// reads "Page {i} text".
inline std::uint32_t first_extra(int pages) { return static_cast<std::uint32_t>(4 + 2 * pages); }
inline std::uint32_t page_object(int index) { return static_cast<std::uint32_t>(4 + index); }

inline std::string text_pages_pdf(int pages, const std::string& catalog_extra = "",
                                  const std::vector<std::string>& extra_objects = {},
                                  const std::string& trailer_extra = "",
                                  const std::vector<std::string>& page_extras = {}) {
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += fmt::format("{} 0 R ", page_object(i));
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>",
      fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  for (int i = 0; i < pages; ++i) {
    const std::string extra = i < static_cast<int>(page_extras.size()) ? page_extras[i] : "";
    objects.push_back(fmt::format(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents {} 0 R /Resources << /Font << /F1 3 0 R >> "
        ">> {} >>",
        4 + pages + i, extra));
  }
  for (int i = 0; i < pages; ++i)
    objects.push_back(testkit::stream_object("", fmt::format("BT /F1 24 Tf 72 700 Td (Page {} text) Tj ET", i + 1)));
  for (const auto& extra : extra_objects) objects.push_back(extra);
  return assemble_pdf(objects, trailer_extra);
}

// The file written to the folder and passed through qpdf with the arguments
// (placed before the file names); empty when qpdf fails.
inline std::string qpdf_copy(const TempDir& dir, const std::string& bytes, const std::string& arguments,
                             const std::string& stem = "copy") {
  write_file(dir / (stem + "-in.pdf"), bytes);
  const auto out = dir / (stem + ".pdf");
  const auto result = run(fmt::format("qpdf {} {} {}", arguments, (dir / (stem + "-in.pdf")).string(), out.string()));
  if (result.status != 0 && result.status != 3) return {};
  return read_file(out);
}

}  // namespace quill::engine::test
