#include "render/render_service.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include "render/limits.hpp"
#include "service/job_hooks.hpp"
#include "test_pdf.hpp"

using namespace quill;
using namespace std::chrono_literals;

namespace {

render::RenderRequest whole(std::uint64_t page, float scale = 0.5f) {
  render::RenderRequest r;
  r.page = page;
  r.scale = scale;
  return r;
}

std::string pages_pdf(int count) {
  std::vector<test::TestPage> pages;
  for (int i = 0; i < count; ++i) pages.push_back({612, 792, test::page_text(72, 700, fmt::format("Page {}", i + 1))});
  return test::build_pdf(pages);
}

// Polls until `count` results have come or `limit` has passed.
std::vector<render::RenderResult> poll_results(render::RenderService& service, std::size_t count,
                                               std::chrono::seconds limit = 60s) {
  std::vector<render::RenderResult> out;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (out.size() < count && std::chrono::steady_clock::now() < end) {
    if (auto r = service.poll()) out.push_back(std::move(*r));
    else std::this_thread::sleep_for(1ms);
  }
  return out;
}

// Shuts the service down and waits for its threads to end, so that none
// outlives the test.
std::size_t finish(render::RenderService& service, std::chrono::seconds limit = 30s) {
  std::vector<render::WorkerThread> handles = std::move(service).into_worker_handles();
  const auto end = std::chrono::steady_clock::now() + limit;
  while (render::prune_finished_workers(handles) > 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(5ms);
  }
  return handles.size();
}

std::uint64_t position_in(const std::vector<render::RenderRequest>& list, const render::RenderRequest& job) {
  return static_cast<std::uint64_t>(std::find(list.begin(), list.end(), job) - list.begin());
}

TEST(RenderService, ServesTheMostUrgentResultsWithinTheReadyBudget) {
  render::RenderService service(test::shared(pages_pdf(100)), 4, {}, false);
  ASSERT_FALSE(service.runs_inline());
  std::vector<render::RenderRequest> forward, reverse;
  // Scale 1.5: each raster is about 4.4 MB, so the byte budget binds before the
  // entry limit.
  for (std::uint64_t i = 0; i < 100; ++i) forward.push_back(whole(i, 1.5f));
  reverse.assign(forward.rbegin(), forward.rend());
  service.request(forward);
  service.request(reverse);

  std::set<std::uint64_t> seen;
  std::size_t last_count = SIZE_MAX;
  auto last_change = std::chrono::steady_clock::now();
  const auto end = std::chrono::steady_clock::now() + 120s;
  while (seen.size() < 100 && std::chrono::steady_clock::now() < end) {
    auto& queue = *service.queue();
    std::uint64_t most_urgent_ready = render::unwanted_position;
    std::size_t count = 0;
    {
      auto s = queue.lock();
      count = s->ready.size();
      EXPECT_LE(count, render::max_ready_results);
      if (count > 1) {
        EXPECT_LE(s->ready_bytes, render::ready_byte_budget);
      }
      for (const auto& entry : s->ready) {
        most_urgent_ready = std::min(most_urgent_ready, s->position_of(entry.result.request));
      }
    }
    // Poll only once the workers have delivered what they may: the ready
    // queue has stopped changing.
    const auto now = std::chrono::steady_clock::now();
    if (count != last_count) {
      last_count = count;
      last_change = now;
    }
    if (count == 0 || now - last_change < 20ms) {
      std::this_thread::sleep_for(2ms);
      continue;
    }
    auto r = service.poll();
    ASSERT_TRUE(r);
    ASSERT_FALSE(r->error) << *r->error;
    EXPECT_LE(position_in(reverse, r->request), most_urgent_ready);
    EXPECT_TRUE(seen.insert(r->request.page).second) << "page " << r->request.page << " twice";
    EXPECT_EQ(r->width, 918u);
    EXPECT_EQ(r->height, 1188u);
    last_count = SIZE_MAX;
  }
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_EQ(service.pool()->counters.parses.load(), 1u);  // one parse shared by all workers
  EXPECT_EQ(finish(service), 0u);
}

TEST(RenderService, RepeatedJobsRunOnceAndWithdrawnJobsNotAtAll) {
  render::RenderService service(test::shared(pages_pdf(3)), 2, {}, false);
  service.request({whole(0), whole(1), whole(0), render::text_request(2)});
  auto results = poll_results(service, 3);
  ASSERT_EQ(results.size(), 3u);
  std::map<std::uint64_t, int> pages;
  for (const auto& r : results) {
    ASSERT_FALSE(r.error) << *r.error;
    pages[r.request.page] += 1;
  }
  EXPECT_EQ(pages, (std::map<std::uint64_t, int>{{0, 1}, {1, 1}, {2, 1}}));
  const auto text = std::find_if(results.begin(), results.end(), [](const auto& r) { return r.request.text; });
  ASSERT_NE(text, results.end());
  EXPECT_TRUE(text->page_text);
  EXPECT_TRUE(text->pixels.empty());
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(service.poll());

  service.request({whole(2)});
  service.request({});
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(service.poll());
  EXPECT_EQ(finish(service), 0u);
}

TEST(RenderService, WorkerCountsAndInlineMode) {
  const std::string pdf = pages_pdf(2);
  {
    render::RenderService one(test::shared(pdf), 0, {}, false);
    EXPECT_FALSE(one.runs_inline());
    EXPECT_EQ(one.live_worker_count(), 1u);
    EXPECT_EQ(finish(one), 0u);
  }
  render::RenderService inline_service(test::shared(pdf), 4, {}, true);
  EXPECT_TRUE(inline_service.runs_inline());
  EXPECT_EQ(inline_service.live_worker_count(), 0u);
  inline_service.request({whole(1), whole(0)});
  auto first = inline_service.poll();  // runs on this thread
  ASSERT_TRUE(first);
  EXPECT_EQ(first->request.page, 1u);
  auto second = inline_service.poll();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->request.page, 0u);
  EXPECT_FALSE(inline_service.poll());
}

