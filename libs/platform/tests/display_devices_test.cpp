#include "platform/display_devices.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace quill::platform;

namespace {
void card(const fs::path& root, int n, const char* vendor, const char* device, const char* boot_vga) {
  fs::path dir = root / ("card" + std::to_string(n)) / "device";
  fs::create_directories(dir);
  if (vendor) std::ofstream(dir / "vendor") << vendor << "\n";
  if (device) std::ofstream(dir / "device") << device << "\n";
  if (boot_vga) std::ofstream(dir / "boot_vga") << boot_vga << "\n";
}
}  // namespace

TEST(DisplayDevices, CardsInOrderMergedByNumbers) {
  char name[] = "/tmp/drm-XXXXXX";
  fs::path root = mkdtemp(name);
  card(root, 0, "0x8086", "0x9a49", "0");
  card(root, 1, "0x10de", "0x2484", nullptr);
  card(root, 2, "0x10de", "0x2484", "1");  // same numbers: only its primary flag counts
  card(root, 3, "0x1002", nullptr, "1");   // no device number: skipped
  card(root, 5, "0x1234", "0x0001", "1");  // after the gap: not read
  auto list = display_devices(root);
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, (std::vector<DisplayDevice>{{0x8086, 0x9a49, false}, {0x10de, 0x2484, true}}));
  auto none = display_devices(root / "absent");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  fs::remove_all(root);
}
