#include "ui/files/safe_file_name.hpp"

#include <cos/utf8.hpp>

#include <algorithm>
#include <array>

namespace quill::ui::files {

namespace {

bool dropped(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool replaced(char32_t c) {
  return c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' || c == '\\' || c == '|';
}

bool is_space(char32_t c) { return c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A); }

bool reserved(std::u32string_view stem) {
  auto lower = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  std::u32string low;
  for (char32_t c : stem) low.push_back(lower(c));
  for (std::u32string_view name : {U"con", U"prn", U"aux", U"nul"})
    if (low == name) return true;
  if (low.size() != 4 || !(low.starts_with(U"com") || low.starts_with(U"lpt"))) return false;
  const char32_t last = low[3];
  return (last >= '1' && last <= '9') || last == 0xB9 || last == 0xB2 || last == 0xB3;
}

}  // namespace

std::string safe_file_name(std::string_view name) {
  std::u32string chars;
  cos::utf8::for_each_char(name, [&](char32_t c) {
    if (dropped(c)) return;
    chars.push_back(replaced(c) ? U'_' : c);
  });
  while (!chars.empty() && (chars.back() == '.' || is_space(chars.back()))) chars.pop_back();
  const auto first = std::find_if(chars.begin(), chars.end(), [](char32_t c) { return !is_space(c); });
  chars.erase(chars.begin(), first);
  if (chars.empty()) return "attachment";
  if (reserved(std::u32string_view(chars).substr(0, chars.find(U'.')))) chars.insert(chars.begin(), U'_');
  std::string out;
  for (char32_t c : chars) cos::utf8::append(out, c);
  return out;
}

}  // namespace quill::ui::files
