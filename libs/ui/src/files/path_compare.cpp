#include "ui/files/path_compare.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quill::ui::files {

namespace {

bool is_drive(std::string_view part) {
  return part.size() == 2 && part[1] == ':' &&
         ((part[0] >= 'a' && part[0] <= 'z') || (part[0] >= 'A' && part[0] <= 'Z'));
}

bool same_component(std::string_view a, std::string_view b, bool first) {
  if (first && is_drive(a) && is_drive(b)) return (a[0] | 0x20) == (b[0] | 0x20);
  return a == b;
}

std::optional<std::filesystem::path> absolute_form(std::string_view text) {
  std::error_code error;
  auto full = std::filesystem::absolute(std::filesystem::path(text), error);
  if (error) return std::nullopt;
  return full.lexically_normal();
}

struct SplitPath {
  std::size_t leading = 0;  // separators before the first component, at most 2
  std::vector<std::string_view> parts;
};

SplitPath split_for_save(std::string_view text) {
  const bool verbatim = text.starts_with("\\\\?\\");
  auto separator = [&](char c) { return c == '\\' || (!verbatim && c == '/'); };
  SplitPath out;
  std::size_t i = 0;
  while (i < text.size() && separator(text[i])) ++i;
  out.leading = std::min<std::size_t>(i, 2);
  while (i < text.size()) {
    std::size_t end = i;
    while (end < text.size() && !separator(text[end])) ++end;
    std::string_view part = text.substr(i, end - i);
    if (!part.empty() && !(part == "." && !out.parts.empty())) out.parts.push_back(part);
    i = end;
    while (i < text.size() && separator(text[i])) ++i;
  }
  return out;
}

}  // namespace

bool same_file(std::string_view a, std::string_view b) {
  if (a == b) return true;
  auto full_a = absolute_form(a);
  auto full_b = absolute_form(b);
  if (!full_a || !full_b) return false;
  auto ia = full_a->begin(), ib = full_b->begin();
  bool first = true;
  for (; ia != full_a->end() && ib != full_b->end(); ++ia, ++ib, first = false) {
    // lexically_normal leaves an empty last element for a trailing separator.
    if (!same_component(ia->native(), ib->native(), first)) return false;
  }
  return ia == full_a->end() && ib == full_b->end();
}

bool same_save_target(std::string_view a, std::string_view b) {
  SplitPath pa = split_for_save(a), pb = split_for_save(b);
  if (pa.leading != pb.leading || pa.parts.size() != pb.parts.size()) return false;
  for (std::size_t i = 0; i < pa.parts.size(); ++i)
    if (!same_component(pa.parts[i], pb.parts[i], i == 0 && pa.leading == 0)) return false;
  return true;
}

}  // namespace quill::ui::files
