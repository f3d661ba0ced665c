#include "ui/i18n/text.hpp"

#include <algorithm>

#include "ui/i18n/catalog.hpp"

namespace quill::ui::i18n {
namespace {

const Catalog& current_catalog() { return catalog_of(current_language()); }

}  // namespace

std::string lookup(const Catalog& catalog, std::string_view english) {
  if (catalog.plain.empty()) return std::string(english);
  const auto hit = catalog.plain.find(std::string(english));
  return hit == catalog.plain.end() ? std::string(english) : hit->second;
}

std::string lookup_ctx(const Catalog& catalog, std::string_view context, std::string_view english) {
  const auto ctx = catalog.by_context.find(std::string(context));
  if (ctx == catalog.by_context.end()) return std::string(english);
  const auto hit = ctx->second.find(std::string(english));
  return hit == ctx->second.end() ? std::string(english) : hit->second;
}

std::string lookup_command_label(const Catalog& catalog, std::string_view command_id, std::string_view english) {
  const auto hit = catalog.by_id.find(std::string(command_id));
  return hit == catalog.by_id.end() ? lookup(catalog, english) : hit->second;
}

std::string lookup_plural(const Language& language, const Catalog& catalog, std::uint64_t n, std::string_view one,
                          std::string_view other) {
  std::string key(one);
  key += '|';
  key += other;
  std::string form;
  const auto hit = catalog.plural.find(key);
  if (hit != catalog.plural.end() && !hit->second.empty()) {
    const std::size_t index = std::min<std::size_t>(language.rule(n), hit->second.size() - 1);
    form = hit->second[index];
  } else {
    form = std::string(n == 1 ? one : other);
  }
  return fill_placeholders(form, {{"n", std::to_string(n)}});
}

std::string tr(std::string_view english) { return lookup(current_catalog(), english); }

std::string tr_ctx(std::string_view context, std::string_view english) {
  return lookup_ctx(current_catalog(), context, english);
}

std::string command_label(std::string_view command_id, std::string_view english) {
  return lookup_command_label(current_catalog(), command_id, english);
}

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
  return lookup_plural(current_language(), current_catalog(), n, one, other);
}

}  // namespace quill::ui::i18n
