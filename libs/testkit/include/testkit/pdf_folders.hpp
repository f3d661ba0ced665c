#pragma once
// The real-world PDF files under folders (the shared corpus, Debian's
// documentation), listed in a stable order for tests and benchmarks.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <system_error>
#include <vector>

namespace quill::testkit {

// Every regular "*.pdf" file below the folders of at most `max_size` bytes,
// sorted. Missing folders and unreadable entries are passed over.
inline std::vector<std::filesystem::path> pdfs_under(
    std::initializer_list<std::filesystem::path> roots,
    std::uintmax_t max_size = std::numeric_limits<std::uintmax_t>::max()) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const std::filesystem::path& root : roots) {
    if (!std::filesystem::is_directory(root, error)) continue;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (error) break;
      if (it->is_regular_file(error) && it->path().extension() == ".pdf" && it->file_size(error) <= max_size)
        files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace quill::testkit
