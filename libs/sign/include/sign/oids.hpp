#pragma once
// Object identifiers the signature library reads and writes, as the dotted
// text the DER reader gives and the DER writer takes.

#include <string_view>

namespace quill::sign::oid {

// Keys and curves.
inline constexpr std::string_view rsa_encryption = "1.2.840.113549.1.1.1";
inline constexpr std::string_view rsassa_pss = "1.2.840.113549.1.1.10";
inline constexpr std::string_view mgf1 = "1.2.840.113549.1.1.8";
inline constexpr std::string_view ec_public_key = "1.2.840.10045.2.1";
inline constexpr std::string_view p256 = "1.2.840.10045.3.1.7";
inline constexpr std::string_view p384 = "1.3.132.0.34";
inline constexpr std::string_view p521 = "1.3.132.0.35";
inline constexpr std::string_view brainpool_p256r1 = "1.3.36.3.3.2.8.1.1.7";
inline constexpr std::string_view brainpool_p384r1 = "1.3.36.3.3.2.8.1.1.11";
inline constexpr std::string_view brainpool_p512r1 = "1.3.36.3.3.2.8.1.1.13";
inline constexpr std::string_view ed25519 = "1.3.101.112";

// Certificate extensions.
inline constexpr std::string_view basic_constraints = "2.5.29.19";
inline constexpr std::string_view key_usage = "2.5.29.15";
inline constexpr std::string_view subject_key_identifier = "2.5.29.14";
inline constexpr std::string_view authority_key_identifier = "2.5.29.35";
inline constexpr std::string_view extended_key_usage = "2.5.29.37";
inline constexpr std::string_view crl_distribution_points = "2.5.29.31";
inline constexpr std::string_view subject_alt_name = "2.5.29.17";
inline constexpr std::string_view issuer_alt_name = "2.5.29.18";
inline constexpr std::string_view certificate_policies = "2.5.29.32";
inline constexpr std::string_view authority_info_access = "1.3.6.1.5.5.7.1.1";
inline constexpr std::string_view qc_statements = "1.3.6.1.5.5.7.1.3";
inline constexpr std::string_view ocsp_access = "1.3.6.1.5.5.7.48.1";

// CMS.
inline constexpr std::string_view data = "1.2.840.113549.1.7.1";
inline constexpr std::string_view signed_data = "1.2.840.113549.1.7.2";
inline constexpr std::string_view content_type = "1.2.840.113549.1.9.3";
inline constexpr std::string_view message_digest = "1.2.840.113549.1.9.4";
inline constexpr std::string_view signing_time = "1.2.840.113549.1.9.5";
inline constexpr std::string_view signing_certificate = "1.2.840.113549.1.9.16.2.12";
inline constexpr std::string_view signing_certificate_v2 = "1.2.840.113549.1.9.16.2.47";
inline constexpr std::string_view timestamp_token = "1.2.840.113549.1.9.16.2.14";
inline constexpr std::string_view tst_info = "1.2.840.113549.1.9.16.1.4";

}  // namespace quill::sign::oid
