#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "ui/i18n/catalog.hpp"
#include "ui/i18n/display_order.hpp"
#include "ui/i18n/locale.hpp"
#include "ui/i18n/system_language.hpp"
#include "ui/i18n/text.hpp"

extern "C" const unsigned char quill_test_catalogue_pl_begin[];
extern "C" const unsigned char quill_test_catalogue_pl_end[];
extern "C" const unsigned char quill_test_catalogue_ar_begin[];
extern "C" const unsigned char quill_test_catalogue_ar_end[];

namespace quill::ui::i18n {
namespace {

std::string_view embedded(const unsigned char* begin, const unsigned char* end) {
  return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
}

using Strings = std::vector<std::string>;

TEST(MatchLocale, Examples) {
  const std::map<std::string, Strings> cases = {
      {"pt_BR.UTF-8@euro", {"pt-br", "pt"}},
      {"zh_TW.UTF-8", {"zh-tw", "zh-hant", "zh"}},
      {"zh_CN", {"zh-cn", "zh-hans", "zh"}},
      {"zh", {"zh-hans", "zh"}},
      {"zh_Hant_TW", {"zh-hant-tw", "zh-hant", "zh"}},
      {"pt", {"pt-br", "pt"}},
      {"pt_PT", {"pt-pt", "pt-br", "pt"}},
      {"pt_BR", {"pt-br", "pt"}},
      {"nn_NO", {"nn-no", "nn", "nb"}},
      {"no", {"no", "nb"}},
      {"nb_NO", {"nb-no", "nb"}},
      {"en-US", {"en-us", "en"}},
      {"C", {"c"}},
      {"", {""}},
      {"de_DE@euro", {"de-de", "de"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(match_locale(text), expected) << text;
}

TEST(CatalogueCells, EscapesAndPlaceholders) {
  EXPECT_EQ(unescape_cell("a\\tb").value(), "a\tb");
  EXPECT_EQ(unescape_cell("a\\\\b\\n").value(), "a\\b\n");
  EXPECT_EQ(unescape_cell("ab\\").error(), "trailing backslash; use \\\\ for a literal backslash");
  EXPECT_EQ(unescape_cell("\\x").error(), "unknown escape \\x; use \\n, \\t or \\\\");

  using Names = std::vector<std::string_view>;
  EXPECT_EQ(placeholder_names("Wrote {n} files to {dir}"), (Names{"dir", "n"}));
  EXPECT_EQ(placeholder_names("{a} and {a}"), (Names{"a", "a"}));
  EXPECT_EQ(placeholder_names("{}"), (Names{""}));
  EXPECT_EQ(placeholder_names("open { brace"), Names{});
  EXPECT_EQ(placeholder_names("{a{b}"), (Names{"a{b"}));
}

// GNU gettext's Plural-Forms expressions, written as C.
unsigned gettext_form(std::string_view lang, std::uint64_t n) {
  if (lang == "cs") return (n == 1) ? 0 : (n >= 2 && n <= 4) ? 1 : 2;
  if (lang == "ru" || lang == "uk")
    return (n % 10 == 1 && n % 100 != 11) ? 0 : (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20)) ? 1 : 2;
  if (lang == "pl") return n == 1 ? 0 : (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20)) ? 1 : 2;
  if (lang == "lt")
    return (n % 10 == 1 && n % 100 != 11) ? 0 : (n % 10 >= 2 && (n % 100 < 10 || n % 100 >= 20)) ? 1 : 2;
  if (lang == "ro") return n == 1 ? 0 : (n == 0 || (n % 100 > 0 && n % 100 < 20)) ? 1 : 2;
  if (lang == "sl") return n % 100 == 1 ? 0 : n % 100 == 2 ? 1 : (n % 100 == 3 || n % 100 == 4) ? 2 : 3;
  if (lang == "ar")
    return n == 0 ? 0 : n == 1 ? 1 : n == 2 ? 2 : (n % 100 >= 3 && n % 100 <= 10) ? 3 : n % 100 >= 11 ? 4 : 5;
  if (lang == "fr" || lang == "pt-br") return n > 1 ? 1 : 0;  // gettext's pt_BR; plain "pt" uses n != 1
  return 99;
}

TEST(PluralRules, AgreeWithGettextFromZeroToAThousand) {
  const std::vector<std::pair<std::string_view, PluralRule>> rules = {
      {"cs", plural_cs}, {"ru", plural_russian}, {"uk", plural_russian}, {"pl", plural_pl},  {"lt", plural_lt},
      {"ro", plural_ro}, {"sl", plural_sl},      {"ar", plural_ar},      {"fr", plural_fr}, {"pt-br", plural_pt}};
  for (const auto& [lang, rule] : rules) {
    for (std::uint64_t n = 0; n <= 1000; ++n) ASSERT_EQ(rule(n), gettext_form(lang, n)) << lang << " n=" << n;
  }
  // The table's form counts come from the rules.
  std::map<std::string_view, unsigned> forms;
  for (const Language& l : language_table()) forms[l.code] = plural_form_count(l.rule);
  EXPECT_EQ(forms["en"], 2u);
  EXPECT_EQ(forms["ja"], 1u);
  EXPECT_EQ(forms["cs"], 3u);
  EXPECT_EQ(forms["ar"], 6u);
  EXPECT_EQ(forms["sl"], 4u);
  EXPECT_EQ(forms["ro"], 3u);
  EXPECT_EQ(language_table().size(), 34u);
  EXPECT_EQ(language_table()[33].code, "nb");
}

TEST(Catalogue, EdgeCasesAreReportedWithTheirLineNumbers) {
  Language pl{"pl", "Polski", embedded(quill_test_catalogue_pl_begin, quill_test_catalogue_pl_end), plural_pl, false,
              kNoIndex};
  const ParsedCatalog parsed = parse_catalogue(pl);
  const Strings expected = {
      "line 4: expected 3 nonempty plural forms",
      "line 6: expected `context<TAB>source<TAB>translation`",
      "line 7: expected `context<TAB>source<TAB>translation`",
      "line 9: unknown reserved context \"@ids\"",
      "line 10: trailing ellipsis differs from the English source",
      "line 13: placeholders differ from the English source",
      "line 15: duplicate key \"\" / \"Copy\"",
      "line 16: expected `context<TAB>source<TAB>translation`",
      "line 17: unknown escape \\x; use \\n, \\t or \\\\",
      "line 18: trailing backslash; use \\\\ for a literal backslash",
      "line 20: source and translation must be nonempty",
      "line 21: plural source must be one|other",
      "line 22: plural placeholders differ from the English source",
  };
  EXPECT_EQ(parsed.problems, expected);
  EXPECT_EQ(catalogue_warning("pl", expected[0]),
            "pl interface catalog: line 4: expected 3 nonempty plural forms; that entry shows in English");

  const Catalog& c = parsed.catalog;
  EXPECT_EQ(lookup(c, "Copy"), "Kopiuj");  // the first of two
  EXPECT_EQ(lookup(c, "Save..."), "Zapisz");
  EXPECT_EQ(lookup(c, "Open…"), "Open…");  // dropped: shows in English
  EXPECT_EQ(lookup(c, "Line\tTab"), "Linia\nTab");
  EXPECT_EQ(fill_placeholders(lookup(c, "Wrote {n} files to {dir}"), {{"n", "3"}, {"dir", "/tmp"}}),
            "Do /tmp zapisano 3 plików");
  EXPECT_EQ(lookup_ctx(c, "menu", "File"), "Plik");  // the carriage return is dropped
  EXPECT_EQ(lookup_ctx(c, "other", "File"), "File");
  EXPECT_EQ(lookup_command_label(c, "file.word_count", "Word count"), "Liczba słów…");
  EXPECT_EQ(lookup_command_label(c, "file.other", "Copy"), "Kopiuj");
  EXPECT_EQ(lookup_plural(pl, c, 1, "{n} file", "{n} files"), "1 plik");
  EXPECT_EQ(lookup_plural(pl, c, 3, "{n} file", "{n} files"), "3 pliki");
  EXPECT_EQ(lookup_plural(pl, c, 12, "{n} file", "{n} files"), "12 plików");
  EXPECT_EQ(lookup_plural(pl, c, 3, "{n} page", "{n} pages"), "3 pages");  // its entry was dropped
}

TEST(Catalogue, ThreeFormsKeepAPluralEntry) {
  Language pl{"pl", "Polski", "@plural\t{n} page|{n} pages\t{n} strona|{n} strony|{n} stron\n", plural_pl, false,
              kNoIndex};
  const ParsedCatalog parsed = parse_catalogue(pl);
  EXPECT_TRUE(parsed.problems.empty());
  EXPECT_EQ(lookup_plural(pl, parsed.catalog, 5, "{n} page", "{n} pages"), "5 stron");
}

TEST(DisplayOrder, RightToLeftTranslationsAreStoredVisually) {
  Language ar{"ar", "العربية", embedded(quill_test_catalogue_ar_begin, quill_test_catalogue_ar_end), plural_ar, true,
              kNoIndex};
  const ParsedCatalog parsed = parse_catalogue(ar);
  ASSERT_TRUE(parsed.problems.empty());
  const Catalog& c = parsed.catalog;
  // One word: the colon stays last; its letters are reversed.
  EXPECT_EQ(lookup(c, "Name:"), "مسالا:");
  // Five words: the colon is reordered with the words, so it comes first.
  const std::string five = lookup(c, "The name of this file:");
  EXPECT_TRUE(five.starts_with(":")) << five;
  // The placeholder survives intact, the word order is reversed.
  EXPECT_EQ(lookup(c, "Hello {name}"), "انه {name} ابحرم");
  // No right-to-left letter: unchanged.
  EXPECT_EQ(lookup(c, "PDF"), "PDF");
  // A text already holding U+E000 is reordered without protected pieces.
  EXPECT_EQ(lookup(c, "Private"), "صن \ue000 صاخ");
  EXPECT_EQ(lookup_plural(ar, c, 3, "{n} page", "{n} pages"), "تاحفص 3");
}

TEST(DisplayOrder, KeyShortcutRunsAndLinesKeepTheirOrder) {
  EXPECT_EQ(to_display_order("حفظ ⌃⇧S"), "⌃⇧S ظفح");
  EXPECT_EQ(to_display_order("أ ب\nج د"), "ب أ\nد ج");
  EXPECT_EQ(to_display_order("  أ ب  "), "  ب أ  ");
  EXPECT_EQ(to_display_order("(أ)"), "(أ)");  // paired characters mirrored in the reversed run
}

EnvReader env_of(std::map<std::string, std::string> vars) {
  return [vars](std::string_view name) -> std::optional<std::string> {
    const auto hit = vars.find(std::string(name));
    if (hit == vars.end()) return std::nullopt;
    return hit->second;
  };
}

TEST(SystemLanguage, VariablesThenTheSystemList) {
  const std::vector<std::pair<std::map<std::string, std::string>, std::string_view>> cases = {
      {{{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, "de"},
      {{{"LANG", "C.UTF-8"}}, "en"},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, "de"},
      {{{"LANG", "en_US"}, {"LANGUAGE", "de"}}, "en"},
      {{{"LANG", "pt_PT"}}, "pt-br"},
      {{{"LANG", "zh_TW.UTF-8"}}, "zh-hant"},
      {{{"LANG", "zh_SG"}}, "zh-hans"},
      {{{"LANG", "zh-Hant-HK"}}, "zh-hant"},
      {{{"LANG", "nn_NO"}}, "nb"},
      {{{"LANG", " fr_FR.UTF-8 "}}, "fr"},
      {{{"LC_MESSAGES", "xx_YY"}, {"LANG", "ja_JP"}}, "ja"},
      {{{"LANGUAGE", "xx:sv:yy"}}, "en"},
      {{{"LANGUAGE", "xx:uk_UA:de"}}, "uk"},
      {{{"LANG", "\xff\xfe"}, {"LANGUAGE", ""}}, "en"},
      {{}, "en"},
  };
  for (const auto& [vars, code] : cases) {
    EXPECT_EQ(system_language_from(env_of(vars)).code, code) << (vars.empty() ? "" : vars.begin()->second);
  }
  EXPECT_EQ(language_for_locale("POSIX"), &english());
  EXPECT_EQ(language_for_locale("xx"), nullptr);
  EXPECT_EQ(language_for_setting("ZH-Hant").code, "zh-hant");
}

TEST(SystemLanguage, MeasurementRegion) {
  const std::vector<std::pair<std::map<std::string, std::string>, bool>> cases = {
      {{{"LANG", "en_US.UTF-8"}}, false},
      {{{"LANG", "en_GB"}}, true},
      {{{"LANG", "sr_Latn_RS"}}, true},
      {{{"LANG", "de"}}, false},
      {{{"LANG", "de"}, {"LC_MEASUREMENT", "de_DE"}}, true},
      {{{"LC_ALL", "en_LR"}, {"LANG", "de_DE"}}, false},
      {{{"LANG", "my_MM@x"}}, false},
      {{{"LC_ALL", ""}, {"LANG", "fr_FR"}}, true},
      {{}, false},
  };
  for (const auto& [vars, metric] : cases) EXPECT_EQ(prefers_metric_from(env_of(vars)), metric);
}

TEST(CurrentLanguage, OtherThreadsStayEnglish) {
  set_current_language(language_table()[6]);
  std::string other;
  std::thread([&] { other = current_language().code; }).join();
  EXPECT_EQ(other, "en");
  EXPECT_EQ(current_language().code, "de");
  // No German catalogue ships yet: the text shows in English.
  EXPECT_EQ(tr("Open"), "Open");
  EXPECT_EQ(plural(2, "{n} page", "{n} pages"), "2 pages");
  set_current_language(english());
}

}  // namespace
}  // namespace quill::ui::i18n
