// Small PDF files written by tests and benchmarks, object by object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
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

// A file of objects by number, numbers missing in between written as free
// entries. `trailer` holds the trailer's entries besides /Size.
inline std::string assemble_numbered_pdf(const std::map<std::uint32_t, std::string>& objects,
                                         std::string_view trailer = "/Root 1 0 R") {
  std::string out = "%PDF-1.7\n";
  std::map<std::uint32_t, std::size_t> offsets;
  std::uint32_t size = 1;
  for (const auto& [number, body] : objects) {
    offsets[number] = out.size();
    out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    if (number + 1 > size) size = number + 1;
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(size) + "\n";
  for (std::uint32_t n = 0; n < size; ++n) {
    char line[32];
    auto it = offsets.find(n);
    if (it == offsets.end())
      std::snprintf(line, sizeof line, "%010d %05d f \n", 0, n == 0 ? 65535 : 0);
    else
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", it->second);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(size) + " " + std::string(trailer) + " >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// A stream object body with its /Length.
inline std::string stream_object(std::string_view dict_entries, std::string_view data) {
  return "<< " + std::string(dict_entries) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
         std::string(data) + "\nendstream";
}

}  // namespace quill::testkit
