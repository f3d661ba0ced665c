// Small PDF files written by the tests themselves.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <cos/shared_bytes.hpp>
#include <testkit/pdf_file.hpp>

namespace quill::test {

struct TestPage {
  double width = 612;
  double height = 792;
  std::string content;  // the content stream; Helvetica is /F1
  std::string extra;    // more page dictionary entries, e.g. "/Rotate 90"
  std::string resources = "<< /Font << /F1 3 0 R >> >>";
};

using testkit::assemble_pdf;

// One indirect object per entry; the trailer points at object 1.
inline std::string build_pdf(const std::vector<TestPage>& pages, const std::vector<std::string>& extra_objects = {}) {
  std::vector<std::string> objects;
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("");  // the page tree, filled in below
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (const auto& extra : extra_objects) objects.push_back(extra);
  std::string kids;
  for (const TestPage& page : pages) {
    const std::size_t content_number = objects.size() + 1;
    objects.push_back("<< /Length " + std::to_string(page.content.size()) + " >>\nstream\n" + page.content +
                      "\nendstream");
    std::ostringstream dict;
    dict << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " << page.width << " " << page.height << "] /Contents "
         << content_number << " 0 R /Resources " << page.resources << " " << page.extra << " >>";
    objects.push_back(dict.str());
    kids += std::to_string(objects.size()) + " 0 R ";
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";

  return assemble_pdf(objects);
}

inline cos::SharedBytes shared(const std::string& bytes) {
  return cos::SharedBytes::from_copy(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

inline std::optional<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quill-render-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline bool have_program(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string page_text(double x, double y, const std::string& words, int size = 24) {
  std::ostringstream s;
  s << "BT /F1 " << size << " Tf " << x << " " << y << " Td (" << words << ") Tj ET";
  return s.str();
}

}  // namespace quill::test
