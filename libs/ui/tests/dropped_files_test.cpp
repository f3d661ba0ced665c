#include <gtest/gtest.h>

#include "ui/shell/dropped_files.hpp"

namespace quill::ui::shell {
namespace {

TEST(DroppedFiles, OnlyADropAsksForAnotherFrame) {
  InputLog log;
  log.push(Wheel{0, 1, 0});
  EXPECT_FALSE(has_dropped_files(log));
  log.push(FilesDropped{{"/tmp/a.pdf"}});
  EXPECT_TRUE(has_dropped_files(log));
}

}  // namespace
}  // namespace quill::ui::shell
