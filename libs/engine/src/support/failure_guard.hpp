#pragma once
// Runs a step of library code so that an unexpected failure inside it
// becomes a message instead of ending the program.

#include <exception>
#include <expected>
#include <string>
#include <type_traits>
#include <utility>

namespace quill::engine {

// The failure's own text, or "unknown error" when it carries none.
inline std::string failure_message(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    std::string text = e.what();
    return text.empty() ? "unknown error" : text;
  } catch (const std::string& text) {
    return text;
  } catch (const char* text) {
    return text ? std::string(text) : "unknown error";
  } catch (...) {
    return "unknown error";
  }
}

// The step's result, or the message of the failure it raised.
template <class F>
auto guarded(F&& step) -> std::expected<std::invoke_result_t<F>, std::string> {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
      std::forward<F>(step)();
      return {};
    } else {
      return std::forward<F>(step)();
    }
  } catch (...) {
    return std::unexpected(failure_message(std::current_exception()));
  }
}

}  // namespace quill::engine
