#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "create/convert_to_pdf.hpp"
#include "create/input_kind.hpp"

namespace quill::create {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

TEST(DecodeText, ByteOrderMarksAndFallbacks) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view input;
    std::string_view text;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBFh\xC3\xA9"sv, "h\xC3\xA9"sv},                      // UTF-8 mark removed
      {"\xFF\xFEh\0\xE9\0"sv, "h\xC3\xA9"sv},                          // UTF-16LE
      {"\xFE\xFF\0h\0\xE9"sv, "h\xC3\xA9"sv},                          // UTF-16BE
      {"\xFF\xFE\x3D\xD8\x00\xDE"sv, "\xF0\x9F\x98\x80"sv},            // a surrogate pair
      {"\xFF\xFE\x00\xD8h\0"sv, "\xEF\xBF\xBDh"sv},                    // a lone surrogate
      {"plain \xE2\x82\xAC"sv, "plain \xE2\x82\xAC"sv},                // valid UTF-8 as it is
      {"caf\xE9 \x80"sv, "caf\xC3\xA9 \xE2\x82\xAC"sv},                // not UTF-8: Windows-1252
      {""sv, ""sv},
  };
  for (const Case& c : cases) {
    auto input = bytes_of(c.input);
    EXPECT_EQ(decode_text(input), c.text);
  }
}

TEST(DecodeText, UnknownKindIsTheLastByteValue) {
  EXPECT_EQ(static_cast<int>(InputKind::Unknown), 255);
  EXPECT_EQ(static_cast<int>(InputKind::Text), 2);
}

TEST(PdfFromText, TitleAndPageSize) {
  auto document = pdf_from_text("report.final", "line one\nline two", 300, 400, 11);
  ASSERT_TRUE(document.has_value());
  auto info = document->get_dictionary(*document->trailer.get("Info"));
  ASSERT_TRUE(info.has_value());
  ASSERT_NE(info->get("Title"), nullptr);
  EXPECT_FALSE(pdf_from_text("x", "y", 0, 400, 11).has_value());
  EXPECT_FALSE(pdf_from_text("x", "y", 300, 400, 0).has_value());
}

}  // namespace
}  // namespace quill::create
