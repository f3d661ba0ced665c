#include "sign/private_key.hpp"

// First: it allows the deprecated curve-key handles it names.
#include "algorithms/openssl_handles.hpp"

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "sign/der_writer.hpp"
#include "sign/pkcs12_encryption.hpp"
#include "sign/pkcs12_key_derivation.hpp"

namespace quill::sign {

SecretBytes& SecretBytes::operator=(const SecretBytes& other) {
  if (this != &other) {
    cleanse(bytes_);
    bytes_ = other.bytes_;
  }
  return *this;
}
SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    cleanse(bytes_);
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}
SecretBytes::~SecretBytes() { cleanse(bytes_); }

namespace {

constexpr std::string_view EC_PUBLIC_KEY = "1.2.840.10045.2.1";
constexpr std::string_view RSA_ENCRYPTION = "1.2.840.113549.1.1.1";
constexpr std::string_view P256_OID = "1.2.840.10045.3.1.7";
constexpr std::string_view P384_OID = "1.3.132.0.34";

template <class T>
std::unexpected<SignError> fail(const Result<T>& r) {
  return std::unexpected(r.error());
}

struct Curve {
  int nid;
  std::size_t size;
  const char* label;
};
constexpr Curve P256_CURVE{NID_X9_62_prime256v1, 32, "P-256 key"};
constexpr Curve P384_CURVE{NID_secp384r1, 48, "P-384 key"};

// A BIGNUM that is cleared when released.
struct ClearBn {
  void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
using SecretBn = std::unique_ptr<BIGNUM, ClearBn>;

SecretBn secret_bn(ByteView bytes) {
  SecretBn b(BN_new());
  if (!b) return b;
  BN_set_flags(b.get(), BN_FLG_CONSTTIME);
  if (!BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), b.get())) b.reset();
  return b;
}

// The uncompressed public point of a valid scalar, or nothing.
std::optional<std::vector<std::uint8_t>> public_point(const Curve& curve, ByteView scalar) {
  ossl::Group group(EC_GROUP_new_by_curve_name(curve.nid));
  auto ctx = ossl::ctx();
  auto d = secret_bn(scalar);
  if (!group || !ctx || !d) return std::nullopt;
  const BIGNUM* order = EC_GROUP_get0_order(group.get());
  if (BN_is_zero(d.get()) || BN_cmp(d.get(), order) >= 0) return std::nullopt;
  ossl::Point point(EC_POINT_new(group.get()));
  if (!point || EC_POINT_mul(group.get(), point.get(), d.get(), nullptr, nullptr, ctx.get()) != 1)
    return std::nullopt;
  std::vector<std::uint8_t> out(1 + 2 * curve.size);
  if (EC_POINT_point2oct(group.get(), point.get(), POINT_CONVERSION_UNCOMPRESSED, out.data(), out.size(),
                         ctx.get()) != out.size())
    return std::nullopt;
  return out;
}

Result<PrivateKey> read_ec(const std::vector<DerElement>& algorithm, ByteView content, ByteView pkcs8) {
  auto ec = der_read_single(content, false);
  if (!ec) return fail(ec);
  auto parts = der_children(*ec);
  if (!parts) return fail(parts);
  if (parts->size() < 2) return malformed("ECPrivateKey");
  auto scalar_element = der_expect_tag((*parts)[1], 0x04, "EC private key");
  if (!scalar_element) return fail(scalar_element);
  std::string curve_oid;
  if (algorithm.size() >= 2) {
    auto oid = der_oid_text(algorithm[1]);
    if (!oid) return fail(oid);
    curve_oid = *oid;
  } else {
    std::optional<std::string> found;
    for (const auto& part : *parts) {
      if (part.tag != 0xA0) continue;
      if (auto inner = der_read_single(part.content, false))
        if (auto oid = der_oid_text(*inner)) found = *oid;
      break;
    }
    if (!found) return malformed("EC curve");
    curve_oid = *found;
  }
  const Curve* curve = curve_oid == P256_OID ? &P256_CURVE : curve_oid == P384_OID ? &P384_CURVE : nullptr;
  if (!curve) return unsupported("elliptic curve " + curve_oid);
  ByteView raw = scalar_element->content;
  if (raw.size() > curve->size || raw.size() < 24) return malformed(curve->label);
  std::vector<std::uint8_t> padded(curve->size - raw.size(), 0);
  padded.insert(padded.end(), raw.begin(), raw.end());
  SecretBytes scalar(std::move(padded));
  auto point = public_point(*curve, scalar.view());
  if (!point) return malformed(curve->label);
  PrivateKey key;
  if (curve == &P256_CURVE) {
    key.secret = PrivateKey::P256{std::move(scalar)};
    key.public_key = P256Key{std::move(*point)};
  } else {
    key.secret = PrivateKey::P384{std::move(scalar)};
    key.public_key = P384Key{std::move(*point)};
  }
  key.pkcs8_der = SecretBytes({pkcs8.begin(), pkcs8.end()});
  return key;
}

