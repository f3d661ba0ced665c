#pragma once
// Files for the interface tests: a temporary folder, the sample PDF and the
// qpdf command line that makes variants of it.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quill::ui::testing {

namespace fs = std::filesystem;

struct TempFolder {
  fs::path path;
  TempFolder() {
    char name[] = "/tmp/ui-tabs-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempFolder() { fs::remove_all(path); }
};

inline const fs::path kSample =
    fs::path(QUILL_TEST_DATA).parent_path().parent_path().parent_path().parent_path() / "samples" / "sample.pdf";

inline bool have_qpdf() { return std::system("qpdf --version >/dev/null 2>&1") == 0; }
inline int run(const std::string& command) { return std::system(command.c_str()); }
inline std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

inline int qpdf_pages(const fs::path& file, const std::string& password = {}) {
  std::string command = "qpdf " + (password.empty() ? std::string() : "--password=" + password + " ") +
                        "--show-npages " + quoted(file) + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  int pages = -1;
  if (pipe) {
    if (std::fscanf(pipe, "%d", &pages) != 1) pages = -1;
    pclose(pipe);
  }
  return pages;
}

inline std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_all(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace quill::ui::testing
