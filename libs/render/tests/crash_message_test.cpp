#include "render/crash_message.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace quill;

namespace {

TEST(CrashMessage, TextOrUnknownPanic) {
  EXPECT_EQ(render::crash_message(std::make_exception_ptr(std::runtime_error("boom"))), "boom");
  EXPECT_EQ(render::crash_message(std::make_exception_ptr(std::string("thrown text"))), "thrown text");
  EXPECT_EQ(render::crash_message(std::make_exception_ptr("literal")), "literal");
  EXPECT_EQ(render::crash_message(std::make_exception_ptr(42)), "unknown panic");
  EXPECT_EQ(render::crash_message(nullptr), "unknown panic");
}

}  // namespace