// Our own checks on an RSA key pair, named as the reasons of the key reader.
std::variant<ossl::Pkey, std::string> checked_rsa(EVP_PKEY* parsed) {
  ossl::Pkey key(parsed);
  if (!key) return std::string("InvalidEncoding");
  if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return std::string("WrongAlgorithm");
  const int bits = EVP_PKEY_get_bits(key.get());
  if (bits < 2048) return std::string("TooSmall");
  if (bits > 8192) return std::string("TooLarge");
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key.get(), nullptr),
                                                                  EVP_PKEY_CTX_free);
  if (!ctx) return std::string("UnexpectedError");
  if (EVP_PKEY_pairwise_check(ctx.get()) != 1) return std::string("Unspecified");
  return key;
}

KeyBytes strip_one_zero(ByteView v) {
  if (v.size() > 1 && v[0] == 0) v = v.subspan(1);
  return {v.begin(), v.end()};
}

Result<PrivateKey> read_rsa(ByteView content, ByteView pkcs8) {
  auto rsa = der_read_single(content, false);
  if (!rsa) return fail(rsa);
  auto parts = der_children(*rsa);
  if (!parts) return fail(parts);
  if (parts->size() < 3) return malformed("RSAPrivateKey");
  RsaKey public_key{strip_one_zero((*parts)[1].content), strip_one_zero((*parts)[2].content)};

  const unsigned char* p = pkcs8.data();
  std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(
      d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(pkcs8.size())), PKCS8_PRIV_KEY_INFO_free);
  auto first = checked_rsa(info ? EVP_PKCS82PKEY(info.get()) : nullptr);
  ossl::Pkey pair;
  if (auto* k = std::get_if<ossl::Pkey>(&first)) {
    pair = std::move(*k);
  } else {
    const unsigned char* q = content.data();
    auto second = checked_rsa(d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &q, static_cast<long>(content.size())));
    if (auto* reason = std::get_if<std::string>(&second)) return malformed("RSA private key: " + *reason);
    pair = std::move(std::get<ossl::Pkey>(second));
  }
  PrivateKey key;
  key.secret = PrivateKey::Rsa{std::shared_ptr<EVP_PKEY>(pair.release(), EVP_PKEY_free)};
  key.public_key = std::move(public_key);
  key.pkcs8_der = SecretBytes({pkcs8.begin(), pkcs8.end()});
  return key;
}

const EVP_MD* evp_md(DigestAlgorithm d) {
  switch (d.id()) {
    case DigestAlgorithm::Sha256: return EVP_sha256();
    case DigestAlgorithm::Sha384: return EVP_sha384();
    case DigestAlgorithm::Sha512: return EVP_sha512();
    default: return nullptr;
  }
}

Result<std::vector<std::uint8_t>> rsa_sign(EVP_PKEY* key, DigestAlgorithm digest, ByteView data) {
  ossl::MdCtx ctx(EVP_MD_CTX_new());
  EVP_PKEY_CTX* pctx = nullptr;
  std::size_t len = 0;
  static const std::uint8_t none = 0;
  const std::uint8_t* in = data.empty() ? &none : data.data();
  if (!ctx || EVP_DigestSignInit(ctx.get(), &pctx, evp_md(digest), nullptr, key) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &len, in, data.size()) != 1)
    return std::unexpected(SignError::signing("RSA signing failed"));
  std::vector<std::uint8_t> out(len);
  if (EVP_DigestSign(ctx.get(), out.data(), &len, in, data.size()) != 1)
    return std::unexpected(SignError::signing("RSA signing failed"));
  out.resize(len);
  return out;
}

// bits2int of RFC 6979: the leftmost qlen bits of the octets.
ossl::Bn bits2int(ByteView octets, int qlen) {
  ossl::Bn v = ossl::bn(octets);
  const int blen = static_cast<int>(octets.size()) * 8;
  if (v && blen > qlen) BN_rshift(v.get(), v.get(), blen - qlen);
  return v;
}