TEST(RenderService, WrongPasswordFailsEveryJob) {
  render::RenderService service(test::shared("%PDF-1.4 not really"), 2, {}, false);
  service.request({whole(0), whole(1), render::text_request(0)});
  auto results = poll_results(service, 3);
  ASSERT_EQ(results.size(), 3u);
  for (const auto& r : results) {
    ASSERT_TRUE(r.error);
    EXPECT_EQ(*r.error, "the document could not be parsed");
  }
  EXPECT_EQ(finish(service), 0u);
}

// Raster jobs of page 2 crash inside the page job.
void crash_page_two(const render::RenderRequest& request, const render::Flag*, const render::Flag*) {
  if (request.page == 1 && !request.text) throw std::runtime_error("boom");
}

TEST(RenderService, ACrashedPageIsNotTriedAgainForItsKind) {
  render::set_page_job_hook(&crash_page_two);
  const std::string pdf = pages_pdf(2);
  render::RenderService service(test::shared(pdf), 2, {}, false);
  service.request({whole(1)});
  auto crashed = poll_results(service, 1);
  ASSERT_EQ(crashed.size(), 1u);
  ASSERT_TRUE(crashed[0].error);
  EXPECT_EQ(*crashed[0].error, "renderer crashed on page 2: boom");

  // Another raster of that page is skipped at once; its text still runs, and
  // the other page renders on a parse of its own.
  service.request({whole(1, 1.0f), render::text_request(1), whole(0)});
  auto next = poll_results(service, 3);
  ASSERT_EQ(next.size(), 3u);
  for (const auto& r : next) {
    if (r.request == whole(1, 1.0f)) {
      ASSERT_TRUE(r.error);
      EXPECT_EQ(*r.error, "page 2 was skipped earlier because rendering failed or took too long");
    } else {
      EXPECT_FALSE(r.error) << *r.error;
    }
  }
  render::set_page_job_hook(nullptr);
  EXPECT_EQ(finish(service), 0u);
}

// Page jobs held by the test hook: a job of a held page blocks until its
// cancel or stop flag is raised (`hang`), or until the test lets go (`latch`).
struct HeldJobs {
  static inline std::atomic<std::uint64_t> page{UINT64_MAX};
  static inline std::atomic<bool> latch{false};
  static inline std::atomic<int> waiting{0};

  static void hang(const render::RenderRequest& request, const render::Flag* cancel, const render::Flag* stop) {
    if (request.page != page.load()) return;
    waiting += 1;
    while (!(cancel != nullptr && cancel->get()) && !(stop != nullptr && stop->get())) std::this_thread::sleep_for(1ms);
    waiting -= 1;
  }
  static void until_released(const render::RenderRequest&, const render::Flag*, const render::Flag*) {
    waiting += 1;
    while (latch.load()) std::this_thread::sleep_for(1ms);
    waiting -= 1;
  }
};

