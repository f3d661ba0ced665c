#include "render/worker_pool.hpp"

#include <random>

#include "service/mupdf_base.hpp"
#include "service/parsed_document.hpp"

namespace quill::render {

std::size_t FailedPageHash::operator()(const FailedPage& p) const noexcept {
  std::uint64_t h = seed ^ (p.page * 0x9E3779B97F4A7C15ull) ^ (p.text ? 0xD6E8FEB86659FD93ull : 0);
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  h ^= h >> 32;
  return static_cast<std::size_t>(h);
}

WorkerPool::WorkerPool(std::shared_ptr<JobQueue> q, std::shared_ptr<MupdfBase> m)
    : queue(std::move(q)), mupdf(std::move(m)) {
  std::random_device device;
  const std::uint64_t seed = (std::uint64_t{device()} << 32) ^ device();
  *failed_pages.lock() = std::unordered_set<FailedPage, FailedPageHash>(0, FailedPageHash{seed});
}

WorkerPool::~WorkerPool() {
  // A shared parse goes before the base it was made from.
  shared_parse.lock()->parse.reset();
}

bool WorkerPool::set_phase(std::size_t index, std::uint8_t phase) {
  auto list = statuses.lock();
  if (index >= list->size() || !(*list)[index].job) return false;
  WorkerStatus& status = (*list)[index];
  if (status.phase != phase) {
    status.phase = phase;
    status.phase_started = std::chrono::steady_clock::now();
  }
  return true;
}

void WorkerPool::retire_shared_parse() {
  shared_parse_valid->lower();
  std::shared_ptr<ParsedDocument> dropped;
  {
    auto shared = shared_parse.lock();
    const bool was_ready =
        shared->state == SharedParseState::Ready || shared->state == SharedParseState::RetiredAfterReady;
    dropped = std::move(shared->parse);
    shared->state = was_ready ? SharedParseState::RetiredAfterReady : SharedParseState::RetiredBeforeReady;
  }
  shared_parse_changed.bump();
}

}  // namespace quill::render
