#include "sign/cms_builder.hpp"

#include "sign/der.hpp"
#include "sign/der_writer.hpp"
#include "sign/new_digital_id.hpp"

namespace quill::sign {

namespace {

constexpr std::string_view SIGNED_DATA = "1.2.840.113549.1.7.2";
constexpr std::string_view DATA = "1.2.840.113549.1.7.1";

template <class T>
std::unexpected<SignError> fail(const Result<T>& r) {
  return std::unexpected(r.error());
}

std::vector<DerPart> views(const std::vector<DerBytes>& parts) { return {parts.begin(), parts.end()}; }

}  // namespace

Result<std::vector<std::uint8_t>> build_signed_data(const PrivateKey& key, const Certificate& signer,
                                                    std::span<const Certificate> chain, DigestAlgorithm digest,
                                                    ByteView content_digest) {
  const auto cert_hash = digest_bytes(DigestAlgorithm::Sha256, signer.der);
  const auto serial = der_integer(signer.serial);
  const auto issuer_serial = der_sequence({der_sequence({der_tlv(0xA4, signer.issuer.der)}), serial});
  const auto signing_certificate =
      der_sequence({der_sequence({der_sequence({der_tlv(0x04, cert_hash), issuer_serial})})});
  const auto attributes = der_set_of({der_attribute("1.2.840.113549.1.9.3", der_oid(DATA)),
                                      der_attribute("1.2.840.113549.1.9.4", der_tlv(0x04, content_digest)),
                                      der_attribute("1.2.840.113549.1.9.16.2.47", signing_certificate)});
  auto signature = sign_with_private_key(key, digest, attributes);
  if (!signature) return fail(signature);
  auto implicit_attributes = attributes;
  implicit_attributes[0] = 0xA0;

  const auto digest_algorithm = der_algorithm_identifier(
      digest == DigestAlgorithm::Sha384 ? DigestAlgorithm(DigestAlgorithm::Sha384).oid()
                                        : DigestAlgorithm(DigestAlgorithm::Sha256).oid());
  static constexpr std::uint8_t one = 1;
  const auto version = der_integer(ByteView(&one, 1));
  const auto signer_info =
      der_sequence({version, der_sequence({signer.issuer.der, serial}), digest_algorithm, implicit_attributes,
                    signature_algorithm_identifier(key, digest), der_tlv(0x04, *signature)});

  std::vector<std::uint8_t> certificates(signer.der);
  for (const auto& c : chain)
    if (c.der != signer.der) certificates.insert(certificates.end(), c.der.begin(), c.der.end());

  const auto signed_data = der_sequence({version, der_set_of({digest_algorithm}), der_sequence({der_oid(DATA)}),
                                         der_tlv(0xA0, certificates), der_set_of({signer_info})});
  return der_sequence({der_oid(SIGNED_DATA), der_tlv(0xA0, signed_data)});
}

Result<std::vector<std::uint8_t>> add_timestamp_token(ByteView encoded, ByteView token) {
  auto cms_error = [](std::string_view what) { return malformed("CMS: " + std::string(what)); };
  auto header = der_read_header(encoded, false);
  if (!header) return fail(header);
  auto info = der_expect_tag(header->element, 0x30, "ContentInfo");
  if (!info) return fail(info);
  auto info_parts = der_children(*info);
  if (!info_parts) return fail(info_parts);
  if (info_parts->size() != 2) return cms_error("ContentInfo");
  auto type = der_oid_text((*info_parts)[0]);
  if (!type) return fail(type);
  if (*type != SIGNED_DATA) return cms_error("not SignedData");
  auto wrapper = der_expect_tag((*info_parts)[1], 0xA0, "content");
  if (!wrapper) return fail(wrapper);
  auto signed_data = der_read_single(wrapper->content, false);
  if (!signed_data) return fail(signed_data);
  auto sd_parts = der_children(*signed_data);
  if (!sd_parts) return fail(sd_parts);
  std::optional<std::size_t> set_index;
  for (std::size_t i = 0; i < sd_parts->size(); ++i)
    if ((*sd_parts)[i].tag == 0x31) set_index = i;
  if (!set_index) return cms_error("no signerInfos");
  auto signers = der_children((*sd_parts)[*set_index]);
  if (!signers) return fail(signers);
  if (signers->empty()) return cms_error("no signer");
  auto signer_parts = der_children((*signers)[0]);
  if (!signer_parts) return fail(signer_parts);
  if (signer_parts->size() < 6) return cms_error("malformed signerInfo");

  std::vector<DerBytes> signer_children;
  for (const auto& p : *signer_parts) signer_children.emplace_back(p.whole.begin(), p.whole.end());
  signer_children.push_back(der_tlv(0xA1, der_sequence({der_oid("1.2.840.113549.1.9.16.2.14"), der_tlv(0x31, token)})));
  const auto signer_views = views(signer_children);
  const auto signer_info = der_sequence(std::span<const DerPart>(signer_views));
  const auto signer_set = der_tlv(0x31, signer_info);

  std::vector<DerBytes> sd_children;
  for (std::size_t i = 0; i < sd_parts->size(); ++i) {
    if (i == *set_index) sd_children.push_back(signer_set);
    else sd_children.emplace_back((*sd_parts)[i].whole.begin(), (*sd_parts)[i].whole.end());
  }
  const auto sd_views = views(sd_children);
  const auto rebuilt = der_sequence(std::span<const DerPart>(sd_views));
  return der_sequence({der_oid(SIGNED_DATA), der_tlv(0xA0, rebuilt)});
}

}  // namespace quill::sign
