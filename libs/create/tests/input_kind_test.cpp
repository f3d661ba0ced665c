#include "create/input_kind.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using quill::create::detect_input_kind;
using quill::create::InputKind;

namespace {
InputKind kind(std::string_view name, std::string bytes) {
  std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  return detect_input_kind(name, data);
}
}  // namespace

TEST(DetectInputKind, Signatures) {
  using namespace std::string_literals;
  struct Case {
    std::string name;
    std::string bytes;
    InputKind expected;
  };
  std::string bmp = "BM" + std::string(12, '\0') + "\x28\0\0\0"s;
  std::string bmp_bad = "BM" + std::string(12, '\0') + "\x29\0\0\0"s;
  const Case cases[] = {
      {"a.pdf", "%PDF-1.7\n", InputKind::Pdf},
      {"a.txt", std::string(1000, ' ') + "%PDF-1.4", InputKind::Pdf},  // the PDF test comes before the name
      {"a.pdf", std::string(1020, ' ') + "%PDF-1.4", InputKind::Unknown},  // past the first 1024 bytes
      {"x.pdf", "\x89PNG\r\n\x1A\n rest", InputKind::Image},
      {"x", "\xFF\xD8\xFF\xE0", InputKind::Image},
      {"x", "II*\0"s, InputKind::Image},
      {"x", "MM\0*"s, InputKind::Image},
      {"x", "II+\0"s, InputKind::Image},
      {"x", "GIF89a", InputKind::Image},
      {"x", "GIF88a", InputKind::Unknown},
      {"x", "\0\0\0\x0CjP  \r\n\x87\n"s, InputKind::Image},
      {"x", "\xFF\x4F\xFF\x51", InputKind::Image},
      {"x", bmp, InputKind::Image},
      {"x", bmp_bad, InputKind::Unknown},
      {"notes.TXT", "hello", InputKind::Text},
      {"notes.Text", "", InputKind::Text},
      {"notes.md", "hello", InputKind::Unknown},
      {"empty.pdf", "", InputKind::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(kind(c.name, c.bytes), c.expected) << c.name << " " << c.bytes.size();
}
