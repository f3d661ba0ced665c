// Text written with the standard-font functions into a real PDF file reads
// back with other PDF tools, at the widths they measure.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "fonts/literal_string.hpp"
#include "fonts/text_width.hpp"
#include "fonts/win_ansi.hpp"
#include "pdf_tools.hpp"

namespace quill::fonts {
namespace {

using namespace test_support;

std::string trim_right(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\f' || s.back() == '\r')) s.pop_back();
  return s;
}

TEST(StandardTextInPdf, WrittenTextReadsBackAtItsWidth) {
  if (!have_tool("pdftotext") || !have_tool("mutool")) GTEST_SKIP() << "pdftotext or mutool is not installed";
  const std::vector<std::string> lines = {
      "Parens ( ) and a back\\slash (nested (ones)) :)",
      "Latin-1: caf\u00E9 na\u00EFve \u00C6r\u00F8 stra\u00DFe \u00A9 \u00BD \u00FF",
      "Euro \u20AC en \u2013 em \u2014 \u2018single\u2019 \u201Cdouble\u201D \u2026",
      "Tab\there",
  };
  std::string content;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(first_unencodable_char(lines[i]), std::nullopt) << lines[i];
    content += fmt::format("BT /F1 12 Tf 72 {} Td {} Tj ET\n", 700 - 30 * i, pdf_literal_string(win_ansi_text(lines[i])));
  }
  const std::string pdf = build_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
      stream_object("", content),
  });
  TempDir dir;
  const std::string path = dir.file("standard.pdf");
  write_file(path, pdf);

  if (have_tool("qpdf")) EXPECT_TRUE(run_command(fmt::format("qpdf --check '{}'", path))) << "qpdf --check failed";

  auto text = run_command(fmt::format("pdftotext -raw -enc UTF-8 '{}' -", path));
  ASSERT_TRUE(text);
  std::istringstream in(*text);
  std::string got;
  for (const auto& line : lines) {
    ASSERT_TRUE(std::getline(in, got));
    std::string expected = line;
    std::replace(expected.begin(), expected.end(), '\t', ' ');
    EXPECT_EQ(trim_right(got), expected);
  }

  auto stext = run_command(fmt::format("mutool draw -F stext -o - '{}'", path));
  ASSERT_TRUE(stext);
  // Characters of one line share their baseline y, which grows down the page.
  std::map<double, std::vector<StextChar>> by_line;
  std::size_t pos = 0;
  for (const StextChar& c : stext_chars(*stext)) {
    pos = stext->find(" y=\"", stext->find("<char quad=", pos) + 1);
    by_line[std::strtod(stext->c_str() + pos + 4, nullptr)].push_back(c);
  }
  ASSERT_EQ(by_line.size(), lines.size());
  std::size_t i = 0;
  for (const auto& [y, chars] : by_line) {
    const double span = chars.back().right - chars.front().x;
    EXPECT_NEAR(span, helvetica_text_width(lines[i], 12), 0.01) << lines[i];
    ++i;
  }
}

}  // namespace
}  // namespace quill::fonts
