#include "cos/parser.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <unordered_map>

#include <fmt/format.h>

#include "cos/keyword_index.hpp"
#include "cos/limits.hpp"
#include "cos/text_string.hpp"

namespace quill::cos::parser {

namespace {

constexpr std::string_view kEndstream = "endstream";

bool is_digit(std::uint8_t b) { return b >= '0' && b <= '9'; }

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return is_digit(static_cast<std::uint8_t>(c)); });
}

int hex_value(std::uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'a' && b <= 'f') return b - 'a' + 10;
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  return -1;
}

// Length of the well-formed UTF-8 sequence at s[i], or 0 with `bad` set to the
// length of its longest valid prefix (at least 1), as the Unicode "maximal
// subpart" practice counts it.
std::size_t utf8_sequence(std::string_view s, std::size_t i, std::size_t& bad) {
  auto b0 = static_cast<std::uint8_t>(s[i]);
  bad = 1;
  if (b0 < 0x80) return 1;
  std::size_t need;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) {
      bad = k;
      return 0;
    }
    auto b = static_cast<std::uint8_t>(s[i + k]);
    auto l = k == 1 ? lo : std::uint8_t{0x80};
    auto h = k == 1 ? hi : std::uint8_t{0xBF};
    if (b < l || b > h) {
      bad = k;
      return 0;
    }
  }
  return need + 1;
}

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t bad;
    auto n = utf8_sequence(s, i, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Invalid sequences become U+FFFD.
std::string lossy_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t bad;
    auto n = utf8_sequence(s, i, bad);
    if (n == 0) {
      append_utf8(out, U'\uFFFD');
      i += bad;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

Error syntax(std::string message, std::size_t offset) { return Error::syntax(std::move(message), offset); }

// Length of the longest prefix of s in floating-point syntax: an optional
// sign, then digits with at most one point and at least one digit and an
// optional exponent, or one of inf, infinity, nan in any case. 0 when none.
// One pass, so that long tokens cost linear time.
std::size_t float_prefix(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  auto word = [&](std::string_view w) {
    std::size_t k = 0;
    while (k < w.size() && i + k < s.size() &&
           (static_cast<unsigned char>(s[i + k]) | 0x20) == static_cast<unsigned char>(w[k]))
      ++k;
    return k;
  };
  if (i < s.size() && (s[i] == 'i' || s[i] == 'I')) {
    auto k = word("infinity");
    if (k == 8) return i + 8;
    if (k >= 3) return i + 3;
    return 0;
  }
  if (i < s.size() && (s[i] == 'n' || s[i] == 'N')) return word("nan") == 3 ? i + 3 : 0;

  std::size_t best = 0;
  bool digit = false;
  bool point = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      digit = true;
      best = i + 1;
    } else if (c == '.' && !point) {
      point = true;
      if (digit) best = i + 1;
    } else {
      break;
    }
  }
  if (!digit) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t first = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    if (j > first) best = j;
  }
  return best;
}