Result<std::vector<std::uint8_t>> ecdsa_sign(const Curve& curve, ByteView scalar, DigestAlgorithm digest,
                                             ByteView data) {
  auto failure = [] { return std::unexpected(SignError::signing("ECDSA signing failed")); };
  const EVP_MD* md = evp_md(digest);
  ossl::Group group(EC_GROUP_new_by_curve_name(curve.nid));
  auto ctx = ossl::ctx();
  if (!group || !ctx) return failure();
  const BIGNUM* n = EC_GROUP_get0_order(group.get());
  const int qlen = BN_num_bits(n);
  const std::size_t rlen = curve.size;
  const std::size_t hlen = digest.size();

  auto h1 = digest_bytes(digest, data);
  ossl::Bn e = bits2int(h1, qlen);
  if (!e || BN_nnmod(e.get(), e.get(), n, ctx.get()) != 1) return failure();
  std::vector<std::uint8_t> h1_octets(rlen);
  if (BN_bn2binpad(e.get(), h1_octets.data(), static_cast<int>(rlen)) < 0) return failure();
  auto d = secret_bn(scalar);
  if (!d) return failure();

  // HMAC-DRBG state; cleansed on every path.
  std::vector<std::uint8_t> v(hlen, 0x01), k(hlen, 0x00), t;
  struct Wipe {
    std::vector<std::uint8_t>* parts[3];
    ~Wipe() {
      for (auto* p : parts) cleanse(*p);
    }
  } wipe{{&v, &k, &t}};
  const char* md_name = EVP_MD_get0_name(md);
  auto mac = [&](std::initializer_list<ByteView> pieces) {
    std::vector<std::uint8_t> input;
    for (auto piece : pieces) input.insert(input.end(), piece.begin(), piece.end());
    std::vector<std::uint8_t> out(hlen);
    std::size_t len = 0;
    const bool ok = EVP_Q_mac(nullptr, "HMAC", nullptr, md_name, nullptr, k.data(), k.size(), input.data(),
                              input.size(), out.data(), out.size(), &len) != nullptr;
    cleanse(input);  // holds the secret scalar
    if (!ok || len != hlen) std::abort();
    return out;
  };
  static const std::uint8_t zero = 0x00, one = 0x01;
  k = mac({v, ByteView(&zero, 1), scalar, h1_octets});
  v = mac({v});
  k = mac({v, ByteView(&one, 1), scalar, h1_octets});
  v = mac({v});

  SecretBn kn(BN_new()), kinv(BN_new());
  ossl::Bn r = ossl::bn_new(), s = ossl::bn_new(), x = ossl::bn_new(), n_minus_2 = ossl::bn_new();
  ossl::Point point(EC_POINT_new(group.get()));
  if (!kn || !kinv || !r || !s || !x || !n_minus_2 || !point || !BN_copy(n_minus_2.get(), n) ||
      !BN_sub_word(n_minus_2.get(), 2))
    return failure();
  BN_set_flags(kn.get(), BN_FLG_CONSTTIME);
  BN_set_flags(kinv.get(), BN_FLG_CONSTTIME);
  for (int attempt = 0; attempt < 64; ++attempt) {
    t.clear();
    while (t.size() * 8 < static_cast<std::size_t>(qlen)) {
      v = mac({v});
      t.insert(t.end(), v.begin(), v.end());
    }
    ossl::Bn candidate = bits2int(t, qlen);
    if (!candidate || !BN_copy(kn.get(), candidate.get())) return failure();
    BN_clear(candidate.get());
    bool usable = !BN_is_zero(kn.get()) && BN_cmp(kn.get(), n) < 0;
    if (usable) {
      if (EC_POINT_mul(group.get(), point.get(), kn.get(), nullptr, nullptr, ctx.get()) != 1 ||
          EC_POINT_get_affine_coordinates(group.get(), point.get(), x.get(), nullptr, ctx.get()) != 1 ||
          BN_nnmod(r.get(), x.get(), n, ctx.get()) != 1)
        return failure();
      // s = k^-1 (e + r d) mod n, the inverse by Fermat in constant time.
      if (!BN_is_zero(r.get()) &&
          BN_mod_exp_mont_consttime(kinv.get(), kn.get(), n_minus_2.get(), n, ctx.get(), nullptr) == 1 &&
          BN_mod_mul(s.get(), r.get(), d.get(), n, ctx.get()) == 1 &&
          BN_mod_add(s.get(), s.get(), e.get(), n, ctx.get()) == 1 &&
          BN_mod_mul(s.get(), s.get(), kinv.get(), n, ctx.get()) == 1 && !BN_is_zero(s.get())) {
        std::vector<std::uint8_t> rb(rlen), sb(rlen);
        BN_bn2binpad(r.get(), rb.data(), static_cast<int>(rlen));
        BN_bn2binpad(s.get(), sb.data(), static_cast<int>(rlen));
        BN_clear(s.get());
        return der_sequence({der_integer(rb), der_integer(sb)});
      }
    }
    k = mac({v, ByteView(&zero, 1)});
    v = mac({v});
  }
  return failure();
}

}  // namespace

