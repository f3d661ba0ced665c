#include "sign/signature_value.hpp"

#include <algorithm>
#include <cstring>

#include "algorithms/openssl_handles.hpp"
#include "sign/certificate.hpp"
#include "sign/der_writer.hpp"
#include "sign/ecdsa_signature.hpp"
#include "sign/wordings.hpp"

namespace quill::sign {

namespace {

constexpr unsigned max_rsa_bits = 8192;
constexpr unsigned weak_rsa_bits = 2048;
constexpr std::uint64_t max_rsa_exponent = (std::uint64_t{1} << 33) - 1;

ByteView skip_zeros(ByteView v) {
  std::size_t i = 0;
  while (i < v.size() && v[i] == 0) ++i;
  return v.subspan(i);
}

// -1, 0, 1 for big-endian magnitudes without leading zeros.
int compare_magnitudes(ByteView a, ByteView b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.empty() ? 0 : std::memcmp(a.data(), b.data(), a.size());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The RSA public operation; nullopt for "not valid".
Result<std::optional<std::vector<std::uint8_t>>> rsa_public(const RsaKey& key, ByteView signature, Notes& notes) {
  auto n = ossl::bn(key.modulus);
  auto e = ossl::bn(key.public_exponent);
  if (!n || !e) return std::unexpected(SignError::crypto("out of memory"));
  if (static_cast<unsigned>(BN_num_bits(n.get())) > max_rsa_bits) return malformed("RSA key: modulus too large");
  if (!BN_is_odd(n.get()) || BN_cmp(n.get(), e.get()) <= 0) return malformed("RSA key: invalid modulus");
  if (BN_num_bits(e.get()) < 2) return malformed("RSA key: public exponent too small");
  if (BN_num_bits(e.get()) > 33 || BN_get_word(e.get()) > max_rsa_exponent)
    return malformed("RSA key: public exponent too large");
  if (!BN_is_odd(e.get())) return malformed("RSA key: invalid exponent");

  if (signature.size() != key.modulus.size()) notes.push_back(pdf::RSA_LENGTH_MISMATCH);
  const ByteView s_bytes = skip_zeros(signature);
  if (s_bytes.empty() || compare_magnitudes(s_bytes, skip_zeros(key.modulus)) >= 0)
    return std::optional<std::vector<std::uint8_t>>();
  auto s = ossl::bn(s_bytes);
  auto m = ossl::bn_new();
  auto ctx = ossl::ctx();
  if (!s || !m || !ctx || BN_mod_exp(m.get(), s.get(), e.get(), n.get(), ctx.get()) != 1)
    return std::unexpected(SignError::crypto("RSA public operation failed"));
  std::vector<std::uint8_t> em(key.modulus.size());
  const int m_len = BN_num_bytes(m.get());
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(m_len));
  BN_bn2bin(m.get(), raw.data());
  // Fixed to the stored modulus length: pad in front, or drop excess bytes.
  if (raw.size() <= em.size())
    std::copy(raw.begin(), raw.end(), em.end() - static_cast<std::ptrdiff_t>(raw.size()));
  else
    std::copy(raw.end() - static_cast<std::ptrdiff_t>(em.size()), raw.end(), em.begin());
  return std::optional(std::move(em));
}

bool pkcs1_matches(ByteView em, ByteView t) {
  if (em.size() < t.size() + 11) return false;
  std::vector<std::uint8_t> expected;
  expected.reserve(em.size());
  expected.push_back(0x00);
  expected.push_back(0x01);
  expected.insert(expected.end(), em.size() - t.size() - 3, 0xFF);
  expected.push_back(0x00);
  expected.insert(expected.end(), t.begin(), t.end());
  return std::equal(expected.begin(), expected.end(), em.begin(), em.end());
}

bool pkcs1_check(ByteView em, DigestAlgorithm digest, ByteView digest_bytes, Notes& notes) {
  const auto id = der_oid(digest.oid());
  const auto null = der_null();
  const auto octets = der_tlv(0x04, digest_bytes);
  const auto alg_with_null = der_sequence({DerPart(id), DerPart(null)});
  const auto alg_without = der_sequence({DerPart(id)});
  const auto t1 = der_sequence({DerPart(alg_with_null), DerPart(octets)});
  if (pkcs1_matches(em, t1)) return true;
  const auto t2 = der_sequence({DerPart(alg_without), DerPart(octets)});
  if (pkcs1_matches(em, t2)) {
    notes.push_back(pdf::RSA_NO_NULL);
    return true;
  }
  return false;
}

std::vector<std::uint8_t> mgf1(DigestAlgorithm digest, ByteView seed, std::size_t length) {
  std::vector<std::uint8_t> out;
  out.reserve(length + digest.size());
  for (std::uint32_t counter = 0; out.size() < length; ++counter) {
    const std::uint8_t c[4] = {static_cast<std::uint8_t>(counter >> 24), static_cast<std::uint8_t>(counter >> 16),
                               static_cast<std::uint8_t>(counter >> 8), static_cast<std::uint8_t>(counter)};
    const ByteSlice slices[] = {seed, ByteSlice(c)};
    const auto block = digest_byte_ranges(digest, slices);
    out.insert(out.end(), block.begin(), block.end());
  }
  out.resize(length);
  return out;
}

bool pss_check(ByteView em_full, const std::vector<std::uint8_t>& modulus, const RsaPssScheme& pss,
               DigestAlgorithm digest, ByteView digest_bytes) {
  if (modulus.empty()) return false;
  unsigned lead = 0;
  if (modulus[0] == 0) {
    lead = 8;
  } else {
    for (std::uint8_t b = modulus[0]; !(b & 0x80); b = static_cast<std::uint8_t>(b << 1)) ++lead;
  }
  const std::size_t mod_bits = 8 * modulus.size() - lead;
  if (mod_bits < 2) return false;
  const std::size_t em_bits = mod_bits - 1;
  const std::size_t em_len = (em_bits + 7) / 8;
  if (em_full.size() < em_len) return false;
  const std::size_t extra = em_full.size() - em_len;
  if (!std::all_of(em_full.begin(), em_full.begin() + static_cast<std::ptrdiff_t>(extra),
                   [](std::uint8_t b) { return b == 0; }))
    return false;
  const ByteView em = em_full.subspan(extra);
  const std::size_t h_len = digest_bytes.size();
  if (h_len != digest.size() || em_len <= h_len + 1 || em.back() != 0xBC) return false;
  const std::size_t db_len = em_len - h_len - 1;
  const ByteView masked_db = em.first(db_len);
  const ByteView h = em.subspan(db_len, h_len);
  const unsigned clear_bits = static_cast<unsigned>(8 * em_len - em_bits);
  const std::uint8_t top_mask = static_cast<std::uint8_t>(0xFF >> clear_bits);
  if (masked_db[0] & ~top_mask) return false;
  auto db = mgf1(pss.mgf1_digest, h, db_len);
  for (std::size_t i = 0; i < db_len; ++i) db[i] ^= masked_db[i];
  db[0] &= top_mask;
  std::size_t i = 0;
  while (i < db_len && db[i] == 0) ++i;
  if (i == db_len || db[i] != 0x01) return false;
  const ByteView salt = ByteView(db).subspan(i + 1);
  if (salt.size() != pss.salt_length) return false;
  static constexpr std::uint8_t zeros[8] = {};
  const ByteSlice slices[] = {ByteSlice(zeros), digest_bytes, salt};
  const auto h2 = digest_byte_ranges(digest, slices);
  return std::equal(h2.begin(), h2.end(), h.begin(), h.end());
}

struct CurveInfo {
  int nid;
  std::size_t size;
  const char* key_error;
};

// Decodes a SEC1 point ourselves before OpenSSL sees it: OpenSSL would take
// hybrid points and the lone infinity byte, which are refused here.
Result<ossl::Point> decode_point(const EC_GROUP* group, ByteView bytes, const CurveInfo& c, BN_CTX* ctx) {
  auto refuse = [&] { return std::unexpected(SignError::malformed(c.key_error)); };
  if (bytes.empty()) return refuse();
  const std::uint8_t first = bytes[0];
  ossl::Point point(EC_POINT_new(group));
  if (!point) return refuse();
  if (first == 0x04) {
    if (bytes.size() != 1 + 2 * c.size) return refuse();
    if (EC_POINT_oct2point(group, point.get(), bytes.data(), bytes.size(), ctx) != 1) return refuse();
  } else if (first == 0x02 || first == 0x03 || first == 0x05) {
    if (bytes.size() != 1 + c.size) return refuse();
    auto x = ossl::bn(bytes.subspan(1));
    if (!x || EC_POINT_set_compressed_coordinates(group, point.get(), x.get(), first == 0x03 ? 1 : 0, ctx) != 1)
      return refuse();
    if (first == 0x05) {
      // Compact form: the smaller of the two roots.
      auto p = ossl::bn_new(), y = ossl::bn_new(), other = ossl::bn_new();
      if (!EC_GROUP_get_curve(group, p.get(), nullptr, nullptr, ctx) ||
          !EC_POINT_get_affine_coordinates(group, point.get(), nullptr, y.get(), ctx) ||
          !BN_sub(other.get(), p.get(), y.get()))
        return refuse();
      if (!BN_is_zero(y.get()) && BN_cmp(other.get(), y.get()) < 0 &&
          EC_POINT_set_compressed_coordinates(group, point.get(), x.get(), 1, ctx) != 1)
        return refuse();
    }
  } else {
    return refuse();
  }
  if (EC_POINT_is_at_infinity(group, point.get()) || EC_POINT_is_on_curve(group, point.get(), ctx) != 1)
    return refuse();
  return point;
}

Result<bool> ecdsa_verify(const KeyBytes& key_point, const CurveInfo& c, ByteView digest_bytes, ByteView signature,
                          Notes& notes, bool brainpool512) {
  ossl::Group group(EC_GROUP_new_by_curve_name(c.nid));
  auto ctx = ossl::ctx();
  if (!group || !ctx) return std::unexpected(SignError::crypto("elliptic curve unavailable"));
  std::optional<std::vector<std::uint8_t>> rs;
  if (brainpool512) {
    // This curve reads the value before it looks at the key.
    rs = read_ecdsa_signature(signature, c.size, notes);
    if (!rs) return false;
    if (key_point.size() != 129 || key_point[0] != 0x04) return malformed(c.key_error);
  }
  auto point = decode_point(group.get(), key_point, c, ctx.get());
  if (!point) return std::unexpected(point.error());
  if (!brainpool512) {
    rs = read_ecdsa_signature(signature, c.size, notes);
    if (!rs) return false;
  }
  const BIGNUM* order = EC_GROUP_get0_order(group.get());
  auto r = ossl::bn(ByteView(*rs).first(c.size));
  auto s = ossl::bn(ByteView(*rs).subspan(c.size));
  for (const auto& v : {r.get(), s.get()})
    if (BN_is_zero(v) || BN_cmp(v, order) >= 0) return false;
  ossl::EcKey ec(EC_KEY_new());
  ossl::Sig sig(ECDSA_SIG_new());
  if (!ec || !sig || EC_KEY_set_group(ec.get(), group.get()) != 1 || EC_KEY_set_public_key(ec.get(), point->get()) != 1)
    return std::unexpected(SignError::crypto("elliptic curve key unavailable"));
  if (ECDSA_SIG_set0(sig.get(), r.release(), s.release()) != 1)
    return std::unexpected(SignError::crypto("elliptic curve signature unavailable"));
  // OpenSSL truncates the digest to the order's bit length; for these curves
  // that is the leftmost min(digest, field size) bytes.
  const ByteView e = digest_bytes.first(std::min(digest_bytes.size(), c.size));
  return ECDSA_do_verify(e.data(), static_cast<int>(e.size()), sig.get(), ec.get()) == 1;
}

// --- Ed25519: our own decoding and small-order checks, OpenSSL's equation.

struct EdField {
  ossl::Bn p, d, sqrt_m1, one;
  ossl::BnCtx ctx;
};

const EdField& ed_field() {
  static const EdField f = [] {
    EdField e;
    e.ctx = ossl::ctx();
    BIGNUM* p = nullptr;
    BN_hex2bn(&p, "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed");
    e.p.reset(p);
    BIGNUM* d = nullptr;
    BN_hex2bn(&d, "52036cee2b6ffe738cc740797779e89800700a4d4141d8ab75eb4dca135978a3");
    e.d.reset(d);
    e.one.reset(BN_new());
    BN_one(e.one.get());
    // sqrt(-1) = 2^((p-1)/4)
    e.sqrt_m1.reset(BN_new());
    auto two = ossl::bn_new(), exp = ossl::bn_new();
    BN_set_word(two.get(), 2);
    BN_sub(exp.get(), e.p.get(), e.one.get());
    BN_rshift(exp.get(), exp.get(), 2);
    BN_mod_exp(e.sqrt_m1.get(), two.get(), exp.get(), e.p.get(), e.ctx.get());
    return e;
  }();
  return f;
}

struct EdPoint {
  ossl::Bn x, y;
};

// RFC 8032 5.1.3; nullopt when the bytes are no point (y >= p included).
std::optional<EdPoint> ed_decode(ByteView bytes) {
  if (bytes.size() != 32) return std::nullopt;
  const EdField& f = ed_field();
  auto ctx = ossl::ctx();
  std::uint8_t le[32];
  std::copy(bytes.begin(), bytes.end(), le);
  const bool x_sign = le[31] & 0x80;
  le[31] &= 0x7F;
  EdPoint pt{ossl::bn_new(), ossl::Bn(BN_lebin2bn(le, 32, nullptr))};
  if (BN_cmp(pt.y.get(), f.p.get()) >= 0) return std::nullopt;
  auto y2 = ossl::bn_new(), u = ossl::bn_new(), v = ossl::bn_new(), x2 = ossl::bn_new();
  BN_mod_sqr(y2.get(), pt.y.get(), f.p.get(), ctx.get());
  BN_mod_sub(u.get(), y2.get(), f.one.get(), f.p.get(), ctx.get());
  BN_mod_mul(v.get(), f.d.get(), y2.get(), f.p.get(), ctx.get());
  BN_mod_add(v.get(), v.get(), f.one.get(), f.p.get(), ctx.get());
  if (!BN_mod_inverse(v.get(), v.get(), f.p.get(), ctx.get())) return std::nullopt;
  BN_mod_mul(x2.get(), u.get(), v.get(), f.p.get(), ctx.get());
  if (BN_is_zero(x2.get())) {
    if (x_sign) return std::nullopt;
    BN_zero(pt.x.get());
    return pt;
  }
  // x = x2^((p+3)/8), times sqrt(-1) when its square is -x2.
  auto exp = ossl::bn_new(), check = ossl::bn_new();
  BN_add_word(BN_copy(exp.get(), f.p.get()), 3);
  BN_rshift(exp.get(), exp.get(), 3);
  BN_mod_exp(pt.x.get(), x2.get(), exp.get(), f.p.get(), ctx.get());
  BN_mod_sqr(check.get(), pt.x.get(), f.p.get(), ctx.get());
  if (BN_cmp(check.get(), x2.get()) != 0) {
    BN_mod_mul(pt.x.get(), pt.x.get(), f.sqrt_m1.get(), f.p.get(), ctx.get());
    BN_mod_sqr(check.get(), pt.x.get(), f.p.get(), ctx.get());
    if (BN_cmp(check.get(), x2.get()) != 0) return std::nullopt;
  }
  if (BN_is_odd(pt.x.get()) != x_sign) BN_sub(pt.x.get(), f.p.get(), pt.x.get());
  return pt;
}

// Doubles with the complete twisted Edwards addition law (a = -1).
EdPoint ed_double(const EdPoint& a) {
  const EdField& f = ed_field();
  auto ctx = ossl::ctx();
  auto xy = ossl::bn_new(), xx = ossl::bn_new(), yy = ossl::bn_new(), dxy = ossl::bn_new(), t = ossl::bn_new();
  BN_mod_mul(xy.get(), a.x.get(), a.y.get(), f.p.get(), ctx.get());
  BN_mod_sqr(xx.get(), a.x.get(), f.p.get(), ctx.get());
  BN_mod_sqr(yy.get(), a.y.get(), f.p.get(), ctx.get());
  BN_mod_sqr(dxy.get(), xy.get(), f.p.get(), ctx.get());
  BN_mod_mul(dxy.get(), dxy.get(), f.d.get(), f.p.get(), ctx.get());
  EdPoint out{ossl::bn_new(), ossl::bn_new()};
  // x3 = 2xy / (1 + d x^2 y^2), y3 = (y^2 + x^2) / (1 - d x^2 y^2)
  BN_mod_add(t.get(), f.one.get(), dxy.get(), f.p.get(), ctx.get());
  BN_mod_inverse(t.get(), t.get(), f.p.get(), ctx.get());
  BN_mod_add(out.x.get(), xy.get(), xy.get(), f.p.get(), ctx.get());
  BN_mod_mul(out.x.get(), out.x.get(), t.get(), f.p.get(), ctx.get());
  BN_mod_sub(t.get(), f.one.get(), dxy.get(), f.p.get(), ctx.get());
  BN_mod_inverse(t.get(), t.get(), f.p.get(), ctx.get());
  BN_mod_add(out.y.get(), yy.get(), xx.get(), f.p.get(), ctx.get());
  BN_mod_mul(out.y.get(), out.y.get(), t.get(), f.p.get(), ctx.get());
  return out;
}

// A point of order dividing 8: [8]P is the identity (0, 1).
bool ed_small_order(const EdPoint& p) {
  EdPoint q = ed_double(ed_double(ed_double(p)));
  return BN_is_zero(q.x.get()) && BN_is_one(q.y.get());
}

bool ed_scalar_below_order(ByteView s_le) {
  // L = 2^252 + 27742317777372353535851937790883648493, little-endian.
  static constexpr std::uint8_t order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                             0xa2, 0xde, 0xf9, 0xde, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};
  for (int i = 31; i >= 0; --i) {
    if (s_le[static_cast<std::size_t>(i)] != order[i]) return s_le[static_cast<std::size_t>(i)] < order[i];
  }
  return false;
}

}  // namespace

