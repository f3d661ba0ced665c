// The single-instance listener's check of a request line from another process.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "single_instance.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto paths = quill::app::parse_open_request(std::string_view(reinterpret_cast<const char*>(data), size));
  if (paths) {
    for (const auto& path : *paths)
      if (path.empty()) __builtin_trap();
    (void)quill::app::open_request_line(*paths);
  }
  return 0;
}