Result<PrivateKey> read_private_key(ByteView pkcs8) {
  auto outer = der_read_single(pkcs8, false);
  if (!outer) return fail(outer);
  auto parts = der_children(*outer);
  if (!parts) return fail(parts);
  if (parts->size() < 3) return malformed("PrivateKeyInfo");
  auto algorithm = der_children((*parts)[1]);
  if (!algorithm) return fail(algorithm);
  if (algorithm->empty()) return malformed("key algorithm");
  auto oid = der_oid_text((*algorithm)[0]);
  if (!oid) return fail(oid);
  auto key_octets = der_expect_tag((*parts)[2], 0x04, "private key");
  if (!key_octets) return fail(key_octets);
  if (*oid == EC_PUBLIC_KEY) return read_ec(*algorithm, key_octets->content, pkcs8);
  if (*oid == RSA_ENCRYPTION) return read_rsa(key_octets->content, pkcs8);
  return unsupported("private key algorithm " + *oid);
}

Result<PrivateKey> generate_rsa_key(unsigned bits) {
  if (bits != 2048 && bits != 3072 && bits != 4096) return unsupported(fmt::format("{}-bit RSA keys", bits));
  ossl::Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<std::size_t>(bits)));
  if (!key) return std::unexpected(SignError::crypto("RSA key generation failed"));
  std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(EVP_PKEY2PKCS8(key.get()),
                                                                                  PKCS8_PRIV_KEY_INFO_free);
  unsigned char* der = nullptr;
  const int len = info ? i2d_PKCS8_PRIV_KEY_INFO(info.get(), &der) : -1;
  if (len <= 0) return std::unexpected(SignError::crypto("RSA key encoding failed"));
  SecretBytes encoding({der, der + len});
  OPENSSL_clear_free(der, static_cast<std::size_t>(len));
  return read_private_key(encoding.view());
}

Result<PrivateKey> generate_ec_key() {
  for (;;) {
    std::vector<std::uint8_t> raw(32);
    if (auto r = fill_random(raw); !r) return std::unexpected(r.error());
    SecretBytes scalar(std::move(raw));
    auto point = public_point(P256_CURVE, scalar.view());
    if (!point) continue;  // zero or not below the order: draw again
    std::uint8_t one = 1;
    auto ec = der_sequence({der_tlv(0x02, ByteView(&one, 1)), der_tlv(0x04, scalar.view()),
                            der_tlv(0xA1, der_bit_string(*point))});
    std::uint8_t zero = 0;
    auto info = der_sequence({der_tlv(0x02, ByteView(&zero, 1)),
                              der_sequence({der_oid(EC_PUBLIC_KEY), der_oid(P256_OID)}), der_tlv(0x04, ec)});
    SecretBytes ec_secret(std::move(ec));
    SecretBytes info_secret(std::move(info));
    return read_private_key(info_secret.view());
  }
}

Result<PrivateKey> generate_key_for_type(std::string_view key_type) {
  if (key_type == "p256") return generate_ec_key();
  if (key_type == "rsa3072") return generate_rsa_key(3072);
  if (key_type == "rsa4096") return generate_rsa_key(4096);
  return generate_rsa_key(2048);
}

Result<std::vector<std::uint8_t>> sign_with_private_key(const PrivateKey& key, DigestAlgorithm digest, ByteView data) {
  if (!evp_md(digest)) return unsupported(fmt::format("{} for new signatures", digest.name()));
  return std::visit(
      [&](const auto& secret) -> Result<std::vector<std::uint8_t>> {
        using T = std::decay_t<decltype(secret)>;
        if constexpr (std::is_same_v<T, PrivateKey::Rsa>) {
          return rsa_sign(secret.key.get(), digest, data);
        } else if constexpr (std::is_same_v<T, PrivateKey::P256>) {
          return ecdsa_sign(P256_CURVE, secret.scalar.view(), digest, data);
        } else if constexpr (std::is_same_v<T, PrivateKey::P384>) {
          return ecdsa_sign(P384_CURVE, secret.scalar.view(), digest, data);
        } else {
          if (!secret.sign) return std::unexpected(SignError::signing("the store key cannot sign"));
          return secret.sign(digest, data);
        }
      },
      key.secret);
}

}  // namespace quill::sign
