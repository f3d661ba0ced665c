#pragma once
// Helpers of the writer and revision tests: files in a temporary folder, the
// command-line PDF tools (qpdf, pdftotext, pdfinfo) and the real-world files.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "cos/document.hpp"
#include "cos/encryption.hpp"

namespace save_fixture {

using namespace quill;

inline cos::BufferPtr buffer_of(std::string_view s) { return std::make_shared<const cos::Buffer>(s.begin(), s.end()); }
inline cos::BufferPtr buffer_of(cos::Buffer bytes) { return std::make_shared<const cos::Buffer>(std::move(bytes)); }
inline std::string text_of(const cos::Buffer& b) { return std::string(b.begin(), b.end()); }

// A folder removed with everything in it when the test ends.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quill-writer-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::filesystem::path file(std::string_view name) const { return path_ / name; }
  std::filesystem::path write(std::string_view name, const cos::Buffer& bytes) const {
    auto p = file(name);
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p;
  }

 private:
  std::filesystem::path path_;
};

inline std::optional<cos::Buffer> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return cos::Buffer(std::istreambuf_iterator<char>(in), {});
}

struct CommandResult {
  int exit_code = -1;
  std::string output;  // standard output and standard error
};

inline CommandResult run(const std::string& command) {
  CommandResult r;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char chunk[4096];
  std::size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) r.output.append(chunk, n);
  int status = pclose(pipe);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

inline bool have_tool(std::string_view name) {
  return run(fmt::format("command -v {} >/dev/null", name)).exit_code == 0;
}

// The two real-world files the acceptance checks name (pdflatex output with
// object streams and cross-reference streams), from the corpus or the system.
inline std::vector<std::filesystem::path> reference_files() {
  std::vector<std::filesystem::path> found;
  for (std::string_view name : {"libtasn1.pdf", "shared-mime-info-spec.pdf"}) {
    std::vector<std::filesystem::path> candidates{std::filesystem::path(QUILL_CORPUS_DIR) / name,
                                                  std::filesystem::path("/usr/share/doc/libtasn1-doc") / name,
                                                  std::filesystem::path("/usr/share/doc/shared-mime-info") / name};
    for (const auto& c : candidates) {
      std::error_code ec;
      if (std::filesystem::is_regular_file(c, ec)) {
        found.push_back(c);
        break;
      }
    }
  }
  return found;
}


inline std::expected<cos::Document, cos::Error> open(cos::BufferPtr bytes,
                                                     std::optional<std::string> password = std::nullopt) {
  return cos::Document::load(std::move(bytes), password ? cos::SecuritySource::with_password(*password)
                                                        : cos::SecuritySource::none());
}
inline std::expected<cos::Document, cos::Error> open(const cos::Buffer& bytes,
                                                     std::optional<std::string> password = std::nullopt) {
  return open(buffer_of(bytes), std::move(password));
}

}  // namespace save_fixture
