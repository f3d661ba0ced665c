#include "cos/serializer.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <string_view>

namespace quill::cos {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

template <class Out>
void put(Out& out, std::string_view s) {
  out.insert(out.end(), s.begin(), s.end());
}

template <class Out>
void put(Out& out, char c) {
  out.push_back(static_cast<typename Out::value_type>(c));
}

template <class Out>
void put_integer(Out& out, std::int64_t v) {
  char buf[24];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
  put(out, std::string_view(buf, static_cast<std::size_t>(ptr - buf)));
}

bool name_byte_needs_escape(std::uint8_t b) {
  if (b < 0x21 || b >= 0x7F) return true;
  switch (b) {
    case '#': case '%': case '(': case ')': case '/': case '<': case '>': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

template <class Out>
void name_to(std::string_view name, Out& out) {
  put(out, '/');
  for (char ch : name) {
    auto b = static_cast<std::uint8_t>(ch);
    if (name_byte_needs_escape(b)) {
      put(out, '#');
      put(out, kHex[b >> 4]);
      put(out, kHex[b & 0x0F]);
    } else {
      put(out, ch);
    }
  }
}

template <class Out>
void real_to(double v, Out& out) {
  if (!std::isfinite(v)) {
    put(out, '0');
    return;
  }
  if (v == std::trunc(v) && std::fabs(v) <= 2147483647.0) {
    put_integer(out, static_cast<std::int64_t>(v));  // -0.0 gives 0
    return;
  }
  if (std::fabs(v) >= 9007199254740992.0) {  // 2^53
    // Fixed notation would print every digit of the binary value (1e23 as
    // 99999999999999991611392): take the shortest digits that read back to
    // it and place the point by their exponent instead.
    char sci[64];
    auto [end, error] = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
    std::string_view text(sci, static_cast<std::size_t>(end - sci));
    std::size_t e_at = text.find('e');
    int exponent = 0;
    std::from_chars(text.data() + e_at + 1 + (text[e_at + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    std::string digits;
    for (char ch : text.substr(0, e_at))
      if (ch >= '0' && ch <= '9') digits.push_back(ch);
    if (v < 0) put(out, '-');
    std::size_t point = static_cast<std::size_t>(exponent) + 1;
    if (point >= digits.size()) {
      put(out, std::string_view(digits));
      for (std::size_t i = digits.size(); i < point; ++i) put(out, '0');
      put(out, '.');
    } else {
      put(out, std::string_view(digits).substr(0, point));
      put(out, '.');
      put(out, std::string_view(digits).substr(point));
    }
    return;
  }
  // Fixed notation of the smallest subnormal needs 1074 fraction digits.
  char buf[1100];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string_view text(buf, static_cast<std::size_t>(ptr - buf));
  put(out, text);
  if (text.find('.') == std::string_view::npos) put(out, '.');
}

bool printable_or_line(std::uint8_t b) { return (b >= 0x20 && b <= 0x7E) || b == '\t' || b == '\n' || b == '\r'; }

template <class Out>
void string_to(const String& s, Out& out) {
  std::size_t counted = 0;
  for (char ch : s.bytes) counted += printable_or_line(static_cast<std::uint8_t>(ch)) ? 0 : 1;
  std::size_t length = s.bytes.empty() ? 1 : s.bytes.size();
  if (s.form == StringForm::Hex || 4 * counted > length) {
    put(out, '<');
    for (char ch : s.bytes) {
      auto b = static_cast<std::uint8_t>(ch);
      put(out, kHex[b >> 4]);
      put(out, kHex[b & 0x0F]);
    }
    put(out, '>');
    return;
  }
  put(out, '(');
  for (char ch : s.bytes) {
    auto b = static_cast<std::uint8_t>(ch);
    switch (b) {
      case 0x08: put(out, "\\b"); break;
      case '\t': put(out, "\\t"); break;
      case '\n': put(out, "\\n"); break;
      case 0x0C: put(out, "\\f"); break;
      case '\r': put(out, "\\r"); break;
      case '(': put(out, "\\("); break;
      case ')': put(out, "\\)"); break;
      case '\\': put(out, "\\\\"); break;
      default:
        if (b < 0x20 || b > 0x7E) {
          put(out, '\\');
          put(out, static_cast<char>('0' + (b >> 6)));
          put(out, static_cast<char>('0' + ((b >> 3) & 7)));
          put(out, static_cast<char>('0' + (b & 7)));
        } else {
          put(out, ch);
        }
    }
  }
  put(out, ')');
}

template <class Out>
void object_to(const Object& o, Out& out);

template <class Out>
void dictionary_to(const Dictionary& d, Out& out) {
  put(out, "<<");
  for (const auto& entry : d.entries()) {
    name_to(entry.key, out);
    put(out, ' ');
    object_to(entry.value, out);
  }
  put(out, ">>");
}

template <class Out>
void object_to(const Object& o, Out& out) {
  switch (o.kind()) {
    case Object::Kind::Null:
      put(out, "null");
      break;
    case Object::Kind::Boolean:
      put(out, *o.as_bool() ? "true" : "false");
      break;
    case Object::Kind::Integer:
      put_integer(out, *o.as_integer());
      break;
    case Object::Kind::Real:
      real_to(std::get<double>(o.value()), out);
      break;
    case Object::Kind::String:
      string_to(*o.as_string(), out);
      break;
    case Object::Kind::Name:
      name_to(o.as_name()->bytes, out);
      break;
    case Object::Kind::Array: {
      put(out, '[');
      bool first = true;
      for (const auto& item : *o.as_array()) {
        if (!first) put(out, ' ');
        first = false;
        object_to(item, out);
      }
      put(out, ']');
      break;
    }
    case Object::Kind::Dictionary:
      dictionary_to(*o.as_dictionary(), out);
      break;
    case Object::Kind::Stream: {
      const Stream& s = *o.as_stream();
      auto data = s.data.bytes();
      // The stored dictionary keeps whatever /Length it had; the copy written
      // states the true one.
      Dictionary d = s.dict;
      d.set("Length", Object(static_cast<std::int64_t>(data.size())));
      dictionary_to(d, out);
      put(out, "\nstream\n");
      out.insert(out.end(), data.begin(), data.end());
      put(out, "\nendstream");
      break;
    }
    case Object::Kind::Reference: {
      auto id = *o.as_reference();
      put_integer(out, id.number);
      put(out, ' ');
      put_integer(out, id.generation);
      put(out, " R");
      break;
    }
  }
}

Dictionary remap_dictionary(const Dictionary& d, const ReferenceMap& map) {
  Dictionary copy;
  auto& entries = copy.entries_mut();
  entries.reserve(d.entries().size());
  for (const auto& entry : d.entries()) entries.push_back(DictEntry{entry.key, entry.value.remap_references(map)});
  return copy;
}

void put_be64(Bytes& out, std::uint64_t v) {
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

}  // namespace

void write_name(std::string_view name, Bytes& out) { name_to(name, out); }
void write_name(std::string_view name, Buffer& out) { name_to(name, out); }
void write_real(double value, Bytes& out) { real_to(value, out); }
void write_real(double value, Buffer& out) { real_to(value, out); }
void write_string(const String& string, Bytes& out) { string_to(string, out); }
void write_string(const String& string, Buffer& out) { string_to(string, out); }

Bytes to_bytes(const Object& object) {
  Bytes out;
  object.write(out);
  return out;
}

void Object::write(Bytes& out) const { object_to(*this, out); }
void Object::write(Buffer& out) const { object_to(*this, out); }
void Dictionary::write(Bytes& out) const { dictionary_to(*this, out); }
void Dictionary::write(Buffer& out) const { dictionary_to(*this, out); }

Object Object::remap_references(const ReferenceMap& map) const {
  switch (kind()) {
    case Kind::Reference: {
      auto it = map.find(*as_reference());
      if (it == map.end()) return Object();
      return Object(ObjectId{it->second, 0});
    }
    case Kind::Array: {
      Array copy;
      copy.reserve(as_array()->size());
      for (const auto& item : *as_array()) copy.push_back(item.remap_references(map));
      return Object(std::move(copy));
    }
    case Kind::Dictionary:
      return Object(remap_dictionary(*as_dictionary(), map));
    case Kind::Stream: {
      const Stream& s = *as_stream();
      return Object(Stream(remap_dictionary(s.dict, map), s.data));
    }
    default:
      return clone();
  }
}

void Dictionary::ensure_file_id(std::uint64_t seed, std::span<const std::uint8_t> bytes) {
  if (const Object* id = get("ID"); id && id->as_array() && id->as_array()->size() == 2) return;

  constexpr std::uint64_t kOffsetBasis = 0xCBF29CE484222325ull;
  constexpr std::uint64_t kPrime = 0x100000001B3ull;
  std::uint64_t h = seed ^ kOffsetBasis;
  auto mix = [&](std::uint8_t b) { h = (h ^ b) * kPrime; };
  const std::size_t n = bytes.size();
  const std::size_t step = n < 4096 ? 1 : n / 4096;
  for (std::size_t i = 0; i < n; i += step) mix(bytes[i]);
  const std::size_t tail = n < 64 ? n : 64;
  for (std::size_t k = 0; k < tail; ++k) mix(bytes[n - 1 - k]);

  Bytes id;
  put_be64(id, h);
  put_be64(id, 0x9E3779B97F4A7C15ull * std::rotl(h, 29));
  Array pair;
  pair.push_back(Object(String{id, StringForm::Hex}));
  pair.push_back(Object(String{id, StringForm::Hex}));
  set("ID", Object(std::move(pair)));
}

}  // namespace quill::cos
