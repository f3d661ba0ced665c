#include "render/doorbell.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "render/change_counter.hpp"
#include "render/worker_thread.hpp"

using namespace quill;
using namespace std::chrono_literals;

namespace {

TEST(Doorbell, RingsCountOnceAndClosingEndsTheWait) {
  auto [sender, receiver] = render::make_doorbell();
  EXPECT_EQ(receiver.try_take(), render::DoorbellReceiver::Poll::Empty);
  sender.ring();
  sender.ring();  // several rings before a wake-up count as one
  EXPECT_EQ(receiver.try_take(), render::DoorbellReceiver::Poll::Woken);
  EXPECT_EQ(receiver.try_take(), render::DoorbellReceiver::Poll::Empty);

  sender.ring();
  EXPECT_TRUE(receiver.wait());
  std::thread closer([s = std::move(sender)]() mutable {
    std::this_thread::sleep_for(20ms);
    render::DoorbellSender dropped = std::move(s);
  });
  EXPECT_FALSE(receiver.wait());  // the sending side is gone
  closer.join();
  EXPECT_EQ(receiver.try_take(), render::DoorbellReceiver::Poll::Closed);
}

TEST(ChangeCounter, WaitEndsOnChangeOrTimeout) {
  render::ChangeCounter counter;
  const auto seen = counter.load();
  auto start = std::chrono::steady_clock::now();
  counter.wait_for_change(seen, 30ms);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 25ms);

  std::thread bumper([&] {
    std::this_thread::sleep_for(10ms);
    counter.bump();
  });
  start = std::chrono::steady_clock::now();
  counter.wait_for_change(seen, 10s);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_NE(counter.load(), seen);
  bumper.join();
}

TEST(WorkerThread, RunsDetachedAndReportsItsEnd) {
  std::atomic<bool> go{false};
  std::string name_seen;
  auto thread = render::WorkerThread::spawn("brightfolio-test-3", 8 * 1024 * 1024, [&] {
    while (!go.load()) std::this_thread::sleep_for(1ms);
    name_seen = render::current_thread_name();
  });
  ASSERT_TRUE(thread) << thread.error();
  EXPECT_FALSE(thread->is_finished());
  EXPECT_EQ(thread->name(), "brightfolio-test-3");
  go = true;
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!thread->is_finished() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(thread->is_finished());
  EXPECT_EQ(name_seen, "brightfolio-test-3");
  EXPECT_EQ(render::current_thread_name(), "main");
}

}  // namespace
