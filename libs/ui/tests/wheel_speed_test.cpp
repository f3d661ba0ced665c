#include <gtest/gtest.h>

#include "ui/shell/wheel_speed.hpp"

namespace quill::ui::shell {
namespace {

TEST(WheelSpeed, PlainTurnsFollowTheSettingAndCtrlKeepsForty) {
  for (int speed : {0, 1, 2}) {
    InputLog log;
    log.push(Wheel{0, 1, 0});
    log.push(Wheel{0, 1, kCtrl});
    log.push(Key{65, true, false, 0});
    apply_wheel_speed(log, speed);
    const auto& plain = std::get<Wheel>(log.events()[0].event);
    const auto& zoom = std::get<Wheel>(log.events()[1].event);
    EXPECT_EQ(plain.dy * kDefaultPointsPerLine, points_per_wheel_line(speed));
    EXPECT_EQ(zoom.dy * kDefaultPointsPerLine, 40.0f);
  }
  EXPECT_EQ(points_per_wheel_line(2), 200.0f);
  InputLog log;
  EXPECT_FALSE(has_dropped_files(log));
  log.push(FilesDropped{{"/tmp/a.pdf"}});
  EXPECT_TRUE(has_dropped_files(log));
}

}  // namespace
}  // namespace quill::ui::shell