Result<bool> verify_signature_value(const PublicKeyInfo& key, const SignatureScheme& scheme, DigestAlgorithm digest,
                                    ByteView digest_bytes, ByteView signature, Notes& notes) {
  static constexpr CurveInfo p256{NID_X9_62_prime256v1, 32, "P-256 key"};
  static constexpr CurveInfo p384{NID_secp384r1, 48, "P-384 key"};
  static constexpr CurveInfo p521{NID_secp521r1, 66, "P-521 key"};
  static constexpr CurveInfo bp256{NID_brainpoolP256r1, 32, "brainpoolP256r1 key"};
  static constexpr CurveInfo bp384{NID_brainpoolP384r1, 48, "brainpoolP384r1 key"};
  static constexpr CurveInfo bp512{NID_brainpoolP512r1, 64, "brainpoolP512r1 key or signature"};

  if (const auto* rsa = std::get_if<RsaKey>(&key)) {
    const auto* pss = std::get_if<RsaPssScheme>(&scheme);
    if (!pss && !std::holds_alternative<RsaPkcs1Scheme>(scheme)) return false;
    auto em = rsa_public(*rsa, signature, notes);
    if (!em) return std::unexpected(em.error());
    if (!*em) return false;
    return pss ? pss_check(**em, rsa->modulus, *pss, digest, digest_bytes)
               : pkcs1_check(**em, digest, digest_bytes, notes);
  }
  if (const auto* ed = std::get_if<Ed25519Key>(&key)) {
    (void)ed;
    return unsupported("Ed25519 signs the message, not a digest");
  }
  if (const auto* u = std::get_if<UnsupportedKey>(&key)) return unsupported(u->label);

  if (!std::holds_alternative<EcdsaScheme>(scheme)) return false;
  if (const auto* k = std::get_if<P256Key>(&key)) return ecdsa_verify(k->point, p256, digest_bytes, signature, notes, false);
  if (const auto* k = std::get_if<P384Key>(&key)) return ecdsa_verify(k->point, p384, digest_bytes, signature, notes, false);
  if (const auto* k = std::get_if<P521Key>(&key)) return ecdsa_verify(k->point, p521, digest_bytes, signature, notes, false);
  if (const auto* k = std::get_if<BrainpoolP256r1Key>(&key))
    return ecdsa_verify(k->point, bp256, digest_bytes, signature, notes, false);
  if (const auto* k = std::get_if<BrainpoolP384r1Key>(&key))
    return ecdsa_verify(k->point, bp384, digest_bytes, signature, notes, false);
  const auto& k = std::get<BrainpoolP512r1Key>(key);
  return ecdsa_verify(k.point, bp512, digest_bytes, signature, notes, true);
}

