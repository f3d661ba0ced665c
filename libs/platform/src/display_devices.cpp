#include "platform/display_devices.hpp"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <system_error>

namespace quill::platform {

namespace fs = std::filesystem;

namespace {

// "0x10de\n" -> 0x10de.
std::optional<std::uint32_t> read_hex(const fs::path& file) {
  std::ifstream in(file);
  std::string text;
  if (!(in >> text)) return std::nullopt;
  if (text.starts_with("0x") || text.starts_with("0X")) text.erase(0, 2);
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::expected<std::vector<DisplayDevice>, std::string> display_devices(const fs::path& drm_folder) {
  std::vector<DisplayDevice> list;
  for (int index = 0; index < kMaxDisplayDevices; ++index) {
    fs::path card = drm_folder / ("card" + std::to_string(index));
    std::error_code ec;
    if (!fs::exists(card, ec)) {
      if (ec && ec != std::errc::no_such_file_or_directory) return std::unexpected(ec.message());
      break;
    }
    auto vendor = read_hex(card / "device" / "vendor");
    auto device = read_hex(card / "device" / "device");
    if (!vendor || !device) continue;
    auto boot_vga = read_hex(card / "device" / "boot_vga");
    bool primary = boot_vga && *boot_vga == 1;
    auto known = std::find_if(list.begin(), list.end(),
                              [&](const DisplayDevice& d) { return d.vendor == *vendor && d.device == *device; });
    if (known != list.end()) {
      known->primary |= primary;
    } else {
      list.push_back({*vendor, *device, primary});
    }
  }
  return list;
}

}  // namespace quill::platform
