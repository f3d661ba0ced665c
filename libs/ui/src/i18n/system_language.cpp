#include "ui/i18n/system_language.hpp"

#include <cstdlib>
#include <mutex>

#include "cos/text_helpers.hpp"
#include "ui/i18n/locale.hpp"

namespace quill::ui::i18n {
namespace {

bool valid_utf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t before = pos;
    const char32_t c = cos::utf8::next(text, pos);
    // A genuine U+FFFD takes three bytes; a malformed sequence reads as one byte.
    if (c == cos::utf8::replacement && pos - before != 3) return false;
  }
  return true;
}



bool c_locale(const std::vector<std::string>& candidates) {
  return !candidates.empty() && (candidates[0] == "c" || candidates[0] == "posix");
}

}  // namespace

EnvReader process_environment() {
  return [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

const Language* language_for_locale(std::string_view locale) {
  const std::vector<std::string> candidates = match_locale(locale);
  if (candidates.empty()) return nullptr;
  if (c_locale(candidates)) return &english();
  for (const std::string& candidate : candidates) {
    for (const Language& language : language_table()) {
      if (rt::equals_ascii_folded(candidate, language.code)) return &language;
    }
  }
  return nullptr;
}

const Language& system_language_from(const EnvReader& env) {
  for (std::string_view name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const auto value = env(name);
    if (!value || !valid_utf8(*value)) continue;
    const std::string_view trimmed = rt::trim(*value);
    if (c_locale(match_locale(trimmed))) continue;
    if (const Language* found = language_for_locale(trimmed)) return *found;
  }
  // The system's preferred languages: GNU gettext's LANGUAGE list.
  if (const auto list = env("LANGUAGE"); list && valid_utf8(*list)) {
    std::string_view rest = *list;
    while (!rest.empty()) {
      const std::size_t cut = rest.find_first_of(":\n\",()");
      const std::string_view piece = rt::trim(rest.substr(0, cut));
      rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
      if (piece.empty()) continue;
      if (const Language* found = language_for_locale(piece)) return *found;
    }
  }
  return english();
}

const Language& system_language() {
  static const Language* language = &system_language_from(process_environment());
  return *language;
}

bool prefers_metric_from(const EnvReader& env) {
  for (std::string_view name : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
    const auto value = env(name);
    if (!value || value->empty() || !valid_utf8(*value)) continue;
    std::string_view text = *value;
    text = text.substr(0, text.find_first_of("@."));
    if (text.find_first_of("_-") == std::string_view::npos) continue;
    std::optional<std::string> region;
    for (std::size_t at = text.find_first_of("_-"); at != std::string_view::npos;) {
      const std::size_t next = text.find_first_of("_-", at + 1);
      const std::string_view segment =
          text.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1);
      const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
      if (segment.size() == 2 && letter(segment[0]) && letter(segment[1])) {
        region = std::string(segment);
        for (char& c : *region) {
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
      }
      at = next;
    }
    if (region) return *region != "US" && *region != "LR" && *region != "MM";
  }
  return false;
}

bool system_prefers_metric() {
  static const bool metric = prefers_metric_from(process_environment());
  return metric;
}

const Language& language_for_setting(std::string_view setting) {
  for (const Language& language : language_table()) {
    if (rt::equals_ascii_folded(setting, language.code)) return language;
  }
  return system_language();
}

}  // namespace quill::ui::i18n
