#include "forms/af_calls.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include <cos/text_helpers.hpp>
#include <cos/utf8.hpp>

#include "forms/limits.hpp"
#include "forms/unicode.hpp"

namespace quill::forms {

namespace {

bool is_ascii_identifier(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The character that ends just before `pos`.
char32_t char_before(std::string_view text, std::size_t pos) {
  std::size_t start = pos;
  for (int back = 0; back < 4 && start > 0; ++back) {
    --start;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) break;
  }
  std::size_t at = start;
  const char32_t c = cos::utf8::next(text, at);
  if (at != pos) return static_cast<unsigned char>(text[pos - 1]);  // a stray byte
  return c;
}

bool is_argument_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

void skip_space(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && is_argument_space(text[pos])) ++pos;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::uint32_t> read_hex(std::string_view text, std::size_t pos, std::size_t digits) {
  if (pos > text.size() || text.size() - pos < digits) return std::nullopt;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const int h = hex_value(text[pos + i]);
    if (h < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(h);
  }
  return v;
}

bool is_number_char(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'; }

}  // namespace

std::optional<double> parse_decimal(std::string_view text, bool allow_words) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::string_view body = text.substr(i);
  if (allow_words) {
    if (rt::equals_ascii_folded(body, "inf") || rt::equals_ascii_folded(body, "infinity"))
      return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (rt::equals_ascii_folded(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  }
  std::size_t digits = 0;
  std::size_t integer_digits = 0;
  bool leading = true;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (text[i] != '0') leading = false;
    if (!leading) ++integer_digits;
    ++i, ++digits;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  bool negative_exponent = false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative_exponent = text[i++] == '-';
    std::size_t exponent_digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponent_digits;
    if (exponent_digits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  std::string_view number = body;
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: an overflow reads as infinity, an
    // underflow as zero.
    const bool overflow = !negative_exponent && integer_digits > 0;
    value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || end != number.data() + number.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::string shortest_decimal(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  char buffer[400];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

std::optional<double> as_number(const AfArgument& argument) {
  if (const auto* n = std::get_if<AfArgument::Number>(&argument.value)) return n->value;
  if (const auto* t = std::get_if<AfArgument::Text>(&argument.value))
    return parse_decimal(unicode::trim(t->text), true);
  if (const auto* b = std::get_if<AfArgument::Bool>(&argument.value)) return b->value ? 1.0 : 0.0;
  return std::nullopt;
}

std::optional<std::string> as_text(const AfArgument& argument) {
  if (const auto* t = std::get_if<AfArgument::Text>(&argument.value)) return t->text;
  if (const auto* n = std::get_if<AfArgument::Number>(&argument.value)) return shortest_decimal(n->value);
  return std::nullopt;
}

std::uint8_t index_argument(const AfArguments& arguments, std::size_t index) {
  if (index >= arguments.size()) return 0;
  const auto n = as_number(arguments[index]);
  if (!n || std::isnan(*n)) return 0;
  const double t = std::trunc(*n);
  if (t <= 0) return 0;
  if (t >= 255) return 255;
  return static_cast<std::uint8_t>(t);
}

bool truth_of(const AfArgument& argument) {
  if (const auto* n = std::get_if<AfArgument::Number>(&argument.value)) return n->value != 0 || std::isnan(n->value);
  if (const auto* b = std::get_if<AfArgument::Bool>(&argument.value)) return b->value;
  if (const auto* t = std::get_if<AfArgument::Text>(&argument.value)) return !t->text.empty();
  return !std::get<AfArgument::List>(argument.value).items.empty();
}

std::optional<std::string> parse_script_string(std::string_view text, std::size_t& pos) {
  if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\'')) return std::nullopt;
  const char quote = text[pos];
  std::size_t i = pos + 1;
  std::string out;
  while (i < text.size()) {
    const char c = text[i];
    if (c == quote) {
      pos = i + 1;
      return out;
    }
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      ++i;
      continue;
    }
    const char e = text[i + 1];
    i += 2;
    switch (e) {
      case '0': out += '\0'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'v': out += '\v'; break;
      case 'x': {
        const auto v = read_hex(text, i, 2);
        if (!v) return std::nullopt;
        cos::utf8::append(out, *v);
        i += 2;
        break;
      }
      case 'u': {
        const auto unit = read_hex(text, i, 4);
        if (!unit) return std::nullopt;
        i += 4;
        if (*unit >= 0xD800 && *unit <= 0xDBFF) {
          if (text.size() - i < 6) return std::nullopt;
          if (text[i] == '\\' && text[i + 1] == 'u') {
            const auto low = read_hex(text, i + 2, 4);
            if (!low) return std::nullopt;
            if (*low >= 0xDC00 && *low <= 0xDFFF) {
              cos::utf8::append(out, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
              i += 6;
              break;
            }
          }
          cos::utf8::append(out, cos::utf8::replacement);
        } else if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
          cos::utf8::append(out, cos::utf8::replacement);
        } else {
          cos::utf8::append(out, *unit);
        }
        break;
      }
      default: out += e; break;
    }
  }
  return std::nullopt;
}

std::optional<AfArguments> parse_arguments(std::string_view text, std::size_t& pos, unsigned depth, char closing) {
  AfArguments list;
  std::size_t i = pos;
  for (;;) {
    skip_space(text, i);
    if (i >= text.size()) return std::nullopt;
    if (text[i] == closing) {
      pos = i + 1;
      return list;
    }
    const char c = text[i];
    if (c == '"' || c == '\'') {
      auto s = parse_script_string(text, i);
      if (!s) return std::nullopt;
      list.push_back({AfArgument::Text{std::move(*s)}});
    } else if (c == '[' || text.substr(i).starts_with("new Array")) {
      char nested_closing = ']';
      if (c == '[') {
        ++i;
      } else {
        i += 9;
        skip_space(text, i);
        if (i >= text.size() || text[i] != '(') return std::nullopt;
        ++i;
        nested_closing = ')';
      }
      if (depth >= limits::max_argument_nesting) return std::nullopt;
      auto nested = parse_arguments(text, i, depth + 1, nested_closing);
      if (!nested) return std::nullopt;
      list.push_back({AfArgument::List{std::move(*nested)}});
    } else if (text.substr(i).starts_with("true")) {
      i += 4;
      list.push_back({AfArgument::Bool{true}});
    } else if (text.substr(i).starts_with("false")) {
      i += 5;
      list.push_back({AfArgument::Bool{false}});
    } else {
      const std::size_t start = i;
      while (i < text.size() && is_number_char(text[i])) ++i;
      const auto n = parse_decimal(text.substr(start, i - start), false);
      if (!n) return std::nullopt;
      list.push_back({AfArgument::Number{*n}});
    }
    skip_space(text, i);
    if (i >= text.size()) return std::nullopt;
    if (text[i] == ',') {
      ++i;
      continue;
    }
    if (text[i] == closing) {
      pos = i + 1;
      return list;
    }
    return std::nullopt;
  }
}

std::optional<AfArguments> find_call(std::string_view script, std::string_view function) {
  std::string needle(function);
  needle += '(';
  const std::size_t at = script.find(needle);
  if (at == std::string_view::npos) return std::nullopt;
  if (at > 0) {
    const char32_t before = char_before(script, at);
    if (is_ascii_identifier(before) || (before >= 0xAA && unicode::is_alphabetic(before)) ||
        (before >= 0xB2 && unicode::is_numeric(before)))
      return std::nullopt;
  }
  std::size_t pos = at + needle.size();
  return parse_arguments(script, pos, 0, ')');
}

}  // namespace quill::forms
