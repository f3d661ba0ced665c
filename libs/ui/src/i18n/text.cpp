#include "ui/i18n/text.hpp"

#include <algorithm>

namespace quill::ui::i18n {

std::string tr(std::string_view english) { return std::string(english); }

std::string fill_placeholders(std::string_view text, const std::vector<std::pair<std::string, std::string>>& values) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '{') {
      const std::size_t close = text.find('}', i + 1);
      if (close != std::string_view::npos) {
        const std::string_view name = text.substr(i + 1, close - i - 1);
        const auto hit = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
        if (hit != values.end()) {
          out += hit->second;
          i = close + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

std::string plural(std::uint64_t n, std::string_view one, std::string_view other) {
  return fill_placeholders(tr(n == 1 ? one : other), {{"n", std::to_string(n)}});
}

}  // namespace quill::ui::i18n
