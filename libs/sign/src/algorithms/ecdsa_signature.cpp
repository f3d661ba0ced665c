#include "sign/ecdsa_signature.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "algorithms/openssl_handles.hpp"
#include "sign/der_writer.hpp"
#include "sign/wordings.hpp"

namespace quill::sign {

std::optional<std::vector<std::uint8_t>> to_fixed_width_uint(ByteView value, std::size_t width) {
  std::size_t i = 0;
  while (i < value.size() && value[i] == 0) ++i;
  const std::size_t n = value.size() - i;
  if (n > width) return std::nullopt;
  std::vector<std::uint8_t> out(width - n, 0);
  out.insert(out.end(), value.begin() + static_cast<std::ptrdiff_t>(i), value.end());
  return out;
}

namespace {

// Tries the DER form; nullopt sends the caller to the raw-value rule.
std::optional<std::optional<std::vector<std::uint8_t>>> read_der_form(ByteView value, std::size_t scalar,
                                                                      std::vector<std::string_view>& notes) {
  auto h = der_read_header(value, false);
  if (!h || h->element.tag != 0x30) return std::nullopt;
  if (!std::all_of(h->rest.begin(), h->rest.end(), [](std::uint8_t b) { return b == 0; })) return std::nullopt;
  auto kids = der_children(h->element);
  if (!kids || kids->size() != 2 || (*kids)[0].tag != 0x02 || (*kids)[1].tag != 0x02) return std::nullopt;
  auto not_canonical = [](ByteView v) {
    return v.empty() || (v[0] & 0x80) || (v.size() > 1 && v[0] == 0 && !(v[1] & 0x80));
  };
  const ByteView r = (*kids)[0].content, s = (*kids)[1].content;
  if (!h->rest.empty() || not_canonical(r) || not_canonical(s)) notes.push_back(pdf::ECDSA_NOT_CANONICAL);
  auto fr = to_fixed_width_uint(r, scalar);
  auto fs = to_fixed_width_uint(s, scalar);
  if (!fr || !fs) return std::optional<std::vector<std::uint8_t>>();
  fr->insert(fr->end(), fs->begin(), fs->end());
  return std::optional(std::move(*fr));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_ecdsa_signature(ByteView value, std::size_t scalar_size,
                                                              std::vector<std::string_view>& notes) {
  if (auto der = read_der_form(value, scalar_size, notes)) return *der;
  if (value.size() != 2 * scalar_size) return std::nullopt;
  notes.push_back(pdf::ECDSA_RAW);
  return std::vector<std::uint8_t>(value.begin(), value.end());
}

Result<std::vector<std::uint8_t>> encode_store_signature(const PublicKeyInfo& key, ByteView raw) {
  if (std::holds_alternative<RsaKey>(key)) return std::vector<std::uint8_t>(raw.begin(), raw.end());
  int nid = 0;
  std::size_t scalar = 0;
  std::string_view curve;
  if (std::holds_alternative<P256Key>(key)) {
    nid = NID_X9_62_prime256v1, scalar = 32, curve = "P-256";
  } else if (std::holds_alternative<P384Key>(key)) {
    nid = NID_secp384r1, scalar = 48, curve = "P-384";
  } else {
    return unsupported(fmt::format("signing with {} keys", key_algorithm_label(key)));
  }
  const auto invalid = [&] {
    return std::unexpected(
        SignError::crypto(fmt::format("the key store returned an invalid {} signature: signature error", curve)));
  };
  if (raw.size() != 2 * scalar) return invalid();
  ossl::Group group(EC_GROUP_new_by_curve_name(nid));
  if (!group) return invalid();
  const BIGNUM* order = EC_GROUP_get0_order(group.get());
  for (ByteView half : {raw.first(scalar), raw.subspan(scalar)}) {
    auto v = ossl::bn(half);
    if (!v || BN_is_zero(v.get()) || BN_cmp(v.get(), order) >= 0) return invalid();
  }
  const auto r = der_integer(raw.first(scalar));
  const auto s = der_integer(raw.subspan(scalar));
  return der_sequence({DerPart(r), DerPart(s)});
}

}  // namespace quill::sign