// The correctly rounded double of text in floating-point syntax; values
// beyond the double range give infinity, values too small give zero.
double read_double(std::string_view s) {
  bool negative = false;
  std::string_view body = s;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Decimal exponent of the first significant digit decides the direction.
    std::size_t e_pos = body.find_first_of("eE");
    std::string_view mantissa = body.substr(0, e_pos);
    std::int64_t exp = 0;
    if (e_pos != std::string_view::npos) {
      std::string_view digits = body.substr(e_pos + 1);
      bool eneg = !digits.empty() && digits[0] == '-';
      if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
      for (char c : digits) {
        exp = std::min<std::int64_t>(exp * 10 + (c - '0'), 1'000'000'000);
      }
      if (eneg) exp = -exp;
    }
    std::size_t point = mantissa.find('.');
    std::size_t int_digits = point == std::string_view::npos ? mantissa.size() : point;
    std::size_t first_nonzero = mantissa.find_first_of("123456789");
    std::int64_t magnitude = 0;
    if (first_nonzero != std::string_view::npos) {
      magnitude = first_nonzero < int_digits ? static_cast<std::int64_t>(int_digits - first_nonzero)
                                             : -static_cast<std::int64_t>(first_nonzero - int_digits);
    }
    value = magnitude + exp > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || ptr != body.data() + body.size()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

// Digits only, or one leading '+' and digits; no overflow.
std::optional<std::uint64_t> read_u64(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (!all_digits(s)) return std::nullopt;
  std::uint64_t v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// A failure before its message is made. Inside dictionaries and arrays
// stray values fail and are dropped, by the thousand on hostile input, so the
// text is built only when a failure leaves parse_object.
struct Failure {
  enum class Kind : std::uint8_t {
    NestingTooDeep,
    UnexpectedEnd,
    UnterminatedString,
    UnterminatedHexString,
    InvalidHexDigit,
    UnterminatedArray,
    UnterminatedDictionary,
    BadNumberEncoding,
    BadNumber,
    UnexpectedKeyword,
    UnexpectedByte,
  };
  Kind kind;
  std::size_t offset;
  std::string_view token = {};  // BadNumber, UnexpectedKeyword: a view of the bytes read
  std::uint8_t byte = 0;        // UnexpectedByte
};

using Parsed = std::expected<Object, Failure>;

std::unexpected<Failure> fail(Failure::Kind kind, std::size_t offset) { return std::unexpected(Failure{kind, offset}); }

Error to_error(const Failure& f) {
  using K = Failure::Kind;
  switch (f.kind) {
    case K::NestingTooDeep: return syntax("nesting too deep", f.offset);
    case K::UnexpectedEnd: return syntax("unexpected end of data", f.offset);
    case K::UnterminatedString: return syntax("unterminated string", f.offset);
    case K::UnterminatedHexString: return syntax("unterminated hex string", f.offset);
    case K::InvalidHexDigit: return syntax("invalid hex digit", f.offset);
    case K::UnterminatedArray: return syntax("unterminated array", f.offset);
    case K::UnterminatedDictionary: return syntax("unterminated dictionary", f.offset);
    case K::BadNumberEncoding: return syntax("bad number", f.offset);
    case K::BadNumber: return syntax(fmt::format("bad number {}", f.token), f.offset);
    case K::UnexpectedKeyword: return syntax(fmt::format("unexpected keyword {}", lossy_utf8(f.token)), f.offset);
    case K::UnexpectedByte: return syntax(fmt::format("unexpected byte 0x{:02x}", f.byte), f.offset);
  }
  return syntax("unexpected end of data", f.offset);
}

// Fails the bracket being read as unterminated, the cursor moved to the end:
// the answer it would give had it read on to the end of the data.
std::unexpected<Failure> unterminated(Cursor& c, Failure::Kind kind) {
  c.set_position(c.end());
  return fail(kind, c.end());
}

// The keywords that stand only between objects, never inside one.
bool is_structural_keyword(std::string_view token) {
  return token == "obj" || token == "endobj" || token == "stream" || token == "endstream" || token == "xref" ||
         token == "trailer" || token == "startxref";
}

// Such a keyword starts a token at the position.
bool at_structural_keyword(const Cursor& c) {
  constexpr std::size_t longest = 9;  // endstream, startxref
  const std::size_t pos = c.position();
  auto bytes = c.bytes();
  if (pos >= c.end() || (pos > 0 && is_regular(bytes[pos - 1]))) return false;
  switch (bytes[pos]) {
    case 'o': case 'e': case 's': case 'x': case 't': break;
    default: return false;
  }
  std::size_t run = 0;
  while (run <= longest && pos + run < c.end() && is_regular(bytes[pos + run])) ++run;
  return run <= longest && is_structural_keyword(c.slice(pos, pos + run));
}

// A literal string not closed, or a comment not ended, within this many
// bytes asks the source buffer's index where it ends.
constexpr std::size_t long_run = 256;

// Whether the string whose content starts at `start` closes within `window`
// bytes (and before `end`), by the rules parse_literal_string reads it with.
bool closes_within(std::span<const std::uint8_t> bytes, std::size_t start, std::size_t end, std::size_t window) {
  const std::size_t stop = end - start > window ? start + window : end;
  int nesting = 1;
  bool escaped = false;
  for (std::size_t q = start; q < stop; ++q) {
    std::uint8_t b = bytes[q];
    if (escaped) {
      escaped = false;
    } else if (b == '\\') {
      escaped = true;
    } else if (b == '(') {
      ++nesting;
    } else if (b == ')' && --nesting == 0) {
      return true;
    }
  }
  return false;
}

// False only when the source buffer's index shows that the string whose
// content starts at `start` never closes.
bool string_may_end(const Cursor& c, std::size_t start) {
  if (!c.source() || c.end() - start <= long_run || closes_within(c.bytes(), start, c.end(), long_run))
    return true;
  auto index = KeywordIndex::for_buffer(c.source());
  auto base = index ? index->offset_of(c.bytes()) : std::nullopt;
  return !base || index->literal_string_ends(*base + start);
}

Parsed parse_literal_string(Cursor& c) {
  auto bytes = c.bytes();
  std::size_t pos = c.position();
  const std::size_t end = c.end();
  if (!string_may_end(c, pos)) return unterminated(c, Failure::Kind::UnterminatedString);
  Bytes out;
  int nesting = 1;
  const std::uint8_t* data = bytes.data();
  while (pos < end) {
    // Bytes that stand for themselves are copied a run at a time.
    std::size_t run = pos;
    while (run < end && data[run] != '(' && data[run] != ')' && data[run] != '\\' && data[run] != '\r') ++run;
    if (run > pos) {
      out.append(reinterpret_cast<const char*>(data) + pos, run - pos);
      pos = run;
      continue;
    }
    std::uint8_t b = bytes[pos++];
    switch (b) {
      case '(':
        ++nesting;
        out.push_back('(');
        break;
      case ')':
        if (nesting == 1) {
          c.set_position(pos);
          return Object(String{std::move(out), StringForm::Literal});
        }
        --nesting;
        out.push_back(')');
        break;
      case '\r':
        if (pos < end && bytes[pos] == '\n') ++pos;
        out.push_back('\n');
        break;
      case '\\': {
        if (pos >= end) return unterminated(c, Failure::Kind::UnterminatedString);
        std::uint8_t e = bytes[pos++];
        switch (e) {
          case 'b': out.push_back('\x08'); break;
          case 'f': out.push_back('\x0C'); break;
          case 'n': out.push_back('\n'); break;
          case 'r': out.push_back('\r'); break;
          case 't': out.push_back('\t'); break;
          case '\n': break;
          case '\r':
            if (pos < end && bytes[pos] == '\n') ++pos;
            break;
          default:
            if (e >= '0' && e <= '7') {
              unsigned v = e - '0';
              for (int k = 0; k < 2 && pos < end && bytes[pos] >= '0' && bytes[pos] <= '7'; ++k) {
                v = v * 8 + (bytes[pos++] - '0');
              }
              out.push_back(static_cast<char>(v & 0xFF));
            } else {
              out.push_back(static_cast<char>(e));
            }
        }
        break;
      }
      default:
        out.push_back(static_cast<char>(b));
    }
  }
  return unterminated(c, Failure::Kind::UnterminatedString);
}

Parsed parse_hex_string(Cursor& c) {
  auto bytes = c.bytes();
  std::size_t pos = c.position();
  const std::size_t end = c.end();
  Bytes out;
  int high = -1;
  while (pos < end) {
    std::uint8_t b = bytes[pos++];
    if (is_whitespace(b)) continue;
    if (b == '>') {
      if (high >= 0) out.push_back(static_cast<char>(high << 4));
      c.set_position(pos);
      return Object(String{std::move(out), StringForm::Hex});
    }
    int v = hex_value(b);
    if (v < 0) {
      c.set_position(pos);
      return fail(Failure::Kind::InvalidHexDigit, pos);
    }
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>((high << 4) | v));
      high = -1;
    }
  }
  return unterminated(c, Failure::Kind::UnterminatedHexString);
}

// After '/': the run of regular bytes with #xx escapes decoded.
Bytes read_name_bytes(Cursor& c) {
  std::string_view raw = c.read_token();
  Bytes out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char ch = raw[i];
    if (ch == '#' && i + 2 < raw.size()) {
      int h = hex_value(static_cast<std::uint8_t>(raw[i + 1]));
      int l = hex_value(static_cast<std::uint8_t>(raw[i + 2]));
      if (h >= 0 && l >= 0) {
        out.push_back(static_cast<char>((h << 4) | l));
        i += 2;
        continue;
      }
    }
    out.push_back(ch);
  }
  return out;
}

