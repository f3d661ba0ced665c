#include "engine/notices.hpp"

#include <algorithm>

#include "engine/limits.hpp"

namespace quill::engine {

void add_notices(std::vector<std::string>& list, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    if (std::find(list.begin(), list.end(), text) != list.end()) continue;
    if (list.size() >= limits::max_notices) continue;
    list.push_back(text);
  }
}

}  // namespace quill::engine
