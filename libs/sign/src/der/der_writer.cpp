#include "sign/der_writer.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace quill::sign {

namespace {

[[noreturn]] void stop(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

DerBytes encode_arcs(std::span<const std::uint64_t> arcs) {
  DerBytes body;
  write_base128(body, arcs[0] * 40 + arcs[1]);
  for (std::size_t i = 2; i < arcs.size(); ++i) write_base128(body, arcs[i]);
  return der_tlv(0x06, body);
}

// A decimal arc of an outside identifier; "+" accepted, like a standard
// unsigned parse, and nothing else.
std::optional<std::uint64_t> parse_arc(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

DerBytes concat(std::span<const DerPart> parts) {
  std::size_t n = 0;
  for (const auto& p : parts) n += p.size();
  DerBytes body;
  body.reserve(n);
  for (const auto& p : parts) body.insert(body.end(), p.begin(), p.end());
  return body;
}

}  // namespace

DerBytes der_tlv(std::uint8_t tag, DerPart content) {
  DerBytes out;
  out.reserve(content.size() + 10);
  out.push_back(tag);
  const std::uint64_t n = content.size();
  if (n < 0x80) {
    out.push_back(static_cast<std::uint8_t>(n));
  } else {
    int octets = 0;
    for (std::uint64_t v = n; v; v >>= 8) ++octets;
    out.push_back(static_cast<std::uint8_t>(0x80 + octets));
    for (int i = octets - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

std::vector<std::uint64_t> oid_constant_arcs(std::string_view dotted) {
  std::vector<std::uint64_t> arcs;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = dotted.find('.', start);
    const std::string_view piece = dotted.substr(start, dot == std::string_view::npos ? dotted.npos : dot - start);
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size()) stop("valid OID constant");
    arcs.push_back(v);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return arcs;
}

DerBytes der_oid(std::string_view dotted) {
  const auto arcs = oid_constant_arcs(dotted);
  if (arcs.size() < 2) stop("OID constant needs two arcs");
  return encode_arcs(arcs);
}

Result<DerBytes> der_try_oid(std::string_view dotted) {
  std::vector<std::uint64_t> arcs;
  std::size_t dot = dotted.find('.');
  auto first = parse_arc(dotted.substr(0, dot));
  if (!first) return malformed("invalid OID arc");
  if (dot == std::string_view::npos) return malformed("OID needs two arcs");
  arcs.push_back(*first);
  std::size_t start = dot + 1;
  for (;;) {
    dot = dotted.find('.', start);
    auto arc = parse_arc(dotted.substr(start, dot == std::string_view::npos ? dotted.npos : dot - start));
    if (!arc) return malformed("invalid OID arc");
    arcs.push_back(*arc);
    if (arcs.size() == 2) {
      std::uint64_t sum = 0;
      if (arcs[0] > 2 || (arcs[0] < 2 && arcs[1] > 39) || __builtin_mul_overflow(arcs[0], 40, &sum) ||
          __builtin_add_overflow(sum, arcs[1], &sum))
        return malformed("invalid OID prefix");
    }
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return encode_arcs(arcs);
}

DerBytes der_sequence(std::span<const DerPart> parts) { return der_tlv(0x30, concat(parts)); }
DerBytes der_sequence(std::initializer_list<DerPart> parts) {
  return der_sequence(std::span<const DerPart>(parts.begin(), parts.size()));
}

DerBytes der_set_of(std::span<const DerPart> parts) {
  std::vector<DerPart> sorted(parts.begin(), parts.end());
  // Unsigned bytewise order, a prefix first: lexicographical_compare on
  // unsigned octets gives exactly that.
  std::stable_sort(sorted.begin(), sorted.end(), [](DerPart a, DerPart b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
  });
  return der_tlv(0x31, concat(sorted));
}
DerBytes der_set_of(std::initializer_list<DerPart> parts) {
  return der_set_of(std::span<const DerPart>(parts.begin(), parts.size()));
}

DerBytes der_null() { return {0x05, 0x00}; }

DerBytes der_integer(DerPart magnitude) {
  std::size_t i = 0;
  while (i < magnitude.size() && magnitude[i] == 0) ++i;
  DerBytes body;
  if (i == magnitude.size()) {
    body.push_back(0);
  } else {
    if (magnitude[i] & 0x80) body.push_back(0);
    body.insert(body.end(), magnitude.begin() + static_cast<std::ptrdiff_t>(i), magnitude.end());
  }
  return der_tlv(0x02, body);
}

DerBytes der_bit_string(DerPart bytes) {
  DerBytes body;
  body.reserve(bytes.size() + 1);
  body.push_back(0);
  body.insert(body.end(), bytes.begin(), bytes.end());
  return der_tlv(0x03, body);
}

DerBytes der_algorithm_identifier(std::string_view oid, std::optional<DerPart> parameters) {
  const DerBytes id = der_oid(oid);
  if (parameters) return der_sequence({DerPart(id), *parameters});
  return der_sequence({DerPart(id)});
}

DerBytes der_attribute(std::string_view oid, DerPart value) {
  const DerBytes id = der_oid(oid);
  const DerBytes set = der_set_of({value});
  return der_sequence({DerPart(id), DerPart(set)});
}

DerBytes der_extension(std::string_view oid, bool critical, DerPart value) {
  static constexpr std::uint8_t true_boolean[] = {0x01, 0x01, 0xFF};
  const DerBytes id = der_oid(oid);
  const DerBytes octets = der_tlv(0x04, value);
  if (critical) return der_sequence({DerPart(id), DerPart(true_boolean), DerPart(octets)});
  return der_sequence({DerPart(id), DerPart(octets)});
}

void write_base128(DerBytes& out, std::uint64_t value) {
  std::uint8_t groups[10];
  int n = 0;
  do {
    groups[n++] = value & 0x7F;
    value >>= 7;
  } while (value);
  for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(groups[i] | (i ? 0x80 : 0)));
}

}  // namespace quill::sign
