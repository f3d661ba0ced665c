#include "render/search_folding.hpp"

#include <gtest/gtest.h>

using namespace quill;

namespace {

TEST(SearchFolding, FoldsCaseAndUnifiesIAndSigma) {
  const std::pair<const char*, const char*> cases[] = {
      {"\u0130STANBUL", "istanbul"},      // İSTANBUL
      {"istanbul", "istanbul"},
      {"\u0131stanbul", "istanbul"},      // ıstanbul
      {"I", "i"},
      {"\u03A3\u039F\u03A6\u039F\u03A3", "\u03C3\u03BF\u03C6\u03BF\u03C3"},  // ΣΟΦΟΣ
      {"\u03C3\u03BF\u03C6\u03BF\u03C2", "\u03C3\u03BF\u03C6\u03BF\u03C3"},  // σοφος
      {"Stra\u00DFe", "stra\u00DFe"},     // ß stays ß
      {"STRASSE", "strasse"},
      {"\u00C9mile", "\u00E9mile"},
      {"\u00C9MILE", "\u00E9mile"},
      {"\u212A", "k"},                    // Kelvin sign
      {"\u2126", "\u03C9"},               // Ohm sign
      {"\u1E9E", "\u00DF"},               // capital sharp s
      {"\u017F", "\u017F"},               // long s stays
      {"", ""},
      {"A1-b_C\t", "a1-b_c\t"},
      {"\u00BF\u00BE", "\u00BF\u00BE"},   // below U+00C0: unchanged
      {"\u0410\u0411\u0412", "\u0430\u0431\u0432"},
  };
  for (const auto& [input, folded] : cases) EXPECT_EQ(render::fold_text_for_search(input), folded) << input;
}

}  // namespace
