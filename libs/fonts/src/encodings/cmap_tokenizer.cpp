#include "fonts/cmap_tokenizer.hpp"

namespace quill::fonts {
namespace {

bool is_white(char ch) {
  return ch == '\0' || ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r' || ch == ' ';
}

bool is_delimiter(char ch) {
  switch (ch) {
    case '%': case '(': case ')': case '/': case '<': case '>': case '[': case ']': case '{': case '}':
      return true;
    default:
      return is_white(ch);
  }
}

int hex_digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

CmapToken word(std::string_view bytes) { return {CmapToken::Kind::Word, std::string(bytes)}; }

}  // namespace

CmapToken CmapTokenizer::next(std::string_view buf, std::size_t& pos) {
  using Kind = CmapToken::Kind;
  while (pos < buf.size()) {
    if (is_white(buf[pos])) {
      ++pos;
    } else if (buf[pos] == '%') {
      while (pos < buf.size() && buf[pos] != '\n' && buf[pos] != '\r') ++pos;
    } else {
      break;
    }
  }
  if (pos >= buf.size()) return {Kind::End, {}};

  const std::size_t start = pos;
  const char first = buf[pos];
  switch (first) {
    case '[': ++pos; return {Kind::ArrayStart, {}};
    case ']': ++pos; return {Kind::ArrayEnd, {}};
    case '(': {
      int depth = 0;
      while (pos < buf.size()) {
        const char ch = buf[pos++];
        if (ch == '\\') {
          if (pos < buf.size()) ++pos;
        } else if (ch == '(') {
          ++depth;
        } else if (ch == ')' && --depth == 0) {
          break;
        }
      }
      return word(buf.substr(start, pos - start));
    }
    case '>':
      if (pos + 1 < buf.size() && buf[pos + 1] == '>') {
        pos += 2;
        return word(">>");
      }
      ++pos;
      return word(">");
    case ')': case '{': case '}':
      ++pos;
      return word(buf.substr(start, 1));
    case '<': {
      if (pos + 1 < buf.size() && buf[pos + 1] == '<') {
        pos += 2;
        return word("<<");
      }
      ++pos;
      std::string bytes;
      bool valid = true;
      std::size_t digits = 0;
      int high = 0;
      while (true) {
        if (pos >= buf.size()) return {Kind::Invalid, {}};
        const char ch = buf[pos++];
        if (ch == '>') break;
        if (is_white(ch)) continue;
        const int digit = hex_digit(ch);
        if (digit < 0) {
          valid = false;
          continue;
        }
        if (!valid) continue;
        if (digits++ % 2 == 0) high = digit;
        else bytes.push_back(static_cast<char>(high * 16 + digit));
      }
      if (!valid || digits == 0 || digits % 2 != 0) return {Kind::Invalid, {}};
      return {Kind::Bytes, std::move(bytes)};
    }
    default:
      break;
  }
  // A regular token; a "/" only starts a name when it comes first.
  ++pos;
  while (pos < buf.size() && !is_delimiter(buf[pos])) ++pos;
  return word(buf.substr(start, pos - start));
}

std::optional<std::uint32_t> cmap_integer(const CmapToken& token) {
  if (token.kind != CmapToken::Kind::Word) return std::nullopt;
  std::string_view text = token.bytes;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(ch - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::uint32_t cmap_code(std::string_view bytes) {
  if (bytes.size() > 4) bytes.remove_prefix(bytes.size() - 4);
  std::uint32_t code = 0;
  for (char b : bytes) code = (code << 8) | static_cast<unsigned char>(b);
  return code;
}

}  // namespace quill::fonts
