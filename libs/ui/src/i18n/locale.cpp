#include "ui/i18n/locale.hpp"

#include <algorithm>

namespace quill::ui::i18n {

std::vector<std::string> match_locale(std::string_view locale) {
  const std::size_t cut = locale.find_first_of("@.");
  std::string text(locale.substr(0, cut));
  for (char& c : text) {
    if (c == '_') c = '-';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  std::vector<std::string> subtags;
  for (std::size_t start = 0;;) {
    const std::size_t dash = text.find('-', start);
    subtags.push_back(text.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  std::vector<std::string> out;
  for (std::size_t n = subtags.size(); n >= 1; --n) {
    std::string joined = subtags[0];
    for (std::size_t i = 1; i < n; ++i) joined += "-" + subtags[i];
    out.push_back(std::move(joined));
  }
  const auto has = [&](std::string_view tag) { return std::ranges::find(subtags, tag) != subtags.end(); };
  const std::string& first = subtags[0];
  if (first.size() == 2) {
    if (first == "zh") {
      if (!has("hans") && !has("hant")) {
        const bool traditional = has("tw") || has("hk") || has("mo");
        out.insert(out.end() - 1, traditional ? "zh-hant" : "zh-hans");
      }
    } else if (first == "pt") {
      if (std::ranges::find(out, "pt-br") == out.end()) out.insert(out.end() - 1, "pt-br");
    } else if (first == "no" || first == "nn") {
      out.push_back("nb");
    }
  }
  return out;
}

std::expected<std::string, std::string> unescape_cell(std::string_view cell) {
  std::string out;
  out.reserve(cell.size());
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] != '\\') {
      out += cell[i];
      continue;
    }
    if (i + 1 == cell.size()) return std::unexpected(std::string("trailing backslash; use \\\\ for a literal backslash"));
    const char next = cell[++i];
    if (next == '\\') {
      out += '\\';
    } else if (next == 'n') {
      out += '\n';
    } else if (next == 't') {
      out += '\t';
    } else {
      // The named character may be a multi-byte one: take its whole sequence.
      std::size_t len = 1;
      const auto b = static_cast<unsigned char>(next);
      if ((b & 0xE0) == 0xC0) len = 2;
      else if ((b & 0xF0) == 0xE0) len = 3;
      else if ((b & 0xF8) == 0xF0) len = 4;
      const std::string_view named = cell.substr(i, len);
      return std::unexpected("unknown escape \\" + std::string(named) + "; use \\n, \\t or \\\\");
    }
  }
  return out;
}

std::vector<std::string_view> placeholder_names(std::string_view text) {
  std::vector<std::string_view> names;
  for (std::size_t pos = 0;;) {
    const std::size_t open = text.find('{', pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    names.push_back(text.substr(open + 1, close - open - 1));
    pos = close + 1;
  }
  std::ranges::stable_sort(names);
  return names;
}

}  // namespace quill::ui::i18n
