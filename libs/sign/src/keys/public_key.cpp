#include "sign/public_key.hpp"

#include <fmt/format.h>

#include "sign/der_writer.hpp"
#include "sign/oids.hpp"

namespace quill::sign {

namespace {

template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

KeyBytes strip_one_zero(ByteView v) {
  if (v.size() > 1 && v[0] == 0) v = v.subspan(1);
  return {v.begin(), v.end()};
}

struct Curve {
  std::string_view oid;
  std::size_t index;  // the PublicKeyInfo variant
};
constexpr Curve curves[] = {
    {oid::p256, 1},          {oid::p384, 2},          {oid::p521, 3},
    {oid::brainpool_p256r1, 4}, {oid::brainpool_p384r1, 5}, {oid::brainpool_p512r1, 6},
};

template <std::size_t I>
PublicKeyInfo curve_key(std::size_t index, KeyBytes point) {
  if constexpr (I > 6) {
    return {};
  } else {
    if (index == I) return PublicKeyInfo(std::in_place_index<I>, std::variant_alternative_t<I, PublicKeyInfo>{point});
    return curve_key<I + 1>(index, std::move(point));
  }
}

const KeyBytes* curve_point(const PublicKeyInfo& key) {
  return std::visit(Overload{
                        [](const RsaKey&) -> const KeyBytes* { return nullptr; },
                        [](const Ed25519Key&) -> const KeyBytes* { return nullptr; },
                        [](const UnsupportedKey&) -> const KeyBytes* { return nullptr; },
                        [](const auto& k) -> const KeyBytes* { return &k.point; },
                    },
                    key);
}

std::vector<std::uint8_t> rsa_public_key(const RsaKey& k) {
  const auto n = der_integer(k.modulus);
  const auto e = der_integer(k.public_exponent);
  return der_sequence({DerPart(n), DerPart(e)});
}

}  // namespace

Result<PublicKeyInfo> parse_subject_public_key_info(const DerElement& element) {
  auto parts = der_children(element);
  if (!parts) return std::unexpected(parts.error());
  if (parts->size() != 2) return malformed("SubjectPublicKeyInfo");
  auto alg = der_children((*parts)[0]);
  if (!alg) return std::unexpected(alg.error());
  if (alg->empty()) return malformed("key algorithm");
  auto algorithm = der_oid_text((*alg)[0]);
  if (!algorithm) return std::unexpected(algorithm.error());
  auto bits = der_bit_string_bytes((*parts)[1]);
  if (!bits) return std::unexpected(bits.error());
  const KeyBytes key(bits->begin(), bits->end());
  auto unsupported_key = [&](std::string label) -> PublicKeyInfo {
    return UnsupportedKey{std::move(label), KeyBytes(element.whole.begin(), element.whole.end())};
  };

  if (*algorithm == oid::rsa_encryption) {
    auto seq = der_read_single(*bits, false);
    if (!seq) return std::unexpected(seq.error());
    auto ints = der_children(*seq);
    if (!ints) return std::unexpected(ints.error());
    if (ints->size() != 2) return malformed("RSAPublicKey");
    return RsaKey{strip_one_zero((*ints)[0].content), strip_one_zero((*ints)[1].content)};
  }
  if (*algorithm == oid::ec_public_key) {
    if (alg->size() < 2) return unsupported_key("elliptic curve ?");
    auto curve = der_oid_text((*alg)[1]);
    if (!curve) return std::unexpected(curve.error());
    for (const auto& c : curves)
      if (c.oid == *curve) return curve_key<1>(c.index, key);
    return unsupported_key(fmt::format("elliptic curve {}", *curve));
  }
  if (*algorithm == oid::ed25519) return Ed25519Key{key};
  return unsupported_key(fmt::format("public key algorithm {}", *algorithm));
}

std::vector<std::uint8_t> encode_subject_public_key_info(const PublicKeyInfo& key) {
  if (const auto* rsa = std::get_if<RsaKey>(&key)) {
    const auto null = der_null();
    const auto alg = der_algorithm_identifier(oid::rsa_encryption, DerPart(null));
    const auto bits = der_bit_string(rsa_public_key(*rsa));
    return der_sequence({DerPart(alg), DerPart(bits)});
  }
  if (const auto* ed = std::get_if<Ed25519Key>(&key)) {
    const auto alg = der_algorithm_identifier(oid::ed25519);
    const auto bits = der_bit_string(ed->key);
    return der_sequence({DerPart(alg), DerPart(bits)});
  }
  if (const auto* u = std::get_if<UnsupportedKey>(&key)) return u->spki_der;
  const KeyBytes* point = curve_point(key);
  const auto curve_oid = der_oid(curves[key.index() - 1].oid);
  const auto alg = der_algorithm_identifier(oid::ec_public_key, DerPart(curve_oid));
  const auto bits = der_bit_string(*point);
  return der_sequence({DerPart(alg), DerPart(bits)});
}

unsigned rsa_modulus_bits(std::span<const std::uint8_t> modulus) {
  std::size_t i = 0;
  while (i < modulus.size() && modulus[i] == 0) ++i;
  if (i == modulus.size()) return 0;
  unsigned bits = static_cast<unsigned>(8 * (modulus.size() - i));
  for (std::uint8_t b = modulus[i]; !(b & 0x80); b = static_cast<std::uint8_t>(b << 1)) --bits;
  return bits;
}

std::string key_algorithm_label(const PublicKeyInfo& key) {
  return std::visit(Overload{
                        [](const RsaKey& k) { return fmt::format("RSA {}-bit", rsa_modulus_bits(k.modulus)); },
                        [](const P256Key&) { return std::string("ECDSA P-256"); },
                        [](const P384Key&) { return std::string("ECDSA P-384"); },
                        [](const P521Key&) { return std::string("ECDSA P-521"); },
                        [](const BrainpoolP256r1Key&) { return std::string("ECDSA brainpoolP256r1"); },
                        [](const BrainpoolP384r1Key&) { return std::string("ECDSA brainpoolP384r1"); },
                        [](const BrainpoolP512r1Key&) { return std::string("ECDSA brainpoolP512r1"); },
                        [](const Ed25519Key&) { return std::string("Ed25519"); },
                        [](const UnsupportedKey& k) { return fmt::format("unsupported ({})", k.label); },
                    },
                    key);
}

std::vector<std::uint8_t> public_key_bits(const PublicKeyInfo& key) {
  if (const auto* rsa = std::get_if<RsaKey>(&key)) return rsa_public_key(*rsa);
  if (const auto* ed = std::get_if<Ed25519Key>(&key)) return ed->key;
  if (const auto* u = std::get_if<UnsupportedKey>(&key)) {
    auto e = der_read_single(u->spki_der, false);
    if (!e) return {};
    auto kids = der_children(*e);
    if (!kids || kids->size() < 2 || (*kids)[1].tag != 0x03 || (*kids)[1].content.empty() ||
        (*kids)[1].content[0] != 0)
      return {};
    auto c = (*kids)[1].content.subspan(1);
    return {c.begin(), c.end()};
  }
  return *curve_point(key);
}

}  // namespace quill::sign
