// The MuPDF contexts of the library. A base context holds the shared parts
// (object store, glyph cache, fonts, and real locks so that contexts cloned
// from it may run on several threads at once); each thread that touches MuPDF
// works in its own clone. A handle has one base; each render worker has one of
// its own, since MuPDF takes the base's allocation lock around every
// allocation and reference count, which workers sharing a base would queue
// on. The bases of one service share its memory budget. Holders of a clone
// keep the base alive, so the base goes last.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include <fonts/builtin_faces.hpp>

#include "service/job_limits.hpp"
#include "service/mupdf_call.hpp"
#include "render/limits.hpp"
#include "render/interpreter_settings.hpp"

namespace quill::render {

class MupdfBase;
class MupdfDocument;

// What the interpreter's callbacks (font hooks, warnings) learn about the
// calling context's current work. Owned by the context; one thread at a time.
struct ContextState {
  MupdfBase* base = nullptr;
  // The parse whose lock this context holds; the font hooks read it.
  MupdfDocument* document = nullptr;
  // The current job's warning record; warnings go nowhere while it is null.
  WarningRecord* warnings = nullptr;
};

// A lock that spins (yielding now and then) instead of sleeping.
class SpinLock {
 public:
  void lock() noexcept;
  void unlock() noexcept { locked_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> locked_{false};
};

// The locks MuPDF asks for. It takes its allocation lock around every
// malloc, free and reference count: a short critical section that every
// worker takes very often, served far better by spinning than by sleeping.
struct LockSet {
  SpinLock alloc;
  std::array<std::mutex, FZ_LOCK_MAX> others;
};

class MupdfBase {
 public:
  // None when MuPDF cannot create a context (out of memory). Every context
  // cloned from the base allocates within `budget` (a budget of its own of
  // `render_memory_budget` bytes when none is given), and its object store
  // holds at most `store_bytes`.
  static std::shared_ptr<MupdfBase> create(std::shared_ptr<MemoryBudget> budget = nullptr,
                                           std::size_t store_bytes = interpreter_store_bytes);
  ~MupdfBase();
  MupdfBase(const MupdfBase&) = delete;
  MupdfBase& operator=(const MupdfBase&) = delete;

  // A new font object of a built-in face or a standard-14 face (the font
  // bytes are shared, never copied); null when it cannot be made. Each PDF
  // font gets its own object, because MuPDF keeps per-font widths and flags
  // in it. `ctx` is the caller's clone.
  static fz_font* builtin_face(fz_context* ctx, const fonts::BuiltinFont& face);
  static fz_font* standard_face(fz_context* ctx, std::uint8_t number);

  const std::shared_ptr<MemoryBudget>& budget() const { return budget_; }

 private:
  friend class InterpreterContext;
  MupdfBase() = default;
  fz_context* clone();

  std::shared_ptr<MemoryBudget> budget_;  // outlives the contexts that allocate through it
  LockSet locks_;
  fz_locks_context locks_context_{};
  fz_context* base_ = nullptr;
  std::mutex clone_mutex_;
};

// One thread's MuPDF context, cloned from a base.
class InterpreterContext {
 public:
  // None when the clone cannot be made.
  static std::unique_ptr<InterpreterContext> create(std::shared_ptr<MupdfBase> base);
  ~InterpreterContext();
  InterpreterContext(const InterpreterContext&) = delete;
  InterpreterContext& operator=(const InterpreterContext&) = delete;

  fz_context* get() const { return ctx_; }
  ContextState& state() { return state_; }
  const std::shared_ptr<MupdfBase>& base() const { return base_; }

 private:
  InterpreterContext() = default;
  std::shared_ptr<MupdfBase> base_;
  fz_context* ctx_ = nullptr;
  ContextState state_;
};

// Installed into every base context: the renderer's font selection in front
// of MuPDF's own resolver (font_hooks.cpp).
fz_font* load_system_font_hook(fz_context* ctx, const char* name, int bold, int italic, int needs_exact_metrics);
fz_font* load_system_cjk_font_hook(fz_context* ctx, const char* name, int ordering, int serif);

}  // namespace quill::render
