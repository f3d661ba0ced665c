#include "service/job_hooks.hpp"

#include <atomic>

namespace quill::render {
namespace {

std::atomic<PageJobHook> installed_hook{nullptr};
std::atomic<DeadlineClock> installed_clock{nullptr};

}  // namespace

void set_page_job_hook(PageJobHook hook) { installed_hook.store(hook, std::memory_order_release); }

PageJobHook page_job_hook() { return installed_hook.load(std::memory_order_acquire); }

void set_deadline_clock(DeadlineClock clock) { installed_clock.store(clock, std::memory_order_release); }

std::chrono::steady_clock::time_point deadline_clock_now() {
  if (DeadlineClock clock = installed_clock.load(std::memory_order_acquire)) return clock();
  return std::chrono::steady_clock::now();
}

}  // namespace quill::render
