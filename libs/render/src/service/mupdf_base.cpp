#include "service/mupdf_base.hpp"

#include <algorithm>
#include <cstring>
#include <thread>
#include <string_view>

#include <fonts/substitution.hpp>

#include "render/limits.hpp"

namespace quill::render {
namespace {

void lock_fn(void* user, int lock) {
  auto* locks = static_cast<LockSet*>(user);
  if (lock == FZ_LOCK_ALLOC) locks->alloc.lock();
  else locks->others[static_cast<std::size_t>(lock)].lock();
}

void unlock_fn(void* user, int lock) {
  auto* locks = static_cast<LockSet*>(user);
  if (lock == FZ_LOCK_ALLOC) locks->alloc.unlock();
  else locks->others[static_cast<std::size_t>(lock)].unlock();
}

// MuPDF errors are returned as values; its own printing is silenced.
void ignore_error(void*, const char*) {}

// The one interpreter warning that results carry: MuPDF gives up the rest of
// a page's content after an unrecoverable error or too many syntax errors.
void on_warning(void* user, const char* message) {
  auto* state = static_cast<ContextState*>(user);
  if (state == nullptr || state->warnings == nullptr || message == nullptr) return;
  constexpr std::string_view gave_up = "ignoring rest of page";
  const std::string_view text(message);
  if (text.size() >= gave_up.size() && text.substr(text.size() - gave_up.size()) == gave_up) {
    try {
      record_warning(*state->warnings, static_cast<int>(InterpreterWarning::ContentIncomplete));
    } catch (...) {
    }
  }
}

}  // namespace

void SpinLock::lock() noexcept {
  for (unsigned spins = 0;; ++spins) {
    if (!locked_.load(std::memory_order_relaxed) && !locked_.exchange(true, std::memory_order_acquire)) return;
    if (spins % 64 == 63) std::this_thread::yield();
    else __builtin_ia32_pause();
  }
}

std::shared_ptr<MupdfBase> MupdfBase::create(std::shared_ptr<MemoryBudget> budget, std::size_t store_bytes) {
  std::shared_ptr<MupdfBase> base(new MupdfBase());
  base->budget_ = budget ? std::move(budget) : std::make_shared<MemoryBudget>(render_memory_budget);
  base->locks_context_.user = &base->locks_;
  base->locks_context_.lock = lock_fn;
  base->locks_context_.unlock = unlock_fn;
  const std::size_t store =
      static_cast<std::size_t>(std::min<std::uint64_t>(store_bytes, base->budget_->limit() / 4));
  base->base_ = fz_new_context(base->budget_->alloc(), &base->locks_context_, store);
  if (base->base_ == nullptr) return nullptr;
  fz_set_error_callback(base->base_, ignore_error, nullptr);
  fz_set_warning_callback(base->base_, nullptr, nullptr);
  fz_install_load_system_font_funcs(base->base_, load_system_font_hook, load_system_cjk_font_hook, nullptr);
  return base;
}

MupdfBase::~MupdfBase() {
  if (base_ != nullptr) fz_drop_context(base_);
}

fz_context* MupdfBase::clone() {
  std::lock_guard lock(clone_mutex_);
  return fz_clone_context(base_);
}

fz_font* MupdfBase::builtin_face(fz_context* ctx, const fonts::BuiltinFont& face) {
  const std::string name = std::string(face.family) + " " + std::string(face.style);
  const char* cname = name.c_str();
  fz_font* made = nullptr;
  // No glyph box cache: it is too big for a CJK face.
  mupdf_try(ctx, [&] {
    made = fz_new_font_from_memory(ctx, cname, face.bytes.data(), static_cast<int>(face.bytes.size()), 0, 0);
  });
  return made;
}

fz_font* MupdfBase::standard_face(fz_context* ctx, std::uint8_t number) {
  const std::string name(fonts::standard_face_name(number));
  if (name.empty()) return nullptr;
  const char* cname = name.c_str();
  fz_font* made = nullptr;
  mupdf_try(ctx, [&] {
    int size = 0;
    const unsigned char* data = fz_lookup_base14_font(ctx, cname, &size);
    if (data != nullptr) made = fz_new_font_from_memory(ctx, cname, data, size, 0, 1);
  });
  return made;
}

std::unique_ptr<InterpreterContext> InterpreterContext::create(std::shared_ptr<MupdfBase> base) {
  if (!base) return nullptr;
  std::unique_ptr<InterpreterContext> context(new InterpreterContext());
  context->ctx_ = base->clone();
  if (context->ctx_ == nullptr) return nullptr;
  context->base_ = std::move(base);
  context->state_.base = context->base_.get();
  fz_set_user_context(context->ctx_, &context->state_);
  fz_set_error_callback(context->ctx_, ignore_error, nullptr);
  fz_set_warning_callback(context->ctx_, on_warning, &context->state_);
  return context;
}

InterpreterContext::~InterpreterContext() {
  if (ctx_ != nullptr) fz_drop_context(ctx_);
}

}  // namespace quill::render
