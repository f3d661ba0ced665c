#include "ui/i18n/catalog.hpp"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "cos/text_helpers.hpp"
#include "platform/log.hpp"
#include "ui/i18n/display_order.hpp"
#include "ui/i18n/embedded_catalogues.hpp"
#include "ui/i18n/locale.hpp"

namespace quill::ui::i18n {
namespace {

constexpr std::string_view kLogTarget = "brightfolio::i18n";

struct Row {
  std::string_view code;
  std::string_view native_name;
  PluralRule rule;
  bool rtl;
};

constexpr std::array<Row, kLanguageCount> kRows{{
    {"en", "English", plural_one_other, false},
    {"ja", "日本語", plural_none, false},
    {"zh-hans", "简体中文", plural_none, false},
    {"zh-hant", "繁體中文", plural_none, false},
    {"cs", "Čeština", plural_cs, false},
    {"pt-br", "Português (Brasil)", plural_pt, false},
    {"de", "Deutsch", plural_one_other, false},
    {"es", "Español", plural_one_other, false},
    {"fr", "Français", plural_fr, false},
    {"ru", "Русский", plural_russian, false},
    {"kk", "Қазақша", plural_one_other, false},
    {"bg", "Български", plural_one_other, false},
    {"te", "తెలుగు", plural_one_other, false},
    {"hu", "Magyar", plural_one_other, false},
    {"uk", "Українська", plural_russian, false},
    {"it", "Italiano", plural_one_other, false},
    {"ar", "العربية", plural_ar, true},
    {"ckb", "کوردیی ناوەندی", plural_one_other, true},
    {"pl", "Polski", plural_pl, false},
    {"sl", "Slovenščina", plural_sl, false},
    {"el", "Ελληνικά", plural_one_other, false},
    {"tr", "Türkçe", plural_none, false},
    {"lt", "Lietuvių", plural_lt, false},
    {"id", "Bahasa Indonesia", plural_none, false},
    {"vi", "Tiếng Việt", plural_none, false},
    {"fi", "Suomi", plural_one_other, false},
    {"sq", "Shqip", plural_one_other, false},
    {"th", "ไทย", plural_none, false},
    {"ca", "Català", plural_one_other, false},
    {"ro", "Română", plural_ro, false},
    {"lo", "ພາສາລາວ", plural_none, false},
    {"hi", "हिन्दी", plural_none, false},
    {"ko", "한국어", plural_none, false},
    {"nb", "Norsk bokmål", plural_one_other, false},
}};

const std::array<Language, kLanguageCount>& table() {
  static const std::array<Language, kLanguageCount> languages = [] {
    std::array<Language, kLanguageCount> out;
    for (std::size_t i = 0; i < kLanguageCount; ++i) {
      const Row& r = kRows[i];
      // English is never parsed: its catalogue stays empty.
      const std::string_view text = i == 0 ? std::string_view() : embedded_catalogue(r.code);
      out[i] = Language{r.code, r.native_name, text, r.rule, r.rtl, i};
    }
    return out;
  }();
  return languages;
}

struct Slot {
  std::once_flag once;
  std::unique_ptr<Catalog> catalog;
};
std::array<Slot, kLanguageCount>& slots() {
  static std::array<Slot, kLanguageCount> s;
  return s;
}

thread_local const Language* t_current = nullptr;

std::vector<std::string> split(std::string_view text, char sep) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t at = text.find(sep, start);
    parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

bool blank(std::string_view line) {
  for (std::size_t pos = 0; pos < line.size();) {
    if (!rt::is_white_space(cos::utf8::next(line, pos))) return false;
  }
  return true;
}

bool ends_with_ellipsis(std::string_view text) { return text.ends_with("\u2026"); }

struct Entry {
  std::string context, source, translation;
};

// One entry line checked; the problem text when it is refused.
std::optional<std::string> check_entry(std::string_view line, unsigned forms, Entry& entry) {
  const std::vector<std::string> columns = split(line, '\t');
  if (columns.size() != 3) return std::string("expected `context<TAB>source<TAB>translation`");
  std::string* targets[3] = {&entry.context, &entry.source, &entry.translation};
  for (int i = 0; i < 3; ++i) {
    auto decoded = unescape_cell(columns[static_cast<std::size_t>(i)]);
    if (!decoded) return decoded.error();
    *targets[i] = std::move(*decoded);
  }
  if (entry.source.empty() || entry.translation.empty()) return std::string("source and translation must be nonempty");
  if (entry.context == "@plural") {
    const auto english = split(entry.source, '|');
    if (english.size() != 2) return std::string("plural source must be one|other");
    if (english[0].empty() || english[1].empty() || !same_placeholders(english[0], english[1]))
      return std::string("English plural forms must be nonempty and have matching placeholders");
    const auto translated = split(entry.translation, '|');
    bool any_empty = false;
    for (const auto& f : translated) any_empty = any_empty || f.empty();
    if (translated.size() != forms || any_empty) return fmt::format("expected {} nonempty plural forms", forms);
    for (const auto& f : translated) {
      if (!same_placeholders(f, english[1])) return std::string("plural placeholders differ from the English source");
    }
    return std::nullopt;
  }
  if (entry.context == "@id") return std::nullopt;
  if (entry.context.starts_with('@')) return "unknown reserved context " + debug_quoted(entry.context);
  if (!same_placeholders(entry.source, entry.translation))
    return std::string("placeholders differ from the English source");
  if (ends_with_ellipsis(entry.source) != ends_with_ellipsis(entry.translation))
    return std::string("trailing ellipsis differs from the English source");
  return std::nullopt;
}

}  // namespace

std::span<const Language> language_table() { return table(); }
const Language& english() { return table()[0]; }

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = cos::utf8::next(text, pos);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case 0: out += "\\0"; break;
      default:
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        } else {
          cos::utf8::append(out, c);
        }
    }
  }
  return out + "\"";
}

