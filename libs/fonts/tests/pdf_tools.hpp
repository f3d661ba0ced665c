// Running the PDF command-line tools (mutool, pdftotext, qpdf) from tests,
// and writing small PDF files by hand. Tests skip when a tool is missing.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <testkit/pdf_file.hpp>

namespace quill::fonts::test_support {

inline bool have_tool(const char* tool) {
  return std::system(fmt::format("command -v {} >/dev/null 2>&1", tool).c_str()) == 0;
}

// The standard output of a shell command; none when it exits non-zero.
inline std::optional<std::string> run_command(const std::string& command) {
  std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

// A fresh folder under the system's temporary folder, removed with the object.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() / fmt::format("quill-fonts-{:x}", rd());
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PDF file from object bodies numbered 1, 2, ...; object 1 must be the catalog.
inline std::string build_pdf(const std::vector<std::string>& objects) { return testkit::assemble_pdf(objects); }

using testkit::stream_object;

// The x positions and right edges of the characters in `mutool draw -F stext` output, in order.
struct StextChar {
  double x = 0;
  double right = 0;
};

inline std::vector<StextChar> stext_chars(const std::string& xml) {
  std::vector<StextChar> chars;
  std::size_t pos = 0;
  while ((pos = xml.find("<char quad=\"", pos)) != std::string::npos) {
    pos += 12;
    double q[8] = {};
    const std::size_t end = xml.find('"', pos);
    std::sscanf(xml.substr(pos, end - pos).c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf", &q[0], &q[1], &q[2], &q[3],
                &q[4], &q[5], &q[6], &q[7]);
    const std::size_t x_at = xml.find(" x=\"", end);
    chars.push_back({std::strtod(xml.c_str() + x_at + 4, nullptr), q[2]});
    pos = end;
  }
  return chars;
}

}  // namespace quill::fonts::test_support
