#pragma once
// CMS signed data (RFC 5652) read into plain records: PDF signature
// contents, time-stamp tokens and certificate bundles. The reader is lenient
// BER within the DER reader's bounds; two leniencies leave notes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sign/certificate.hpp"
#include "sign/der.hpp"
#include "sign/digest.hpp"
#include "sign/signature_algorithm.hpp"
#include "sign/utc_date_time.hpp"

namespace quill::sign {

struct IssuerAndSerialNumber {
  std::vector<std::uint8_t> issuer;  // the issuer Name's complete encoding
  std::vector<std::uint8_t> serial;  // INTEGER content as written
  bool operator==(const IssuerAndSerialNumber&) const = default;
};
struct SubjectKeyIdentifier {
  std::vector<std::uint8_t> key_id;
  bool operator==(const SubjectKeyIdentifier&) const = default;
};
using SignerIdentifier = std::variant<IssuerAndSerialNumber, SubjectKeyIdentifier>;

struct SignerInfo {
  SignerIdentifier sid;
  DigestAlgorithm digest_algorithm = DigestAlgorithm::Sha256;
  // The bytes the signature covers: the signed attributes as a DER SET.
  std::optional<std::vector<std::uint8_t>> signed_attributes_der;
  std::optional<std::vector<std::uint8_t>> message_digest;
  std::optional<std::string> content_type;
  std::optional<DerTime> signing_time;
  bool has_signing_certificate = false;
  SignatureAlgorithm signature_algorithm;
  std::vector<std::uint8_t> signature;
  bool has_timestamp_attribute = false;
  std::optional<std::vector<std::uint8_t>> timestamp_token;  // a whole ContentInfo
};

struct SignedData {
  SignerInfo signer;  // the first SignerInfo
  std::string content_type;  // eContentType, dotted
  std::optional<std::vector<std::uint8_t>> econtent;  // absent when detached
  std::vector<Certificate> certificates;
  std::vector<std::string_view> notes;  // sentences of the wording list, each once

  // A copy of the certificate the signer identifier names, if carried.
  std::optional<Certificate> signer_certificate() const;
};

// Anything after the ContentInfo (a signature's zero padding) is ignored.
Result<SignedData> read_signed_data(ByteView bytes);
Result<SignerInfo> parse_signer_info(const DerElement& element);
// A [0] certificates element; certificates that do not read are skipped.
Result<std::vector<Certificate>> read_certificate_set(const DerElement& element);
// A certificates-only SignedData file; nothing may follow it.
Result<std::vector<Certificate>> read_certificate_bundle(ByteView bytes);

// The certificate library's names for the same operations.
inline Result<SignedData> read_cms_signed_data(ByteView bytes) { return read_signed_data(bytes); }

}  // namespace quill::sign
