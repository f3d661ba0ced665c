// Link targets from documents: every resolver and the link check must answer
// any text without crashing, and a result must keep the promised form.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "paths/path_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first line is the document path, the rest the link.
  const std::size_t cut = input.find('\n');
  std::string_view document = cut == std::string_view::npos ? std::string_view() : input.substr(0, cut);
  std::string_view link = cut == std::string_view::npos ? input : input.substr(cut + 1);
  using namespace quill::paths;
  (void)parse_windows_path(link, true);
  (void)resolve_file_link(link, document);
  (void)resolve_file_link(link, std::nullopt);
  if (auto posix = resolve_posix_file_link(link, document); posix && posix->starts_with('/')) {
    if (posix->find("/../") != std::string::npos || posix->ends_with("/..")) __builtin_trap();
  }
  (void)check_file_link(link, document, true);
  (void)check_file_link(link, document, false);
  return 0;
}
