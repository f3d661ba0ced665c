#pragma once
// Documents for the organize tests: small files built from object bodies,
// real files loaded from disk, saving to a temporary folder, and running the
// check tools (qpdf, pdfinfo, pdftotext, mutool) when they are installed.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cos/document.hpp>
#include <cos/writer.hpp>

namespace fixture {

using namespace quill;
namespace fs = std::filesystem;

inline const fs::path libtasn1 = "/usr/share/doc/libtasn1-doc/libtasn1.pdf";
inline const fs::path mime_spec = "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf";
inline const fs::path corpus = QUILL_CORPUS_DIR;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool have_tool(std::string_view name) {
  return std::system(fmt::format("command -v {} >/dev/null 2>&1", name).c_str()) == 0;
}

struct RunResult {
  int status = -1;
  std::string out;
};

// The command's exit status and standard output (standard error dropped).
inline RunResult run_status(const std::string& command) {
  RunResult result;
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return result;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
  int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Standard output when the command exits with 0 or 3 (qpdf's warnings).
inline std::optional<std::string> run(const std::string& command) {
  auto r = run_status(command);
  if (r.status != 0 && r.status != 3) return std::nullopt;
  return r.out;
}

inline std::string quoted(const fs::path& p) {
  std::string out(1, '\'');
  out += p.string();
  out += '\'';
  return out;
}

class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() / fmt::format("organize-test-{}-{}", ::getpid(), counter++);
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  fs::path operator/(std::string_view name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline cos::BufferPtr buffer_of(std::string_view s) { return std::make_shared<const cos::Buffer>(s.begin(), s.end()); }

inline std::optional<cos::Document> load_bytes(std::string_view bytes) {
  auto loaded = cos::Document::load(buffer_of(bytes), cos::SecuritySource::none());
  if (!loaded) return std::nullopt;
  return std::move(*loaded);
}

inline std::optional<cos::Document> load_path(const fs::path& path) {
  if (!fs::exists(path)) return std::nullopt;
  return load_bytes(read_file(path));
}

// The corpus files that qpdf --check passes cleanly and that load without
// warnings, sorted; worked out once per test run.
inline const std::vector<fs::path>& clean_corpus_files() {
  static const std::vector<fs::path> files = [] {
    std::vector<fs::path> out;
    if (!fs::exists(corpus) || !have_tool("qpdf")) return out;
    for (const auto& item : fs::recursive_directory_iterator(corpus)) {
      if (item.path().extension() != ".pdf") continue;
      if (run_status(fmt::format("qpdf --check {}", quoted(item.path()))).status != 0) continue;
      auto doc = load_path(item.path());
      if (doc && doc->warnings->empty()) out.push_back(item.path());
    }
    std::sort(out.begin(), out.end());
    return out;
  }();
  return files;
}

// A PDF of the given objects (number -> body) with a classic table and
// /Root 1 0 R; numbers not given are free.
inline std::string pdf_of(const std::map<std::uint32_t, std::string>& objects, std::string_view trailer_extra = "") {
  std::string bytes = "%PDF-1.7\n";
  std::map<std::uint32_t, std::size_t> offsets;
  std::uint32_t size = 1;
  for (const auto& [number, body] : objects) {
    offsets[number] = bytes.size();
    bytes += fmt::format("{} 0 obj\n{}\nendobj\n", number, body);
    size = std::max(size, number + 1);
  }
  std::size_t at = bytes.size();
  bytes += fmt::format("xref\n0 {}\n", size);
  for (std::uint32_t n = 0; n < size; ++n) {
    auto it = offsets.find(n);
    if (it == offsets.end())
      bytes += fmt::format("{:010} {:05} f \n", 0, n == 0 ? 65535 : 0);
    else
      bytes += fmt::format("{:010} {:05} n \n", it->second, 0);
  }
  bytes += fmt::format("trailer\n<< /Size {} /Root 1 0 R {} >>\nstartxref\n{}\n%%EOF\n", size, trailer_extra, at);
  return bytes;
}

inline cos::Document document_of(const std::map<std::uint32_t, std::string>& objects) {
  auto doc = load_bytes(pdf_of(objects));
  EXPECT_TRUE(doc.has_value());
  if (!doc) return cos::Document::new_empty();
  return std::move(*doc);
}

// n pages 3.. under root 2, catalog 1; page k has /Contents naming it.
inline cos::Document flat_pages(std::uint32_t n) {
  std::map<std::uint32_t, std::string> objects;
  std::string kids;
  for (std::uint32_t k = 0; k < n; ++k) {
    objects[3 + k] = "<< /Type /Page /Parent 2 0 R >>";
    kids += fmt::format("{} 0 R ", 3 + k);
  }
  objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[2] = fmt::format("<< /Type /Pages /Kids [{}] /Count {} /MediaBox [0 0 612 792] >>", kids, n);
  return document_of(objects);
}

// A full rewrite as Save As makes it, written to path.
inline bool save_full(const cos::Document& document, const fs::path& path) {
  cos::SaveOptions options;
  options.use_object_streams = false;
  auto bytes = document.write_full(options);
  if (!bytes) return false;
  write_file(path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  return true;
}

// An incremental save, as the engine's Save makes it.
inline bool save_incremental(const cos::Document& document, const fs::path& path) {
  auto bytes = document.save(cos::SaveOptions{});
  if (!bytes) return false;
  write_file(path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  return true;
}

}  // namespace fixture
