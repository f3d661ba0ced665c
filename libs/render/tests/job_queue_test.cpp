#include "render/job_queue.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace quill;

namespace {

render::RenderRequest job(std::uint64_t page) {
  render::RenderRequest r;
  r.page = page;
  return r;
}

std::vector<std::uint64_t> stack_pages(render::JobQueue& q) {
  std::vector<std::uint64_t> out;
  for (const auto& r : q.lock()->stack) out.push_back(r.page);
  return out;
}

render::RenderResult result_for(std::uint64_t page, std::size_t pixels = 0) {
  render::RenderResult r;
  r.request = job(page);
  r.pixels.resize(pixels);
  return r;
}

// Wanted positions set directly, the stack as given (bottom first).
void set_state(render::JobQueue& q, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& wanted,
               const std::vector<std::uint64_t>& stack) {
  auto s = q.lock();
  s->wanted.clear();
  for (auto [page, position] : wanted) s->wanted[job(page)] = position;
  s->stack.clear();
  for (auto page : stack) s->stack.push_back(job(page));
}

TEST(JobQueue, PushByPriorityKeepsDescendingPositionsAndFifoTies) {
  render::JobQueue q;
  // Pages 90, 50, 51, 20 wanted at 9, 5, 5, 2: positions need not be unique
  // for the insertion rule.
  set_state(q, {{90, 9}, {50, 5}, {51, 5}, {20, 2}, {52, 5}}, {90, 50, 51, 20});
  q.lock()->push_by_priority(job(52));
  EXPECT_EQ(stack_pages(q), (std::vector<std::uint64_t>{90, 52, 50, 51, 20}));
  // Workers take from the back: 20, the two older 5s, the new one, then 9.
  std::vector<std::uint64_t> taken;
  while (auto j = q.take_next()) taken.push_back(j->page);
  EXPECT_EQ(taken, (std::vector<std::uint64_t>{20, 51, 50, 52, 90}));
}

TEST(JobQueue, PushByPriorityTreatsUnwantedAsLargest) {
  render::JobQueue q;
  set_state(q, {{7, 7}, {3, 3}}, {99, 7});  // 99 is no longer wanted
  q.lock()->push_by_priority(job(3));
  EXPECT_EQ(stack_pages(q), (std::vector<std::uint64_t>{99, 7, 3}));
  EXPECT_EQ(q.take_next()->page, 3u);
}

TEST(JobQueue, PushByPriorityDropsButAlwaysForgetsInProgress) {
  render::JobQueue q;
  set_state(q, {{1, 0}, {2, 1}}, {2, 1});
  auto in_progress = [&](std::uint64_t page) { return q.lock()->in_progress.contains(job(page)); };

  q.lock()->in_progress.insert(job(1));
  q.lock()->push_by_priority(job(1));  // already waiting
  EXPECT_EQ(stack_pages(q), (std::vector<std::uint64_t>{2, 1}));
  EXPECT_FALSE(in_progress(1));

  q.lock()->in_progress.insert(job(5));
  q.lock()->push_by_priority(job(5));  // not wanted
  EXPECT_EQ(stack_pages(q), (std::vector<std::uint64_t>{2, 1}));
  EXPECT_FALSE(in_progress(5));

  q.lock()->closed = true;
  q.lock()->stack.clear();
  q.lock()->in_progress.insert(job(1));
  q.lock()->push_by_priority(job(1));  // closed
  EXPECT_TRUE(stack_pages(q).empty());
  EXPECT_FALSE(in_progress(1));
}

TEST(JobQueue, RequestRewritesWantedStackAndReady) {
  render::JobQueue q;
  ASSERT_TRUE(q.replace_wanted({job(0), job(1), job(2), job(1), job(3)}));
  EXPECT_EQ(stack_pages(q), (std::vector<std::uint64_t>{3, 2, 1, 0}));  // the first job on top
  EXPECT_EQ(q.lock()->wanted.at(job(1)), 1u);                             // repeats keep their first place
  EXPECT_EQ(q.lock()->wanted.at(job(3)), 3u);

  auto a = q.take_next();  // page 0
  auto b = q.take_next();  // page 1
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(q.deliver(result_for(0), {}));

  // Page 1 is busy and page 0 ready: neither goes back on the stack; page 1
  // is cancelled when it leaves the list.
  auto cancel = q.replace_wanted({job(0), job(1), job(4)});
  ASSERT_TRUE(cancel);
  EXPECT_TRUE(cancel->empty());
  EXPECT_EQ(stack_pages(q), (std::vector<std::uint64_t>{4}));
  EXPECT_EQ(q.ready_stats().entries, 1u);

  cancel = q.replace_wanted({job(4)});
  ASSERT_TRUE(cancel);
  ASSERT_EQ(cancel->size(), 1u);
  EXPECT_EQ((*cancel)[0].page, 1u);
  EXPECT_EQ(q.ready_stats().entries, 0u);  // page 0's result pruned
  EXPECT_EQ(q.ready_stats().bytes, 0u);

  cancel = q.replace_wanted({});
  EXPECT_TRUE(stack_pages(q).empty());
  EXPECT_TRUE(q.lock()->wanted.empty());
}

TEST(JobQueue, ReadyQueueBoundsTakeNext) {
  render::JobQueue q;
  std::vector<render::RenderRequest> jobs;
  for (std::uint64_t i = 0; i < 40; ++i) jobs.push_back(job(i));
  q.replace_wanted(jobs);
  for (int i = 0; i < 32; ++i) {
    auto j = q.take_next();
    ASSERT_TRUE(j);
    EXPECT_FALSE(q.deliver(result_for(j->page), {}));
  }
  EXPECT_EQ(q.ready_stats().entries, 32u);
  EXPECT_FALSE(q.take_next());  // 32 results wait although jobs wait too
  ASSERT_TRUE(q.collect());
  EXPECT_TRUE(q.take_next());  // collecting one lets the next start
}

TEST(JobQueue, OverBudgetResultIsTakenIntoAnEmptyQueueAndBlocks) {
  render::JobQueue q;
  q.replace_wanted({job(0), job(1)});
  auto j = q.take_next();
  const std::size_t huge = 9'000'000;  // 36 MB of pixels
  EXPECT_FALSE(q.deliver(result_for(j->page, huge), {}));
  EXPECT_GE(q.ready_stats().bytes, render::ready_byte_budget);
  EXPECT_FALSE(q.take_next());
  EXPECT_EQ(q.collect()->request.page, 0u);
  EXPECT_EQ(q.ready_stats().bytes, 0u);
  EXPECT_TRUE(q.take_next());
}

TEST(JobQueue, DeliveryWaitsWhileFullAndDropsWhenNoLongerWanted) {
  render::JobQueue q;
  q.replace_wanted({job(0), job(1)});
  auto first = q.take_next();
  auto second = q.take_next();
  EXPECT_FALSE(q.deliver(result_for(first->page, 9'000'000), {}));
  // The second result does not fit; the worker waits until its job is withdrawn.
  std::thread withdraw([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    q.replace_wanted({job(0)});
  });
  EXPECT_FALSE(q.deliver(result_for(second->page, 10), {}));
  withdraw.join();
  EXPECT_EQ(q.ready_stats().entries, 1u);
  EXPECT_FALSE(q.lock()->in_progress.contains(job(1)));
}

TEST(JobQueue, FallenFlagRequeuesInsteadOfDelivering) {
  render::JobQueue q;
  q.replace_wanted({job(0)});
  auto j = q.take_next();
  auto keep = render::make_flag(true);
  keep->lower();
  EXPECT_FALSE(q.deliver(result_for(j->page), {keep}));
  EXPECT_EQ(q.ready_stats().entries, 0u);
  EXPECT_EQ(stack_pages(q), (std::vector<std::uint64_t>{0}));

  // A ready entry whose flag falls later is not returned, and its job waits again.
  j = q.take_next();
  auto valid = render::make_flag(true);
  EXPECT_FALSE(q.deliver(result_for(j->page), {valid}));
  valid->lower();
  EXPECT_FALSE(q.collect());
  EXPECT_EQ(stack_pages(q), (std::vector<std::uint64_t>{0}));
}

TEST(JobQueue, UnwantedWorkLeavesNoResult) {
  render::JobQueue q;
  q.replace_wanted({job(0)});
  auto j = q.take_next();
  q.replace_wanted({job(1)});
  EXPECT_TRUE(q.still_wanted(*j));  // skip it
  EXPECT_FALSE(q.deliver(result_for(0), {}));
  EXPECT_EQ(q.ready_stats().entries, 0u);
}

TEST(JobQueue, CollectTakesTheMostUrgentWantedResult) {
  render::JobQueue q;
  q.replace_wanted({job(10), job(11), job(12), job(13), job(14), job(15)});
  std::vector<render::RenderRequest> taken;
  while (auto j = q.take_next()) taken.push_back(*j);
  // Deliver in the order 15, 10 (positions 5 and 0).
  EXPECT_FALSE(q.deliver(result_for(15), {}));
  EXPECT_FALSE(q.deliver(result_for(10), {}));
  EXPECT_EQ(q.collect()->request.page, 10u);
  EXPECT_EQ(q.collect()->request.page, 15u);
  EXPECT_FALSE(q.collect());
}

TEST(JobQueue, FailureGoesToTheFrontAndDisplacesTheBack) {
  render::JobQueue q;
  std::vector<render::RenderRequest> jobs;
  for (std::uint64_t i = 0; i < 34; ++i) jobs.push_back(job(i));
  q.replace_wanted(jobs);
  for (int i = 0; i < 33; ++i) {
    auto j = q.take_next();
    if (!j) break;
    q.deliver(result_for(j->page), {});
  }
  ASSERT_EQ(q.ready_stats().entries, 32u);
  // Page 32 overran on a worker: its failure goes in front, page 31's result
  // goes back on the stack.
  q.lock()->in_progress.insert(job(32));
  q.put_failure_front(render::RenderResult::failure(job(32), "took too long"));
  EXPECT_EQ(q.ready_stats().entries, 32u);
  EXPECT_EQ(q.lock()->ready.front().result.request.page, 32u);
  auto stack = stack_pages(q);
  EXPECT_NE(std::find(stack.begin(), stack.end(), 31u), stack.end());
  EXPECT_FALSE(q.lock()->in_progress.contains(job(32)));

  // A failure for a job nobody wants is dropped.
  q.put_failure_front(render::RenderResult::failure(job(99), "took too long"));
  EXPECT_EQ(q.lock()->ready.front().result.request.page, 32u);
}

TEST(JobQueue, ClosedQueue) {
  render::JobQueue q;
  q.replace_wanted({job(0), job(1)});
  auto j = q.take_next();
  q.close();
  EXPECT_FALSE(q.take_next());
  EXPECT_TRUE(q.still_wanted(job(1)));
  EXPECT_TRUE(q.deliver(result_for(j->page), {}));
  EXPECT_FALSE(q.replace_wanted({job(0)}));
  q.requeue(job(0));
  EXPECT_TRUE(stack_pages(q).empty());
}

TEST(JobQueue, RequeueOfAWaitingJobChangesNothing) {
  render::JobQueue q;
  q.replace_wanted({job(0), job(1)});
  q.requeue(job(1));
  EXPECT_EQ(stack_pages(q), (std::vector<std::uint64_t>{1, 0}));
}

TEST(JobQueue, EntryCost) {
  render::RenderResult r = result_for(0);
  r.pixels.reserve(100);
  r.error = std::string(50, 'x');
  auto text = std::make_shared<render::PageText>();
  text->words.reserve(3);
  text->words.push_back(render::TextWord{std::string(40, 'a')});
  text->word_line.reserve(5);
  text->space_before.reserve(7);
  r.page_text = text;
  const std::uint64_t expected = sizeof(render::RenderResult) + 4 * r.pixels.capacity() + r.error->capacity() +
                                 sizeof(render::PageText) + sizeof(render::TextWord) * text->words.capacity() +
                                 4 * text->word_line.capacity() + text->space_before.capacity() +
                                 text->words[0].text.capacity();
  EXPECT_EQ(render::JobQueue::entry_cost(r), expected);
}

}  // namespace
