#include "sign/signature_values.hpp"

#include <charconv>
#include <cmath>

#include <cos/text_helpers.hpp>
#include <cos/text_string.hpp>
#include <cos/utf8.hpp>

namespace quill::sign {

namespace {

const cos::Object* first_entry(const cos::Dictionary& dictionary, std::string_view key) {
  for (const cos::DictEntry& entry : dictionary.entries()) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

bool is_utf8_boundary(std::string_view text, std::size_t pos) {
  return pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::vector<double>> number_array(const cos::Document& document, const cos::Dictionary& dictionary,
                                                std::string_view key) {
  const cos::Object* entry = first_entry(dictionary, key);
  if (!entry) return std::nullopt;
  auto value = document.resolve(*entry);
  const cos::Array* array = value->as_array();
  if (!array) return std::nullopt;
  std::vector<double> numbers;
  for (const cos::Object& element : *array) {
    auto resolved = document.resolve(element);
    if (auto number = resolved->as_number()) numbers.push_back(*number);
  }
  return numbers;
}

std::optional<std::string> text_of_key(const cos::Document& document, const cos::Dictionary& dictionary,
                                       std::string_view key) {
  const cos::Object* entry = first_entry(dictionary, key);
  if (!entry) return std::nullopt;
  auto value = document.resolve(*entry);
  std::string text;
  if (const cos::String* string = value->as_string()) {
    text = cos::decode_text_string(string->bytes);
  } else if (const cos::Name* name = value->as_name()) {
    text = cos::utf8::lossy(name->bytes);
  } else {
    return std::nullopt;
  }
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == '\0') ++begin;
  while (end > begin && text[end - 1] == '\0') --end;
  std::string_view rest(text.data() + begin, end - begin);
  // Leading white space, one character at a time.
  std::size_t pos = 0;
  while (pos < rest.size()) {
    std::size_t next = pos;
    if (!rt::is_white_space(cos::utf8::next(rest, next))) break;
    pos = next;
  }
  rest.remove_prefix(pos);
  rest = rest.substr(0, rt::trim_end_len(rest));
  if (rest.empty()) return std::nullopt;
  return std::string(rest);
}

std::optional<std::string> hex_decode(std::string_view hex) {
  std::string out;
  out.reserve(hex.size() / 2 + 1);
  int high = -1;
  for (char c : hex) {
    if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ') continue;
    const int digit = hex_value(c);
    if (digit < 0) return std::nullopt;
    if (high < 0) {
      high = digit;
    } else {
      out.push_back(static_cast<char>(high * 16 + digit));
      high = -1;
    }
  }
  if (high >= 0) out.push_back(static_cast<char>(high * 16));
  return out;
}

std::string format_number(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  std::string text = result.ec == std::errc{} ? std::string(buffer, result.ptr) : std::string("0");
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text.empty() || text == "-") text += "0";
  return text;
}

std::string format_pdf_date(std::string_view date) {
  if (date.size() >= 2 && date.substr(0, 2) == "D:") date.remove_prefix(2);
  auto field = [&](std::size_t begin, std::size_t length) -> std::string {
    const std::size_t end = begin + length;
    if (date.size() < end || !is_utf8_boundary(date, begin) || !is_utf8_boundary(date, end)) return "00";
    return std::string(date.substr(begin, length));
  };
  std::string out = field(0, 4) + "." + field(4, 2) + "." + field(6, 2) + " " + field(8, 2) + ":" + field(10, 2) +
                    ":" + field(12, 2);
  if (date.size() >= 15) {
    const unsigned char zone = static_cast<unsigned char>(date[14]);
    if (zone == 'Z') {
      out += " Z";
    } else if ((zone & 0xC0) != 0x80) {
      out += " ";
      out += date.substr(14);
    }
  }
  return out;
}

}  // namespace quill::sign
