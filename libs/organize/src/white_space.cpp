#include "white_space.hpp"

#include <cos/utf8.hpp>

namespace quill::organize::detail {

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t at = pos;
    char32_t c = cos::utf8::next(text, pos);
    if (is_white_space(c)) continue;
    if (begin == text.size()) begin = at;
    end = pos;
  }
  return begin >= end ? std::string_view() : text.substr(begin, end - begin);
}

}  // namespace quill::organize::detail