// After an Integer that is not negative: "G R" makes a reference; anything
// else puts the cursor back.
Object maybe_reference(Cursor& c, std::int64_t value) {
  std::size_t saved = c.position();
  if (value >= 0 && static_cast<std::uint64_t>(value) <= std::numeric_limits<std::uint32_t>::max()) {
    c.skip_whitespace();
    auto next = c.peek();
    if (next && is_digit(*next)) {
      std::string_view gen = c.read_token();
      if (all_digits(gen) && c.match_keyword("R")) {
        std::uint32_t g = 0;
        auto [ptr, ec] = std::from_chars(gen.data(), gen.data() + gen.size(), g);
        if (ec != std::errc()) g = 0;
        return Object(ObjectId{static_cast<std::uint32_t>(value), static_cast<std::uint16_t>(std::min<std::uint32_t>(g, 65535))});
      }
    }
  }
  c.set_position(saved);
  return Object(value);
}

Parsed parse_number(Cursor& c) {
  std::size_t start = c.position();
  std::string_view token = c.read_token();
  if (!valid_utf8(token)) return fail(Failure::Kind::BadNumberEncoding, c.position());

  std::string_view rest = token;
  while (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);

  if (token.find('.') != std::string_view::npos) {
    std::string text(rest);
    if (auto dd = text.find("--"); dd != std::string::npos) text.erase(dd, 1);
    std::size_t n = float_prefix(text);
    double value = n == 0 ? 0.0 : read_double(std::string_view(text).substr(0, n));
    return Object(value);
  }

  if (rest.size() >= 2 && rest[0] == '-' && rest[1] == '-') rest.remove_prefix(1);
  {
    std::string_view digits = rest;
    if (!digits.empty() && digits[0] == '-') digits.remove_prefix(1);
    if (all_digits(digits)) {
      std::int64_t v = 0;
      auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
      if (ec == std::errc() && ptr == rest.data() + rest.size()) return maybe_reference(c, v);
    }
  }
  if (!rest.empty() && float_prefix(rest) == rest.size()) return Object(read_double(rest));
  return std::unexpected(Failure{Failure::Kind::BadNumber, start, token});
}

