#pragma once
// The graphics adapters that drive the user's displays, for the adapter
// choice: PCI vendor and device numbers, and whether one drives the primary
// display. Read from the kernel's DRM cards (/sys/class/drm/card*/device).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace quill::platform {

struct DisplayDevice {
  std::uint32_t vendor = 0;
  std::uint32_t device = 0;
  bool primary = false;  // boot_vga is 1
  friend bool operator==(const DisplayDevice&, const DisplayDevice&) = default;
};

inline constexpr int kMaxDisplayDevices = 256;

// Cards card0, card1, ... in order (at most 256, stopping at the first
// missing index); cards without both numbers are skipped; a card with numbers
// already listed only adds its primary flag. An unreadable folder other than
// a missing card ends the list with the error text.
std::expected<std::vector<DisplayDevice>, std::string> display_devices(
    const std::filesystem::path& drm_folder = "/sys/class/drm");

}  // namespace quill::platform
