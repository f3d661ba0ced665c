#include "sign/signature_algorithm.hpp"

#include <fmt/format.h>

#include "sign/oids.hpp"

namespace quill::sign {

namespace {

struct Row {
  std::string_view oid;
  SignatureScheme scheme;
  std::optional<DigestAlgorithm> digest;
};

using D = DigestAlgorithm;

const Row rows[] = {
    {"1.2.840.113549.1.1.5", RsaPkcs1Scheme{}, D::Sha1},
    {"1.2.840.113549.1.1.14", RsaPkcs1Scheme{}, D::Sha224},
    {"1.2.840.113549.1.1.11", RsaPkcs1Scheme{}, D::Sha256},
    {"1.2.840.113549.1.1.12", RsaPkcs1Scheme{}, D::Sha384},
    {"1.2.840.113549.1.1.13", RsaPkcs1Scheme{}, D::Sha512},
    {"1.2.840.113549.1.1.15", RsaPkcs1Scheme{}, D::Sha512_224},
    {"1.2.840.113549.1.1.16", RsaPkcs1Scheme{}, D::Sha512_256},
    {"2.16.840.1.101.3.4.3.13", RsaPkcs1Scheme{}, D::Sha3_224},
    {"2.16.840.1.101.3.4.3.14", RsaPkcs1Scheme{}, D::Sha3_256},
    {"2.16.840.1.101.3.4.3.15", RsaPkcs1Scheme{}, D::Sha3_384},
    {"2.16.840.1.101.3.4.3.16", RsaPkcs1Scheme{}, D::Sha3_512},
    {"1.3.36.3.3.1.2", RsaPkcs1Scheme{}, D::Ripemd160},
    {"1.2.840.10045.4.1", EcdsaScheme{}, D::Sha1},
    {"1.2.840.10045.4.3.1", EcdsaScheme{}, D::Sha224},
    {"1.2.840.10045.4.3.2", EcdsaScheme{}, D::Sha256},
    {"1.2.840.10045.4.3.3", EcdsaScheme{}, D::Sha384},
    {"1.2.840.10045.4.3.4", EcdsaScheme{}, D::Sha512},
    {"2.16.840.1.101.3.4.3.9", EcdsaScheme{}, D::Sha3_224},
    {"2.16.840.1.101.3.4.3.10", EcdsaScheme{}, D::Sha3_256},
    {"2.16.840.1.101.3.4.3.11", EcdsaScheme{}, D::Sha3_384},
    {"2.16.840.1.101.3.4.3.12", EcdsaScheme{}, D::Sha3_512},
    // BSI TR-03111 plain-format ECDSA: raw r and s values.
    {"0.4.0.127.0.7.1.1.4.1.1", EcdsaScheme{}, D::Sha1},
    {"0.4.0.127.0.7.1.1.4.1.2", EcdsaScheme{}, D::Sha224},
    {"0.4.0.127.0.7.1.1.4.1.3", EcdsaScheme{}, D::Sha256},
    {"0.4.0.127.0.7.1.1.4.1.4", EcdsaScheme{}, D::Sha384},
    {"0.4.0.127.0.7.1.1.4.1.5", EcdsaScheme{}, D::Sha512},
    {"0.4.0.127.0.7.1.1.4.1.6", EcdsaScheme{}, D::Ripemd160},
    // Bare key identifiers, which name no digest.
    {oid::rsa_encryption, RsaPkcs1Scheme{}, std::nullopt},
    {oid::ec_public_key, EcdsaScheme{}, std::nullopt},
    {oid::ed25519, Ed25519Scheme{}, std::nullopt},
};

Result<DerElement> single_inside(const DerElement& wrapper) {
  auto h = der_read_header(wrapper.content, wrapper.ber);
  if (!h) return std::unexpected(h.error());
  if (!h->rest.empty()) return malformed("trailing bytes after DER element");
  return h->element;
}

}  // namespace

Result<DigestAlgorithm> read_pss_hash_algorithm(const DerElement& element) {
  auto kids = der_children(element);
  if (!kids) return std::unexpected(kids.error());
  if (kids->empty()) return malformed("PSS hash");
  auto id = der_oid_text(kids->front());
  if (!id) return std::unexpected(id.error());
  auto d = DigestAlgorithm::from_oid(*id);
  if (!d) return unsupported(fmt::format("digest {}", *id));
  return *d;
}

Result<SignatureAlgorithm> parse_pss_parameters(const DerElement* parameters) {
  RsaPssScheme pss;
  DigestAlgorithm hash = DigestAlgorithm::Sha1;
  if (parameters && parameters->tag == 0x30) {
    auto fields = der_children(*parameters);
    if (!fields) return std::unexpected(fields.error());
    for (const auto& f : *fields) {
      if (f.tag != 0xA0 && f.tag != 0xA1 && f.tag != 0xA2) continue;
      auto inner = single_inside(f);
      if (!inner) return std::unexpected(inner.error());
      if (f.tag == 0xA0) {
        auto d = read_pss_hash_algorithm(*inner);
        if (!d) return std::unexpected(d.error());
        hash = *d;
      } else if (f.tag == 0xA1) {
        auto mgf = der_children(*inner);
        if (!mgf) return std::unexpected(mgf.error());
        auto id = mgf->empty() ? Result<std::string>(std::string()) : der_oid_text(mgf->front());
        if (mgf->empty() || !id || *id != oid::mgf1)
          return unsupported("PSS mask generation function other than MGF1");
        if (mgf->size() < 2) return malformed("MGF1 hash");
        auto d = read_pss_hash_algorithm((*mgf)[1]);
        if (!d) return std::unexpected(d.error());
        pss.mgf1_digest = *d;
      } else {
        auto salt = der_small_uint(*inner);
        if (!salt) return std::unexpected(salt.error());
        pss.salt_length = *salt;
      }
    }
  }
  return SignatureAlgorithm{pss, hash};
}

Result<SignatureAlgorithm> parse_signature_algorithm(const DerElement& element) {
  auto kids = der_children(element);
  if (!kids) return std::unexpected(kids.error());
  if (kids->empty()) return malformed("empty algorithm");
  auto id = der_oid_text(kids->front());
  if (!id) return std::unexpected(id.error());
  if (*id == oid::rsassa_pss) return parse_pss_parameters(kids->size() > 1 ? &(*kids)[1] : nullptr);
  for (const auto& r : rows)
    if (r.oid == *id) return SignatureAlgorithm{r.scheme, r.digest};
  return unsupported(fmt::format("signature algorithm {}", *id));
}

}  // namespace quill::sign