Parsed parse_value(Cursor& c, int depth);

Parsed parse_array(Cursor& c, int depth) {
  Array items;
  for (;;) {
    c.skip_whitespace();
    if (c.at_end()) return fail(Failure::Kind::UnterminatedArray, c.end());
    if (*c.peek() == ']') {
      c.advance();
      return Object(std::move(items));
    }
    if (depth + 1 > limits::max_nesting) {
      // Too deep: skipped byte by byte up to the closing bracket. Past a
      // keyword that stands only between objects the bracket is missing.
      if (at_structural_keyword(c)) return unterminated(c, Failure::Kind::UnterminatedArray);
      c.advance();
      continue;
    }
    std::size_t start = c.position();
    auto item = parse_value(c, depth + 1);
    if (item) {
      items.push_back(std::move(*item));
    } else if (c.position() == start) {
      // Nothing consumed (a stray byte, or content nested too deep): skip it.
      c.advance();
    } else {
      return std::unexpected(item.error());
    }
  }
}

// Dictionary::set semantics (a repeated key keeps its first position and
// takes the last value) without its linear search per key, so that a
// dictionary with very many keys costs linear time.
class DictionaryBuilder {
 public:
  void set(Bytes key, Object value) {
    auto& entries = dict_.entries_mut();
    if (entries.size() < kIndexFrom) {
      dict_.set(key, std::move(value));
      if (entries.size() == kIndexFrom) {
        for (std::size_t i = 0; i < entries.size(); ++i) positions_.emplace(entries[i].key, i);
      }
      return;
    }
    auto [it, inserted] = positions_.emplace(key, entries.size());
    if (inserted) {
      entries.push_back(DictEntry{std::move(key), std::move(value)});
    } else {
      entries[it->second].value = std::move(value);
    }
  }
  Dictionary take() { return std::move(dict_); }

