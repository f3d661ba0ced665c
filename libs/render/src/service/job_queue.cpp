#include "render/job_queue.hpp"

#include <algorithm>
#include <random>

namespace quill::render {
namespace {

std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
std::uint64_t sub_floor(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

std::uint64_t random_seed() {
  std::random_device device;
  return (std::uint64_t{device()} << 32) ^ device();
}

}  // namespace

bool ReadyEntry::valid() const {
  return std::all_of(flags.begin(), flags.end(), [](const FlagPtr& f) { return f && f->get(); });
}

std::uint64_t JobQueue::State::position_of(const RenderRequest& job) const {
  auto it = wanted.find(job);
  return it == wanted.end() ? unwanted_position : it->second;
}

void JobQueue::State::push_by_priority(const RenderRequest& job) {
  in_progress.erase(job);
  if (closed || wanted.empty()) return;
  auto it = wanted.find(job);
  if (it == wanted.end()) return;
  if (std::find(stack.begin(), stack.end(), job) != stack.end()) return;
  const std::uint64_t p = it->second;
  std::size_t pos = 0;
  if (!stack.empty()) {
    std::size_t base = 0;
    std::size_t size = stack.size();
    while (size > 1) {
      const std::size_t half = size / 2;
      if (p < position_of(stack[base + half])) base += half;
      size -= half;
    }
    pos = base + (p < position_of(stack[base]) ? 1 : 0);
  }
  stack.insert(stack.begin() + static_cast<std::ptrdiff_t>(pos), job);
}

JobQueue::JobQueue(std::uint64_t byte_budget, std::uint64_t max_ready) {
  state_.byte_budget = byte_budget;
  state_.max_ready = max_ready;
  state_.wanted = WantedMap(0, RenderRequestHash{random_seed()});
  state_.in_progress = JobSet(0, RenderRequestHash{random_seed()});
}

std::optional<RenderRequest> JobQueue::take_next() {
  auto s = lock();
  if (s->closed || s->ready.size() >= s->max_ready || s->ready_bytes >= s->byte_budget || s->stack.empty()) {
    return std::nullopt;
  }
  RenderRequest job = s->stack.back();
  s->stack.pop_back();
  s->in_progress.insert(job);
  return job;
}

bool JobQueue::still_wanted(const RenderRequest& job) {
  auto s = lock();
  if (!s->closed && !s->wanted.empty() && s->wanted.contains(job)) return false;
  s->in_progress.erase(job);
  return true;
}

void JobQueue::requeue(const RenderRequest& job) {
  {
    auto s = lock();
    s->push_by_priority(job);
  }
  changed_.bump();
}

void JobQueue::finish_in_progress(const RenderRequest& job) {
  auto s = lock();
  s->in_progress.erase(job);
}

bool JobQueue::deliver(RenderResult result, std::vector<FlagPtr> flags) {
  const std::uint64_t cost = entry_cost(result);
  const RenderRequest job = result.request;
  auto s = lock();
  for (;;) {
    if (s->closed) {
      s->in_progress.erase(job);
      return true;
    }
    if (s->wanted.empty() || !s->wanted.contains(job)) {
      s->in_progress.erase(job);
      return false;
    }
    const bool valid = std::all_of(flags.begin(), flags.end(), [](const FlagPtr& f) { return f && f->get(); });
    if (!valid) {
      s->push_by_priority(job);
      s.lock().unlock();
      changed_.bump();
      return false;
    }
    if (s->ready.size() < s->max_ready && (s->ready.empty() || add_saturating(s->ready_bytes, cost) <= s->byte_budget)) {
      s->in_progress.erase(job);
      s->ready_bytes = add_saturating(s->ready_bytes, cost);
      s->ready.push_back(ReadyEntry{std::move(result), std::move(flags), cost});
      s.lock().unlock();
      changed_.bump();
      return false;
    }
    const std::uint32_t seen = changed_.load();
    s.lock().unlock();
    changed_.wait_for_change(seen, delivery_recheck);
    s.lock().lock();
  }
}

void JobQueue::close() {
  {
    auto s = lock();
    s->closed = true;
    s->stack.clear();
    s->wanted.clear();
    s->ready.clear();
    s->ready_bytes = 0;
  }
  changed_.bump();
}

std::optional<std::vector<RenderRequest>> JobQueue::replace_wanted(std::vector<RenderRequest> list) {
  std::vector<RenderRequest> to_cancel;
  {
    auto s = lock();
    if (s->closed) return std::nullopt;

    // Repeats keep their first position.
    JobSet seen(list.size(), RenderRequestHash{s->wanted.hash_function().seed});
    std::vector<RenderRequest> jobs;
    jobs.reserve(list.size());
    for (const RenderRequest& job : list) {
      if (seen.insert(job).second) jobs.push_back(job);
    }

    std::deque<ReadyEntry> kept;
    for (ReadyEntry& entry : s->ready) {
      if (seen.contains(entry.result.request) && entry.valid()) kept.push_back(std::move(entry));
    }
    s->ready = std::move(kept);
    s->ready_bytes = 0;
    JobSet ready_jobs(s->ready.size(), RenderRequestHash{s->wanted.hash_function().seed});
    for (const ReadyEntry& entry : s->ready) {
      s->ready_bytes = add_saturating(s->ready_bytes, entry.cost);
      ready_jobs.insert(entry.result.request);
    }

    WantedMap wanted(jobs.size(), s->wanted.hash_function());
    for (std::size_t i = 0; i < jobs.size(); ++i) wanted.emplace(jobs[i], i);
    for (const RenderRequest& job : s->in_progress) {
      if (!wanted.contains(job)) to_cancel.push_back(job);
    }
    s->wanted = std::move(wanted);
    s->stack.clear();
    for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) {
      if (!s->in_progress.contains(*it) && !ready_jobs.contains(*it)) s->stack.push_back(*it);
    }
  }
  changed_.bump();
  return to_cancel;
}

std::optional<RenderResult> JobQueue::collect() {
  std::optional<RenderResult> answer;
  {
    auto s = lock();
    while (!s->ready.empty() && !answer) {
      std::size_t chosen = 0;
      if (!s->wanted.empty()) {
        std::uint64_t best = unwanted_position;
        for (std::size_t i = 0; i < s->ready.size(); ++i) {
          const std::uint64_t p = s->position_of(s->ready[i].result.request);
          if (i == 0 || p < best) {
            best = p;
            chosen = i;
          }
        }
      }
      ReadyEntry entry = std::move(s->ready[chosen]);
      s->ready.erase(s->ready.begin() + static_cast<std::ptrdiff_t>(chosen));
      s->ready_bytes = sub_floor(s->ready_bytes, entry.cost);
      if (!s->wanted.empty() && s->wanted.contains(entry.result.request)) {
        if (entry.valid()) answer = std::move(entry.result);
        else s->push_by_priority(entry.result.request);
      }
    }
  }
  changed_.bump();
  return answer;
}

void JobQueue::put_failure_front(RenderResult failure) {
  {
    auto s = lock();
    s->in_progress.erase(failure.request);
    if (s->closed || !s->wanted.contains(failure.request)) return;
    const std::uint64_t cost =
        add_saturating(sizeof(RenderResult), failure.error ? failure.error->capacity() : 0);
    while (!s->ready.empty() &&
           (s->ready.size() >= s->max_ready || add_saturating(s->ready_bytes, cost) > s->byte_budget)) {
      ReadyEntry back = std::move(s->ready.back());
      s->ready.pop_back();
      s->ready_bytes = sub_floor(s->ready_bytes, back.cost);
      s->push_by_priority(back.result.request);
    }
    s->ready_bytes = add_saturating(s->ready_bytes, cost);
    s->ready.push_front(ReadyEntry{std::move(failure), {}, cost});
  }
  changed_.bump();
}

JobQueue::ReadyStats JobQueue::ready_stats() {
  auto s = lock();
  return ReadyStats{s->ready.size(), s->ready_bytes};
}

std::uint64_t JobQueue::entry_cost(const RenderResult& result) {
  std::uint64_t cost = sizeof(RenderResult);
  cost = add_saturating(cost, 4 * static_cast<std::uint64_t>(result.pixels.capacity()));
  if (result.error) cost = add_saturating(cost, result.error->capacity());
  if (const PageText* text = result.page_text.get()) {
    cost = add_saturating(cost, sizeof(PageText));
    cost = add_saturating(cost, sizeof(TextWord) * static_cast<std::uint64_t>(text->words.capacity()));
    cost = add_saturating(cost, 4 * static_cast<std::uint64_t>(text->word_line.capacity()));
    cost = add_saturating(cost, static_cast<std::uint64_t>(text->space_before.capacity()));
    for (const TextWord& word : text->words) cost = add_saturating(cost, word.text.capacity());
  }
  return cost;
}

}  // namespace quill::render