class HookGuard {
 public:
  explicit HookGuard(render::PageJobHook hook) { render::set_page_job_hook(hook); }
  ~HookGuard() { render::set_page_job_hook(nullptr); }
};

TEST(RenderService, DroppingWithBusyWorkersReturnsAtOnce) {
  HeldJobs::latch = true;
  HookGuard guard(&HeldJobs::until_released);
  render::RenderService service(test::shared(pages_pdf(4)), 4, {}, false);
  service.request({whole(0), whole(1), whole(2), whole(3)});
  while (HeldJobs::waiting.load() < 4) std::this_thread::sleep_for(1ms);
  // Every worker is held until the latch opens, so a drop that waited for
  // them would never return.
  std::vector<render::WorkerThread> handles = std::move(service).into_worker_handles();
  EXPECT_EQ(handles.size(), 4u);
  EXPECT_EQ(render::prune_finished_workers(handles), 4u);
  HeldJobs::latch = false;
  while (render::prune_finished_workers(handles) > 0) std::this_thread::sleep_for(1ms);
}

TEST(RenderService, WatchdogGivesUpHangingPagesAndReplacesWorkers) {
  HeldJobs::page = 0;
  HookGuard guard(&HeldJobs::hang);
  render::RenderService service(test::shared(pages_pdf(2)), 1, {}, false);
  // Page 1 hangs until given up, however long the limit.
  // Long enough that parsing the small file never overruns on a busy machine.
  service.set_time_limit(300ms);
  service.request({whole(0)});

  // The first overrun happens on the shared parse: the job is requeued and a
  // replacement worker started; the second, on a worker's own parse, fails.
  std::optional<render::RenderResult> failure;
  while (!failure) {
    failure = service.poll();
    if (!failure) std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(failure->error);
  EXPECT_EQ(*failure->error,
            "page 1 took longer than 1 s and was skipped; the page may be damaged or extremely complex");
  EXPECT_EQ(service.pool()->counters.parses.load(), 2u);  // the shared parse, then a private one
  {
    auto statuses = service.pool()->statuses.lock();
    EXPECT_EQ(statuses->size(), 2u);  // the replacement worker
  }
  EXPECT_GE(service.live_worker_count(), 1u);

  // Every worker thread has now overrun once: waiting jobs are answered.
  service.request({whole(1)});
  std::optional<render::RenderResult> stuck;
  while (!stuck) stuck = service.poll();
  ASSERT_TRUE(stuck->error);
  EXPECT_EQ(*stuck->error,
            "all render workers exceeded their time limits; close and reopen the document to try again");
  EXPECT_EQ(finish(service, 60s), 0u);
  HeldJobs::page = UINT64_MAX;
}

TEST(RenderService, CancellingAHeldJobEndsItWithoutAResult) {
  HeldJobs::page = 1;
  HookGuard guard(&HeldJobs::hang);
  render::RenderService service(test::shared(pages_pdf(2)), 1, {}, false);
  service.request({whole(1)});
  while (HeldJobs::waiting.load() < 1) std::this_thread::sleep_for(1ms);
  // Withdrawing the job cancels it; the worker goes on with the next one.
  service.request({whole(0)});
  auto results = poll_results(service, 1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].request.page, 0u);
  EXPECT_FALSE(results[0].error);
  while (HeldJobs::waiting.load() > 0) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(service.poll());
  EXPECT_EQ(service.pool()->failed_pages.lock()->size(), 0u);
  EXPECT_EQ(finish(service), 0u);
  HeldJobs::page = UINT64_MAX;
}

TEST(RenderService, WorkerThreadsAreNamed) {
  render::RenderService service(test::shared(pages_pdf(1)), 2, {}, false);
  // The threads name themselves as they start.
  std::set<std::string> names;
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!(names.contains("bf-render-0") && names.contains("bf-render-1")) && std::chrono::steady_clock::now() < end) {
    names.clear();
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream comm(entry.path() / "comm");
      std::string name;
      std::getline(comm, name);
      names.insert(name);
    }
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(names.contains("bf-render-0"));
  EXPECT_TRUE(names.contains("bf-render-1"));
  EXPECT_EQ(render::system_thread_name("brightfolio-render-12"), "bf-render-12");
  EXPECT_EQ(finish(service), 0u);
}

}  // namespace