 private:
  static constexpr std::size_t kIndexFrom = 32;
  Dictionary dict_;
  std::unordered_map<Bytes, std::size_t> positions_;
};

Parsed parse_dictionary(Cursor& c, int depth) {
  DictionaryBuilder dict;
  for (;;) {
    c.skip_whitespace();
    if (c.at_end()) return fail(Failure::Kind::UnterminatedDictionary, c.end());
    std::uint8_t b = *c.peek();
    if (b != '/') {
      if (b == '>' && c.peek_at(1) == std::uint8_t{'>'}) {
        c.advance(2);
        return Object(dict.take());
      }
      // A keyword that stands only between objects: the >> is missing, and
      // reading on would take in the objects that follow.
      if (at_structural_keyword(c)) return unterminated(c, Failure::Kind::UnterminatedDictionary);
      // A stray value where a key belongs is read and dropped; one that
      // would be too deep consumes nothing.
      std::size_t start = c.position();
      if (depth + 1 <= limits::max_nesting) (void)parse_value(c, depth + 1);
      if (c.position() == start) c.advance();
      continue;
    }
    c.advance();
    Bytes key = read_name_bytes(c);
    c.skip_whitespace();
    if (c.peek() == std::uint8_t{'>'} && c.peek_at(1) == std::uint8_t{'>'}) {
      dict.set(std::move(key), Object());
      continue;
    }
    auto value = parse_value(c, depth + 1);
    if (!value) return std::unexpected(value.error());
    dict.set(std::move(key), std::move(*value));
  }
}

Parsed parse_value(Cursor& c, int depth) {
  if (depth > limits::max_nesting) return fail(Failure::Kind::NestingTooDeep, c.position());
  c.skip_whitespace();
  if (c.at_end()) return fail(Failure::Kind::UnexpectedEnd, c.end());
  std::uint8_t b = *c.peek();
  switch (b) {
    case '(':
      c.advance();
      return parse_literal_string(c);
    case '<':
      if (c.peek_at(1) == std::uint8_t{'<'}) {
        c.advance(2);
        return parse_dictionary(c, depth);
      }
      c.advance();
      return parse_hex_string(c);
    case '[':
      c.advance();
      return parse_array(c, depth);
    case '/':
      c.advance();
      return Object(Name{read_name_bytes(c)});
    default:
      break;
  }
  if (b == '+' || b == '-' || b == '.' || is_digit(b)) return parse_number(c);

  std::size_t start = c.position();
  std::string_view token = c.read_token();
  if (token == "true") return Object(true);
  if (token == "false") return Object(false);
  if (token == "null") return Object();
  if (!token.empty()) return std::unexpected(Failure{Failure::Kind::UnexpectedKeyword, start, token});
  c.advance();
  return std::unexpected(Failure{Failure::Kind::UnexpectedByte, start, {}, b});
}

}  // namespace

// --- Cursor ---

Cursor::Cursor(std::span<const std::uint8_t> bytes, std::size_t position)
    : bytes_(bytes), end_(bytes.size()), pos_(std::min(position, bytes.size())) {}

Cursor::Cursor(std::span<const std::uint8_t> bytes, std::size_t end, std::size_t position)
    : bytes_(bytes), end_(std::min(end, bytes.size())), pos_(std::min(position, end_)) {}

Cursor::Cursor(std::string_view bytes, std::size_t position)
    : Cursor(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
             position) {}

std::string_view Cursor::slice(std::size_t from, std::size_t to) const {
  to = std::min(to, end_);
  from = std::min(from, to);
  return std::string_view(reinterpret_cast<const char*>(bytes_.data()) + from, to - from);
}

void Cursor::skip_whitespace() {
  while (pos_ < end_) {
    std::uint8_t b = bytes_[pos_];
    if (is_whitespace(b)) {
      ++pos_;
    } else if (b == '%') {
      pos_ = line_end_from(pos_);
    } else {
      break;
    }
  }
}

