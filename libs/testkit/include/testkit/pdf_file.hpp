// Small PDF files written by tests and benchmarks, object by object.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace quill::testkit {

// A whole file of the given object bodies (numbered from 1) with a classic
// cross-reference table. `trailer` holds the trailer's entries besides /Size.
inline std::string assemble_pdf(const std::vector<std::string>& objects, std::string_view trailer = "/Root 1 0 R",
                                std::string_view version = "1.7") {
  std::string out = "%PDF-" + std::string(version) + "\n%\xE2\xE3\xCF\xD3\n";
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
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " " + std::string(trailer) +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// A stream object body with its /Length.
inline std::string stream_object(std::string_view dict_entries, std::string_view data) {
  return "<< " + std::string(dict_entries) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
         std::string(data) + "\nendstream";
}

}  // namespace quill::testkit
