#include "sign/der.hpp"

#include <fmt/format.h>

#include <charconv>

#include "cos/utf8.hpp"
#include "sign/limits.hpp"

namespace quill::sign {

namespace {

Result<std::size_t> indefinite_length(ByteView value, unsigned depth);

Result<DerHeader> read_header(ByteView buf, bool ber, unsigned depth) {
  if (buf.empty()) return malformed("truncated DER");
  const std::uint8_t tag = buf[0];
  if ((tag & 0x1F) == 0x1F) return malformed("multi-byte DER tags are not supported");
  if (buf.size() == 1) return malformed("truncated DER length");
  const std::uint8_t first = buf[1];
  std::size_t header = 2;
  std::size_t length = 0;
  std::size_t marker = 0;
  if (first < 0x80) {
    length = first;
  } else if (first == 0x80) {
    if (!ber) return malformed("indefinite lengths are not allowed in DER");
    if (!(tag & 0x20)) return malformed("an indefinite length needs a constructed element");
    auto measured = indefinite_length(buf.subspan(2), depth);
    if (!measured) return std::unexpected(measured.error());
    length = *measured;
    marker = 2;
  } else {
    const std::size_t n = first & 0x7F;
    if (n > limits::der_length_octets || buf.size() - 2 < n) return malformed("unsupported DER length");
    for (std::size_t i = 0; i < n; ++i) length = (length << 8) | buf[2 + i];
    header += n;
  }
  // Compared as remaining space, so a 4 GiB length cannot overflow the sum.
  const std::size_t available = buf.size() - header;
  if (length > available || marker > available - length) return malformed("DER element runs past the end");
  DerHeader out;
  out.element.content = buf.subspan(header, length);
  out.element.whole = buf.subspan(0, header + length + marker);
  out.element.tag = tag;
  out.element.ber = ber;
  out.rest = buf.subspan(header + length + marker);
  return out;
}

// The value octets of an indefinite-length element, up to (not including)
// the end-of-contents pair that stands where an element would begin.
Result<std::size_t> indefinite_length(ByteView value, unsigned depth) {
  if (depth >= limits::ber_indefinite_depth) return malformed("BER elements nested too deeply");
  std::size_t pos = 0;
  for (;;) {
    if (pos >= value.size()) return malformed("an indefinite length with no end-of-contents");
    if (value.size() - pos >= 2 && value[pos] == 0 && value[pos + 1] == 0) return pos;
    auto child = read_header(value.subspan(pos), true, depth + 1);
    if (!child) return std::unexpected(child.error());
    pos += child->element.whole.size();
  }
}

std::string hex_tag(std::uint8_t tag) { return fmt::format("0x{:02x}", tag); }

}  // namespace

Result<DerHeader> der_read_header(ByteView buffer, bool ber, unsigned depth) { return read_header(buffer, ber, depth); }

Result<DerElement> der_read_single(ByteView buffer, bool ber) {
  auto h = read_header(buffer, ber, 0);
  if (!h) return std::unexpected(h.error());
  if (!h->rest.empty()) return malformed("trailing bytes after DER element");
  return h->element;
}

Result<std::vector<DerElement>> der_children(const DerElement& element) {
  std::vector<DerElement> out;
  ByteView rest = element.content;
  while (!rest.empty()) {
    auto h = read_header(rest, element.ber, 0);
    if (!h) return std::unexpected(h.error());
    out.push_back(h->element);
    rest = h->rest;
  }
  return out;
}

Result<DerElement> der_expect_tag(const DerElement& element, std::uint8_t tag, std::string_view label) {
  if (element.tag == tag) return element;
  return malformed(fmt::format("{}: expected tag {}, found {}", label, hex_tag(tag), hex_tag(element.tag)));
}

namespace {

Result<void> join_segments(const DerElement& element, std::string_view label, unsigned depth,
                           std::vector<std::uint8_t>& out) {
  if (element.tag == 0x04) {
    out.insert(out.end(), element.content.begin(), element.content.end());
    return {};
  }
  if (element.tag == 0x24 && element.ber) {
    if (depth >= limits::octet_string_segment_depth)
      return malformed(fmt::format("{}: OCTET STRING segments nested too deeply", label));
    auto children = der_children(element);
    if (!children) return std::unexpected(children.error());
    for (const auto& c : *children)
      if (auto r = join_segments(c, label, depth + 1, out); !r) return r;
    return {};
  }
  return malformed(fmt::format("{}: expected an OCTET STRING, found tag {}", label, hex_tag(element.tag)));
}

}  // namespace

Result<DerOctets> der_octet_string(const DerElement& element, std::string_view label, unsigned depth) {
  if (element.tag == 0x04) return DerOctets(element.content);
  if (element.tag == 0x24 && element.ber) {
    std::vector<std::uint8_t> joined;
    joined.reserve(element.content.size());
    if (auto r = join_segments(element, label, depth, joined); !r) return std::unexpected(r.error());
    return DerOctets(std::move(joined));
  }
  return malformed(fmt::format("{}: expected an OCTET STRING, found tag {}", label, hex_tag(element.tag)));
}

Result<std::string> der_oid_text(const DerElement& element) {
  if (element.tag != 0x06) return malformed("expected an OID");
  std::string out;
  std::uint64_t value = 0;
  bool first = true;
  bool pending = false;
  for (std::uint8_t b : element.content) {
    if (value > limits::oid_arc_before_shift) return malformed("OID arc too large");
    value = (value << 7) | (b & 0x7F);
    pending = true;
    if (b & 0x80) continue;
    if (first) {
      const std::uint64_t arc0 = std::min<std::uint64_t>(value / 40, 2);
      out += fmt::format("{}.{}", arc0, value - 40 * arc0);
      first = false;
    } else {
      out += fmt::format(".{}", value);
    }
    value = 0;
    pending = false;
  }
  if (pending) return malformed("truncated OID");
  return out;
}

Result<std::uint64_t> der_small_uint(const DerElement& element) {
  const auto& c = element.content;
  // Nine octets only for a sign octet before eight value octets; more would
  // wrap around 64 bits (a status 2^64 read as 0).
  if (element.tag != 0x02 || c.empty() || c.size() > limits::small_integer_octets || c[0] >= 0x80 ||
      (c.size() == limits::small_integer_octets && c[0] != 0))
    return malformed("expected a small non-negative INTEGER");
  std::uint64_t v = 0;
  for (std::uint8_t b : c) v = (v << 8) | b;
  return v;
}

Result<ByteView> der_bit_string_bytes(const DerElement& element) {
  if (element.tag != 0x03 || element.content.empty() || element.content[0] != 0)
    return malformed("expected a whole-byte BIT STRING");
  return element.content.subspan(1);
}

std::optional<std::string> der_text(const DerElement& element) {
  const auto& c = element.content;
  std::string out;
  switch (element.tag) {
    case 0x0C:
    case 0x13:
    case 0x16:
      cos::utf8::for_each_char(std::string_view(reinterpret_cast<const char*>(c.data()), c.size()),
                               [&](char32_t ch) { cos::utf8::append(out, ch); });
      return out;
    case 0x14:
      for (std::uint8_t b : c) cos::utf8::append(out, b);
      return out;
    case 0x1E: {
      const std::size_t n = c.size() / 2;
      for (std::size_t i = 0; i < n; ++i) {
        char32_t u = (char32_t{c[2 * i]} << 8) | c[2 * i + 1];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
          const char32_t lo = (char32_t{c[2 * i + 2]} << 8) | c[2 * i + 3];
          if (lo >= 0xDC00 && lo <= 0xDFFF) {
            cos::utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
            ++i;
            continue;
          }
        }
        // A lone surrogate is no scalar value; append writes U+FFFD for it.
        cos::utf8::append(out, u);
      }
      return out;
    }
    default:
      return std::nullopt;
  }
}