std::size_t Cursor::line_end_from(std::size_t from) {
  if (from >= known_from_ && from <= known_to_) return known_to_;
  std::size_t q = from;
  while (q < end_ && bytes_[q] != '\r' && bytes_[q] != '\n') {
    if (q == known_from_) {
      q = known_to_;
      break;
    }
    if (q - from == long_run && source_) {
      auto index = KeywordIndex::for_buffer(source_);
      if (auto base = index ? index->offset_of(bytes_) : std::nullopt) {
        auto found = index->line_end_from(*base + q);
        q = found && *found - *base < end_ ? *found - *base : end_;
        break;
      }
    }
    ++q;
  }
  known_from_ = from;
  known_to_ = q;
  return q;
}

std::string_view Cursor::read_token() {
  std::size_t start = pos_;
  while (pos_ < end_ && is_regular(bytes_[pos_])) ++pos_;
  return slice(start, pos_);
}

bool Cursor::match_keyword(std::string_view word) {
  skip_whitespace();
  if (word.size() > end_ - pos_) return false;
  if (std::memcmp(bytes_.data() + pos_, word.data(), word.size()) != 0) return false;
  std::size_t after = pos_ + word.size();
  if (after < end_ && is_regular(bytes_[after])) return false;
  pos_ = after;
  return true;
}

// --- Objects ---

std::expected<Object, Error> parse_object(Cursor& c, int depth) {
  auto parsed = parse_value(c, depth);
  if (!parsed) return std::unexpected(to_error(parsed.error()));
  return std::move(*parsed);
}

bool endstream_at(const Cursor& cursor, std::size_t data_start, std::int64_t length) {
  if (length < 0 || data_start > cursor.end()) return false;
  if (static_cast<std::uint64_t>(length) > cursor.end() - data_start) return false;
  Cursor probe(cursor.bytes(), cursor.end(), data_start + static_cast<std::size_t>(length));
  return probe.match_keyword(kEndstream);
}

namespace {

// The first "endstream" wholly inside [from, end) of bytes, as an offset into
// bytes. Answered from an index over the file buffer when there is one.
std::optional<std::size_t> find_endstream(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t end,
                                          const BufferPtr& file_buffer, const KeywordIndex* given) {
  std::shared_ptr<const KeywordIndex> found;
  const KeywordIndex* index = nullptr;
  std::optional<std::size_t> base;
  if (given) {
    base = given->offset_of(bytes);
    if (base) index = given;
  }
  if (!index && file_buffer) {
    found = KeywordIndex::for_buffer(file_buffer);
    if (found) {
      base = found->offset_of(bytes);
      if (base) index = found.get();
    }
  }
  if (index) {
    auto hit = index->find_endstream(*base + from);
    if (!hit || *hit + kEndstream.size() > *base + end) return std::nullopt;
    return *hit - *base;
  }
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), end);
  auto at = text.find(kEndstream, from);
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

}  // namespace