std::string catalogue_warning(std::string_view code, std::string_view problem) {
  return fmt::format("{} interface catalog: {}; that entry shows in English", code, problem);
}

ParsedCatalog parse_catalogue(const Language& language) {
  ParsedCatalog out;
  const unsigned forms = plural_form_count(language.rule);
  std::vector<Entry> kept;
  std::map<std::pair<std::string, std::string>, bool> seen;
  const std::string_view text = language.catalogue_text;
  std::size_t line_no = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t lf = text.find('\n', start);
    std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    start = lf == std::string_view::npos ? text.size() : lf + 1;
    ++line_no;
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (blank(line) || line.front() == '#') continue;
    Entry entry;
    if (auto problem = check_entry(line, forms, entry)) {
      out.problems.push_back(fmt::format("line {}: {}", line_no, *problem));
      continue;
    }
    auto key = std::make_pair(entry.context, entry.source);
    if (!seen.emplace(std::move(key), true).second) {
      out.problems.push_back(fmt::format("line {}: duplicate key {} / {}", line_no, debug_quoted(entry.context),
                                         debug_quoted(entry.source)));
      continue;
    }
    kept.push_back(std::move(entry));
  }

  const auto shown = [&](std::string text) { return language.right_to_left ? to_display_order(text) : text; };
  Catalog& c = out.catalog;
  for (Entry& e : kept) {
    if (e.context.empty()) {
      c.plain.emplace(std::move(e.source), shown(std::move(e.translation)));
    } else if (e.context == "@id") {
      c.by_id.emplace(std::move(e.source), shown(std::move(e.translation)));
    } else if (e.context == "@plural") {
      std::vector<std::string> forms_out;
      for (auto& f : split(e.translation, '|')) forms_out.push_back(shown(std::move(f)));
      c.plural.emplace(std::move(e.source), std::move(forms_out));
    } else {
      c.by_context[e.context].emplace(std::move(e.source), shown(std::move(e.translation)));
    }
  }
  return out;
}

Catalog catalog_parse(const Language& language) {
  ParsedCatalog parsed = parse_catalogue(language);
  for (const std::string& problem : parsed.problems) {
    platform::log::warn(kLogTarget, "{}", catalogue_warning(language.code, problem));
  }
  return std::move(parsed.catalog);
}

const Catalog& catalog_of(const Language& language) {
  static const Catalog empty;
  if (language.index >= kLanguageCount || language.catalogue_text.empty()) return empty;
  Slot& slot = slots()[language.index];
  std::call_once(slot.once, [&] { slot.catalog = std::make_unique<Catalog>(catalog_parse(language)); });
  return *slot.catalog;
}

const Language& current_language() { return t_current ? *t_current : english(); }
void set_current_language(const Language& language) { t_current = &language; }

}  // namespace quill::ui::i18n
