// Crossing into MuPDF. MuPDF reports errors by longjmp; nothing of C++ with a
// destructor may stand between its setjmp and its longjmp, and no C++
// exception may pass through its frames. Every call therefore goes through
// mupdf_try, whose body holds only MuPDF calls and plain values.
#pragma once

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <optional>
#include <string>
#include <type_traits>

namespace quill::render {

struct MupdfError {
  int code = FZ_ERROR_GENERIC;
  std::string message;
  bool aborted() const { return code == FZ_ERROR_ABORT; }
};

namespace detail {
// Not inlined, so that what the body writes through references lives in the
// caller's frame, untouched by the longjmp.
[[gnu::noinline]] inline int mupdf_try_impl(fz_context* ctx, void (*call)(void*), void* body,
                                            const char** message) noexcept {
  // volatile: read after the longjmp back into this frame.
  volatile int code = FZ_ERROR_NONE;
  fz_try(ctx) { call(body); }
  fz_catch(ctx) {
    code = fz_caught(ctx);
    if (code == FZ_ERROR_NONE) code = FZ_ERROR_GENERIC;
    *message = fz_caught_message(ctx);
  }
  return code;
}
}  // namespace detail

// Runs body() (a lambda of MuPDF calls; it must not throw) and gives MuPDF's
// error, if it threw one.
template <class Body>
std::optional<MupdfError> mupdf_try(fz_context* ctx, Body&& body) {
  const char* message = nullptr;
  auto call = [](void* p) { (*static_cast<std::remove_reference_t<Body>*>(p))(); };
  const int code = detail::mupdf_try_impl(ctx, call, static_cast<void*>(&body), &message);
  if (code == FZ_ERROR_NONE) return std::nullopt;
  return MupdfError{code, message != nullptr ? message : ""};
}

}  // namespace quill::render
