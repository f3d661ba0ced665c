#include "service/job_limits.hpp"

#include <cstdlib>
#include <cstring>

#include "service/job_hooks.hpp"

namespace quill::render {
namespace {

thread_local JobLimits* tl_limits = nullptr;

// Room before each block for its size, keeping MuPDF's alignment.
constexpr std::size_t header_bytes = alignof(std::max_align_t);

// Clock reads are spaced out: the allocator runs very often.
constexpr std::uint32_t clock_interval = 64;

// A job may take `size` more bytes.
bool job_allows(std::size_t size) {
  JobLimits* job = tl_limits;
  if (job == nullptr) return true;
  if (job->should_end()) return false;
  if (job->memory_cap == 0) return true;
  return job->held < 0 || static_cast<std::uint64_t>(job->held) + size <= job->memory_cap;
}

void job_took(std::int64_t delta) {
  if (JobLimits* job = tl_limits) job->held += delta;
}

void* budget_malloc(void* user, size_t size) {
  auto* budget = static_cast<MemoryBudget*>(user);
  if (size > SIZE_MAX - header_bytes || !job_allows(size)) return nullptr;
  if (!budget->reserve(size)) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + header_bytes));
  if (block == nullptr) {
    budget->release(size);
    return nullptr;
  }
  std::memcpy(block, &size, sizeof size);
  job_took(static_cast<std::int64_t>(size));
  return block + header_bytes;
}

void budget_free(void* user, void* p) {
  if (p == nullptr) return;
  auto* budget = static_cast<MemoryBudget*>(user);
  auto* block = static_cast<unsigned char*>(p) - header_bytes;
  size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  std::free(block);
  budget->release(size);
  job_took(-static_cast<std::int64_t>(size));
}

void* budget_realloc(void* user, void* p, size_t size) {
  if (p == nullptr) return budget_malloc(user, size);
  if (size == 0) {
    budget_free(user, p);
    return nullptr;
  }
  auto* budget = static_cast<MemoryBudget*>(user);
  auto* block = static_cast<unsigned char*>(p) - header_bytes;
  size_t old = 0;
  std::memcpy(&old, block, sizeof old);
  if (size > SIZE_MAX - header_bytes) return nullptr;
  if (size > old && (!job_allows(size - old) || !budget->reserve(size - old))) return nullptr;
  auto* grown = static_cast<unsigned char*>(std::realloc(block, size + header_bytes));
  if (grown == nullptr) {
    if (size > old) budget->release(size - old);
    return nullptr;
  }
  std::memcpy(grown, &size, sizeof size);
  if (size < old) budget->release(old - size);
  job_took(static_cast<std::int64_t>(size) - static_cast<std::int64_t>(old));
  return grown + header_bytes;
}

struct ChunkSource {
  const unsigned char* data;
  std::size_t size;
};

// Small enough that a parse looping over the file keeps asking for more.
constexpr std::size_t stream_chunk = 64 * 1024;

int next_chunk(fz_context* ctx, fz_stream* stm, size_t) {
  auto* source = static_cast<ChunkSource*>(stm->state);
  if (JobLimits* job = tl_limits; job != nullptr && job->should_end()) {
    fz_throw(ctx, FZ_ERROR_GENERIC, "the job's time limit passed or it was stopped");
  }
  const auto pos = static_cast<std::size_t>(stm->pos);
  if (pos >= source->size) return EOF;
  const std::size_t n = std::min(stream_chunk, source->size - pos);
  stm->rp = const_cast<unsigned char*>(source->data + pos);
  stm->wp = stm->rp + n;
  stm->pos += static_cast<int64_t>(n);
  return *stm->rp++;
}

void seek_chunk(fz_context*, fz_stream* stm, int64_t offset, int whence) {
  auto* source = static_cast<ChunkSource*>(stm->state);
  const auto size = static_cast<int64_t>(source->size);
  int64_t target = offset;
  if (whence == SEEK_CUR) target = stm->pos - (stm->wp - stm->rp) + offset;
  if (whence == SEEK_END) target = size + offset;
  target = std::clamp<int64_t>(target, 0, size);
  stm->pos = target;
  stm->rp = stm->wp = const_cast<unsigned char*>(source->data + target);
}

void drop_chunk_source(fz_context* ctx, void* state) { fz_free(ctx, state); }

}  // namespace

MemoryBudget::MemoryBudget(std::uint64_t limit) : limit_(limit) {
  alloc_ = fz_alloc_context{this, budget_malloc, budget_realloc, budget_free};
}

namespace {

// Bytes a shard takes from the common count at a time, and the most it keeps
// spare before giving back.
constexpr std::uint64_t shard_chunk = 1u << 20;
constexpr std::uint64_t shard_keep = 4 * shard_chunk;

std::size_t thread_shard() {
  static std::atomic<std::size_t> next{0};
  thread_local const std::size_t mine = next.fetch_add(1, std::memory_order_relaxed);
  return mine;
}

}  // namespace

bool MemoryBudget::take_common(std::uint64_t bytes) {
  std::uint64_t used = used_.load(std::memory_order_relaxed);
  do {
    if (bytes > limit_ - std::min(used, limit_)) return false;
  } while (!used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
  return true;
}

bool MemoryBudget::reserve(std::uint64_t bytes) {
  Shard& shard = shards_[thread_shard() % shard_count];
  std::uint64_t spare = shard.spare.load(std::memory_order_relaxed);
  while (spare >= bytes) {
    if (shard.spare.compare_exchange_weak(spare, spare - bytes, std::memory_order_relaxed)) return true;
  }
  if (bytes < shard_chunk && take_common(shard_chunk)) {
    shard.spare.fetch_add(shard_chunk - bytes, std::memory_order_relaxed);
    return true;
  }
  return take_common(bytes);
}

void MemoryBudget::release(std::uint64_t bytes) {
  Shard& shard = shards_[thread_shard() % shard_count];
  const std::uint64_t spare = shard.spare.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  if (spare <= shard_keep) return;
  // Give back all but a chunk, if no other thread of the shard took it first.
  std::uint64_t expected = spare;
  if (shard.spare.compare_exchange_strong(expected, shard_chunk, std::memory_order_relaxed)) {
    used_.fetch_sub(spare - shard_chunk, std::memory_order_relaxed);
  }
}

bool JobLimits::should_end() {
  if (ended) return true;
  if (abort_word != nullptr && std::atomic_ref<int>(*abort_word).load(std::memory_order_relaxed) != 0) {
    ended = true;
  } else if (stop != nullptr && stop->get()) {
    ended = true;
  } else if (deadline && ++ticks % clock_interval == 1 && deadline_clock_now() >= *deadline) {
    ended = true;
  }
  return ended;
}

JobLimitsScope::JobLimitsScope(JobLimits& limits) : previous_(tl_limits) { tl_limits = &limits; }

JobLimitsScope::~JobLimitsScope() { tl_limits = previous_; }

JobLimits* current_job_limits() { return tl_limits; }

fz_stream* open_limited_stream(fz_context* ctx, const unsigned char* data, std::size_t size) {
  auto* source = static_cast<ChunkSource*>(fz_malloc(ctx, sizeof(ChunkSource)));
  source->data = data;
  source->size = size;
  fz_stream* stm = nullptr;
  fz_try(ctx) { stm = fz_new_stream(ctx, source, next_chunk, drop_chunk_source); }
  fz_catch(ctx) {
    fz_free(ctx, source);
    fz_rethrow(ctx);
  }
  stm->seek = seek_chunk;
  return stm;
}

}  // namespace quill::render