namespace {

bool valid_utf8(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t before = pos;
    if (cos::utf8::next(s, pos) == cos::utf8::replacement) {
      // U+FFFD written out (EF BF BD) is valid; a malformed sequence is one byte.
      if (pos - before != 3) return false;
    }
  }
  return true;
}

}  // namespace

Result<DerTime> der_time(const DerElement& element) {
  const std::string_view text(reinterpret_cast<const char*>(element.content.data()), element.content.size());
  if (!valid_utf8(text)) return malformed("time");
  if (!text.ends_with('Z')) return malformed("times must be in UTC (Z)");
  std::size_t p = 0;
  if (element.tag == 0x17) {
    if (text.size() < 3) return malformed("time");
    p = 2;
  } else if (element.tag == 0x18) {
    if (text.size() < 5) return malformed("time");
    p = 4;
  } else {
    return malformed("expected a time");
  }
  const std::string_view body = text.substr(0, text.size() - 1);
  auto field = [&](std::size_t at, std::size_t width) -> std::optional<std::uint32_t> {
    if (body.size() < at + width) return std::nullopt;
    std::string_view f = body.substr(at, width);
    if (f.front() == '+') f.remove_prefix(1);
    std::uint32_t v = 0;
    auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
    if (f.empty() || ec != std::errc() || end != f.data() + f.size()) return std::nullopt;
    return v;
  };
  DerTime t;
  auto year = field(0, p);
  if (!year) return malformed("time");
  t.year = p == 2 ? (*year < 50 ? 2000 + *year : 1900 + *year) : *year;
  std::uint32_t* fields[] = {&t.month, &t.day, &t.hour, &t.minute};
  for (std::size_t i = 0; i < 4; ++i) {
    auto v = field(p + 2 * i, 2);
    if (!v) return malformed("time");
    *fields[i] = *v;
  }
  if (body.size() >= p + 10) {
    auto s = field(p + 8, 2);
    if (!s) return malformed("time");
    t.second = *s;
  }
  return t;
}

Result<DerTime> der_explicit_time(const DerElement& element) {
  auto h = read_header(element.content, element.ber, 0);
  if (!h) return std::unexpected(h.error());
  if (!h->rest.empty()) return malformed("trailing bytes after DER element");
  return der_time(h->element);
}

}  // namespace quill::sign
