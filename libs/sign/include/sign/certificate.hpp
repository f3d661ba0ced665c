#pragma once
// The certificate record and its reader. A Certificate owns all its data and
// may be copied and shared freely between threads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sign/der.hpp"
#include "sign/name.hpp"
#include "sign/public_key.hpp"
#include "sign/utc_date_time.hpp"

namespace quill::sign {

struct Certificate {
  PublicKeyInfo public_key;
  std::vector<std::uint8_t> der;                      // exactly as given to the reader
  std::vector<std::uint8_t> tbs_der;                  // what the issuer's signature covers
  std::vector<std::uint8_t> signature_algorithm_der;  // the outer AlgorithmIdentifier
  std::vector<std::uint8_t> signature;                // BIT STRING content without its first octet
  std::vector<std::uint8_t> serial;                   // INTEGER content as encoded (leading zero kept)
  X509Name issuer;
  X509Name subject;
  std::vector<std::string> ocsp_urls;
  std::vector<std::string> crl_urls;
  std::vector<std::string> unrecognised_critical_extensions;
  std::optional<std::vector<std::uint8_t>> subject_key_id;
  std::optional<std::vector<std::uint8_t>> authority_key_id;
  std::optional<std::vector<std::string>> extended_key_usage;  // present-but-empty differs from absent
  std::optional<std::uint32_t> path_length;
  UtcDateTime not_before;
  UtcDateTime not_after;
  std::uint64_t version = 0;  // 0 = v1, 2 = v3
  std::optional<std::uint16_t> key_usage;  // bit n = KeyUsage named bit n
  bool is_ca = false;
  bool has_basic_constraints = false;

  // Upper-case hex, leading zero octet included when encoded.
  std::string serial_hex() const;
  // Inclusive at both ends.
  bool is_valid_at(const UtcDateTime& time) const;
  // Whether the issuer's key verifies this certificate's signature; every
  // error answers false. No name, validity or key-usage test.
  bool is_signed_by(const Certificate& issuer) const;
  // Extended key usage lists time stamping, key usage (when present) allows
  // signatures, and no critical extension is unrecognised.
  bool is_timestamping_certificate() const;

  // The signature library's names for the same tests.
  bool valid_at(const UtcDateTime& time) const { return is_valid_at(time); }
  bool is_time_stamping() const { return is_timestamping_certificate(); }
};

Result<Certificate> parse_certificate(ByteView der);

// A serial as revocation lists, OCSP and time stamps compare it: one leading
// zero octet dropped when more octets follow.
inline ByteView serial_without_leading_zero(ByteView serial) {
  return serial.size() > 1 && serial[0] == 0 ? serial.subspan(1) : serial;
}

// Decodes one extension value into the certificate's fields; never fails,
// keeps what it could read.
void apply_certificate_extension(Certificate& certificate, std::string_view oid, ByteView value);

// KeyUsage named bits.
namespace key_usage_bit {
inline constexpr unsigned digital_signature = 0;
inline constexpr unsigned non_repudiation = 1;
inline constexpr unsigned key_cert_sign = 5;
inline constexpr unsigned crl_sign = 6;
}  // namespace key_usage_bit

}  // namespace quill::sign