Result<bool> check_signature_value(const PublicKeyInfo& key, const SignatureScheme& scheme, DigestAlgorithm digest,
                                   ByteView digest_bytes, ByteView signature, Notes& notes) {
  auto valid = verify_signature_value(key, scheme, digest, digest_bytes, signature, notes);
  if (valid && *valid)
    if (const auto* rsa = std::get_if<RsaKey>(&key); rsa && rsa_modulus_bits(rsa->modulus) < weak_rsa_bits)
      notes.push_back(pdf::WEAK_RSA_KEY);
  return valid;
}

Result<bool> verify_ed25519_signature(const PublicKeyInfo& key, const SignatureScheme& scheme, ByteView message,
                                      ByteView signature) {
  if (const auto* u = std::get_if<UnsupportedKey>(&key)) return unsupported(u->label);
  const auto* ed = std::get_if<Ed25519Key>(&key);
  if (!ed || !std::holds_alternative<Ed25519Scheme>(scheme)) return false;
  auto a = ed_decode(ed->key);
  if (!a) return malformed("Ed25519 key");
  if (signature.size() != 64) return false;
  if (!ed_scalar_below_order(signature.subspan(32))) return false;
  auto r = ed_decode(signature.first(32));
  if (!r || ed_small_order(*a) || ed_small_order(*r)) return false;
  ossl::Pkey pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, ed->key.data(), ed->key.size()));
  ossl::MdCtx ctx(EVP_MD_CTX_new());
  if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

bool Certificate::is_signed_by(const Certificate& issuer) const {
  auto alg_element = der_read_single(signature_algorithm_der, false);
  if (!alg_element) return false;
  auto alg = parse_signature_algorithm(*alg_element);
  if (!alg) return false;
  if (std::holds_alternative<Ed25519Scheme>(alg->scheme)) {
    auto ok = verify_ed25519_signature(issuer.public_key, alg->scheme, tbs_der, signature);
    return ok && *ok;
  }
  if (!alg->digest) return false;
  const auto digest = digest_bytes(*alg->digest, tbs_der);
  Notes notes;
  auto ok = check_signature_value(issuer.public_key, alg->scheme, *alg->digest, digest, signature, notes);
  return ok && *ok;
}

}  // namespace quill::sign
