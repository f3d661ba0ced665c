// Page text as other programs read it (pdftotext, mutool), for comparing
// words with ours. Every helper gives nothing when the program is missing.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "render/page_text.hpp"
#include "test_pdf.hpp"

namespace quill::test {

// Words between runs of white space, Unicode's no-break and typographic
// spaces included.
inline std::vector<std::string> split_words(const std::string& text) {
  static const char* const wide_spaces[] = {"\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
                                            "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009",
                                            "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
  std::string plain = text;
  for (const char* space : wide_spaces) {
    const std::string s(space);
    for (std::size_t at = plain.find(s); at != std::string::npos; at = plain.find(s, at + 1)) plain.replace(at, s.size(), " ");
  }
  std::vector<std::string> words;
  std::istringstream in(plain);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// Our page text as a reader sees it: units joined at space flags and line ends.
inline std::string reader_text(const render::PageText& t) { return t.text_between(0, t.words.size()); }

inline std::vector<std::string> our_words(const render::PageText& t) { return split_words(reader_text(t)); }

// Runs `command` (with {in} and {out} replaced by file paths) on the PDF and
// gives the output file's text.
inline std::optional<std::string> run_tool(const char* program, const std::string& command, const std::string& pdf) {
  if (!have_program(program)) return std::nullopt;
  TempDir dir;
  const auto in = dir.path() / "in.pdf";
  const auto out = dir.path() / "out.txt";
  write_file(in, pdf);
  std::string line = command;
  const auto replace = [&](const std::string& key, const std::string& value) {
    for (std::size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + value.size())) {
      line.replace(at, key.size(), value);
    }
  };
  replace("{in}", "'" + in.string() + "'");
  replace("{out}", "'" + out.string() + "'");
  if (std::system((line + " >/dev/null 2>&1").c_str()) != 0) return std::nullopt;
  return read_file(out);
}

// Page `page` (zero-based) as pdftotext reads it; `mode` is e.g. "-raw".
inline std::optional<std::string> pdftotext_page(const std::string& pdf, std::size_t page, const std::string& mode = "") {
  const std::string n = std::to_string(page + 1);
  return run_tool("pdftotext", "pdftotext -q -enc UTF-8 " + mode + " -f " + n + " -l " + n + " {in} {out}", pdf);
}

inline std::optional<std::string> mutool_page(const std::string& pdf, std::size_t page) {
  return run_tool("mutool", "mutool draw -q -F txt -o {out} {in} " + std::to_string(page + 1), pdf);
}

// The share of `expected`'s words (as a multiset) that `actual` also has.
inline double word_agreement(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  if (expected.empty()) return actual.empty() ? 1.0 : 0.0;
  std::map<std::string, long> count;
  for (const auto& w : actual) ++count[w];
  std::size_t shared = 0;
  for (const auto& w : expected) {
    if (count[w] > 0) {
      --count[w];
      ++shared;
    }
  }
  return static_cast<double>(shared) / static_cast<double>(std::max(expected.size(), actual.size()));
}

}  // namespace quill::test
