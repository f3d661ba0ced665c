#include "fonts/glyph_names.hpp"

#include <algorithm>

#include "encodings/glyph_list_data.hpp"
#include "utf8.hpp"

namespace quill::fonts {
namespace {

int hex_value(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

std::optional<std::uint32_t> hex_number(std::string_view digits) {
  std::uint32_t value = 0;
  for (char ch : digits) {
    const int digit = hex_value(ch);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

bool resolve_component(std::string_view component, std::string& out) {
  if (component.empty()) return false;
  if (auto value = glyph_list_value(component)) {
    utf8::append(out, *value);
    return true;
  }
  if (component.starts_with("uni")) {
    const std::string_view digits = component.substr(3);
    if (!digits.empty() && digits.size() % 4 == 0) {
      std::string text;
      bool ok = true;
      for (std::size_t i = 0; i < digits.size() && ok; i += 4) {
        auto value = hex_number(digits.substr(i, 4));
        ok = value && !(*value >= 0xD800 && *value <= 0xDFFF);
        if (ok) utf8::append(text, *value);
      }
      if (ok) {
        out += text;
        return true;
      }
      return false;
    }
  }
  if (component.starts_with("u")) {
    const std::string_view digits = component.substr(1);
    if (digits.size() >= 4 && digits.size() <= 6) {
      auto value = hex_number(digits);
      if (value && utf8::is_scalar(*value)) {
        utf8::append(out, *value);
        return true;
      }
    }
  }
  return false;
}

}  // namespace

std::optional<char32_t> glyph_list_value(std::string_view name) {
  auto it = std::lower_bound(GLYPH_LIST.begin(), GLYPH_LIST.end(), name,
                             [](const GlyphListEntry& entry, std::string_view key) { return entry.name < key; });
  if (it != GLYPH_LIST.end() && it->name == name) return it->value;
  return std::nullopt;
}

std::optional<std::string> glyph_name_text(std::string_view name) {
  if (auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  if (name.empty()) return std::nullopt;
  std::string text;
  while (true) {
    const std::size_t underscore = name.find('_');
    if (!resolve_component(name.substr(0, underscore), text)) return std::nullopt;
    if (underscore == std::string_view::npos) break;
    name.remove_prefix(underscore + 1);
  }
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace quill::fonts
