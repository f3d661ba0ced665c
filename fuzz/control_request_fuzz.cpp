// Reads arbitrary bytes as control-channel request lines: the line is
// checked, trimmed and parsed with its nesting limit, and every reply the
// connection could write is built. Any outcome but a crash, a hang or a
// sanitizer report is fine.
#include <cstdint>
#include <string>
#include <string_view>

#include <forms/unicode.hpp>

#include "ui/control/json_text.hpp"
#include "ui/control/methods.hpp"

using namespace quill::ui::control;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= bytes.size()) {
    std::size_t lf = bytes.find('\n', start);
    std::string_view line = bytes.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    start = lf == std::string_view::npos ? bytes.size() + 1 : lf + 1;
    if (!quill::forms::unicode::is_valid_utf8(line)) continue;
    std::string_view text = trim(line);
    if (text.empty()) continue;
    std::string error;
    auto request = parse_request(text, error);
    if (!request) {
      (void)reply_line(error_reply(nullptr, code::kParse, error));
      continue;
    }
    (void)reply_line(success_reply(request->id, request->params));
    (void)reply_line(error_reply(request->id, code::kInterface, quoted_text(request->method)));
    // The readers every method starts with.
    (void)widget_id(request->params.is_object() && request->params.contains("id") ? request->params["id"] : Json());
    (void)point_param(request->params, "from");
    (void)modifiers_param(request->params);
    (void)region_param(request->params.is_object() && request->params.contains("region") ? request->params["region"] : Json());
    (void)window_size_param(request->params, "width");
    (void)button_param(request->params, "ui.click");
  }
  return 0;
}
