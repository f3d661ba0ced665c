#include "render/crash_message.hpp"

#include <string_view>

namespace quill::render {

std::string crash_message(const std::exception_ptr& payload) {
  if (!payload) return "unknown panic";
  try {
    std::rethrow_exception(payload);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& text) {
    return text;
  } catch (std::string_view text) {
    return std::string(text);
  } catch (const char* text) {
    return text != nullptr ? std::string(text) : "unknown panic";
  } catch (...) {
  }
  return "unknown panic";
}

}  // namespace quill::render