std::expected<IndirectObject, Error> parse_indirect_object(std::span<const std::uint8_t> bytes, std::size_t end,
                                                           const BufferPtr& file_buffer, std::size_t offset,
                                                           const LengthResolver& resolver,
                                                           const KeywordIndex* endstream_index) {
  end = std::min(end, bytes.size());
  Cursor c(bytes, end, std::min(offset, end));
  if (file_buffer) c.set_source(file_buffer);

  c.skip_whitespace();
  auto number = read_u64(c.read_token());
  c.skip_whitespace();
  auto generation = read_u64(c.read_token());
  if (!number || !generation) return std::unexpected(syntax("expected object header", offset));
  IndirectObject result;
  result.number = static_cast<std::uint32_t>(std::min<std::uint64_t>(*number, 4294967295u));
  result.generation = static_cast<std::uint16_t>(std::min<std::uint64_t>(*generation, 65535u));

  c.skip_whitespace();
  std::size_t obj_at = c.position();
  if (!c.match_keyword("obj")) return std::unexpected(syntax("expected 'obj'", obj_at));

  auto object = parse_object(c, 0);
  if (!object) {
    if (!c.match_keyword("endobj")) return std::unexpected(std::move(object.error()));
    object = Object();
  }
  result.object = std::move(*object);

  c.skip_whitespace();
  auto* dict = result.object.as_dictionary_mut();
  if (!dict || !c.match_keyword("stream")) return result;

  // Data start: one end-of-line after "stream", spaces and tabs before it
  // tolerated; without an end-of-line the data follows the keyword directly.
  std::size_t data_start = c.position();
  {
    std::size_t q = data_start;
    while (q < end && (bytes[q] == ' ' || bytes[q] == '\t')) ++q;
    if (q < end && (bytes[q] == '\r' || bytes[q] == '\n')) {
      if (bytes[q] == '\r' && q + 1 < end && bytes[q + 1] == '\n') {
        data_start = q + 2;
      } else {
        data_start = q + 1;
      }
    }
  }

  std::optional<std::int64_t> candidate;
  if (const Object* length = dict->get("Length")) {
    if (auto v = length->as_integer()) {
      candidate = *v;
    } else if (auto r = length->as_reference(); r && resolver) {
      candidate = resolver(r->number, r->generation);
    }
  }

  std::size_t data_end;
  if (candidate && endstream_at(c, data_start, *candidate)) {
    data_end = data_start + static_cast<std::size_t>(*candidate);
  } else {
    std::optional<std::size_t> at;
    if (end - data_start >= kEndstream.size()) at = find_endstream(bytes, data_start, end, file_buffer, endstream_index);
    if (!at) return std::unexpected(syntax("stream without endstream", data_start));
    data_end = *at;
    if (data_end > data_start && bytes[data_end - 1] == '\n') --data_end;
    if (data_end > data_start && bytes[data_end - 1] == '\r') --data_end;
  }

  // Where the bytes sit inside the file buffer (they are a view of it).
  std::optional<std::size_t> base;
  if (file_buffer) {
    auto buf_begin = reinterpret_cast<std::uintptr_t>(file_buffer->data());
    auto view_begin = reinterpret_cast<std::uintptr_t>(bytes.data());
    if (view_begin >= buf_begin && view_begin <= buf_begin + file_buffer->size() &&
        bytes.size() <= file_buffer->size() - static_cast<std::size_t>(view_begin - buf_begin)) {
      base = static_cast<std::size_t>(view_begin - buf_begin);
    }
  }
  std::size_t limit = base ? file_buffer->size() - *base : end;
  if (data_end > limit) return std::unexpected(syntax("stream data past the end of the file", data_start));

  std::size_t length = data_end - data_start;
  dict->set("Length", Object(static_cast<std::int64_t>(length)));
  SharedBytes data = base ? SharedBytes(file_buffer, *base + data_start, *base + data_end)
                          : SharedBytes::from_copy(bytes.subspan(data_start, length));
  Dictionary stream_dict = std::move(*dict);
  result.object = Object(Stream(std::move(stream_dict), std::move(data)));
  return result;
}

// --- Header scan ---

std::vector<ObjectHeader> scan_object_headers(std::span<const std::uint8_t> bytes) {
  std::vector<ObjectHeader> headers;
  const std::size_t n = bytes.size();
  // One cursor for the whole walk: it remembers where long comment lines
  // end, so candidates on such a line do not each read to its end.
  Cursor c(bytes);
  std::size_t i = 0;
  while (i < n) {
    std::uint8_t b = bytes[i];
    bool candidate = is_digit(b) && (i == 0 || is_whitespace(bytes[i - 1]) || bytes[i - 1] == '>');
    if (!candidate) {
      ++i;
      continue;
    }
    c.set_position(i);
    std::string_view num = c.read_token();
    c.skip_whitespace();
    std::string_view gen = c.read_token();
    if (!all_digits(num) || !all_digits(gen) || !c.match_keyword("obj")) {
      ++i;
      continue;
    }
    std::uint32_t number = 0;
    auto [p1, e1] = std::from_chars(num.data(), num.data() + num.size(), number);
    std::uint16_t generation = 0;
    auto [p2, e2] = std::from_chars(gen.data(), gen.data() + gen.size(), generation);
    if (e2 != std::errc()) generation = 0;
    if (e1 == std::errc()) headers.push_back(ObjectHeader{i, number, generation, c.position()});
    i = c.position();
  }
  return headers;
}

}  // namespace quill::cos::parser
