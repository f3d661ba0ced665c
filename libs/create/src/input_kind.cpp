#include "create/input_kind.hpp"

#include <algorithm>
#include <string>

namespace quill::create {

namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

bool is_image(std::span<const std::uint8_t> b) {
  using namespace std::string_view_literals;
  if (starts_with(b, "\xFF\xD8"sv)) return true;
  if (starts_with(b, "\x89PNG\r\n\x1A\n"sv)) return true;
  if (starts_with(b, "II*\0"sv) || starts_with(b, "MM\0*"sv)) return true;
  if (starts_with(b, "II+\0"sv) || starts_with(b, "MM\0+"sv)) return true;  // BigTIFF
  if (starts_with(b, "GIF87a"sv) || starts_with(b, "GIF89a"sv)) return true;
  if (starts_with(b, "\0\0\0\x0CjP  \r\n\x87\n"sv)) return true;  // JPEG 2000 signature box
  if (starts_with(b, "\xFF\x4F\xFF\x51"sv)) return true;           // JPEG 2000 code stream
  if (starts_with(b, "BM"sv) && b.size() >= 18) {
    std::uint32_t header = b[14] | (b[15] << 8) | (b[16] << 16) | (static_cast<std::uint32_t>(b[17]) << 24);
    return header == 12 || header == 40 || header == 108 || header == 124;
  }
  return false;
}

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  auto tail = text.substr(text.size() - suffix.size());
  return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    return a == b;
  });
}

}  // namespace

InputKind detect_input_kind(std::string_view name, std::span<const std::uint8_t> bytes) {
  std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 1024));
  if (head.find("%PDF-") != std::string_view::npos) return InputKind::Pdf;
  if (is_image(bytes)) return InputKind::Image;
  if (ends_with_ignoring_case(name, ".txt") || ends_with_ignoring_case(name, ".text")) return InputKind::Text;
  return InputKind::Unknown;
}

}  // namespace quill::create
