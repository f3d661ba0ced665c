#include "engine/metadata.hpp"

#include <organize/document_info.hpp>

namespace quill::engine {

std::optional<std::string> info_field(const cos::Document& document, std::string_view key) {
  auto text = organize::info_text(document, key);
  if (!text) return std::nullopt;
  std::string_view v = *text;
  while (!v.empty() && v.front() == '\0') v.remove_prefix(1);
  while (!v.empty() && v.back() == '\0') v.remove_suffix(1);
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!v.empty() && space(v.front())) v.remove_prefix(1);
  while (!v.empty() && space(v.back())) v.remove_suffix(1);
  if (v.empty()) return std::nullopt;
  return std::string(v);
}

}  // namespace quill::engine
