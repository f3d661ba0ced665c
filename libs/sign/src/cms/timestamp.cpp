#include "sign/timestamp.hpp"

#include <algorithm>
#include <string_view>

#include "sign/cms.hpp"
#include "sign/der_writer.hpp"
#include "sign/limits.hpp"
#include "sign/oids.hpp"
#include "sign/signer_certificate.hpp"
#include "sign/signer_check.hpp"

namespace quill::sign {

namespace {

std::unexpected<SignError> rfc3161_error(std::string_view text) { return malformed("RFC 3161: " + std::string(text)); }

std::vector<std::uint8_t> copy(ByteView bytes) { return {bytes.begin(), bytes.end()}; }

struct TstInfo {
  std::string policy;
  DigestAlgorithm imprint_algorithm = DigestAlgorithm::Sha256;
  std::vector<std::uint8_t> imprint;
  std::vector<std::uint8_t> serial;
  UtcDateTime generation_time;
};

Result<TstInfo> read_tst_info(ByteView content) {
  auto top = der_read_single(content, false);
  if (!top) return std::unexpected(top.error());
  if (auto t = der_expect_tag(*top, 0x30, "TSTInfo"); !t) return std::unexpected(t.error());
  auto fields = der_children(*top);
  if (!fields) return std::unexpected(fields.error());
  const auto& f = *fields;
  TstInfo info;
  if (f.size() < 2) return rfc3161_error("TSTInfo has no policy");
  auto policy = der_oid_text(f[1]);
  if (!policy) return std::unexpected(policy.error());
  info.policy = std::move(*policy);

  if (f.size() == 2) return rfc3161_error("TSTInfo has no message imprint");
  auto imprint = der_children(f[2]);
  if (!imprint) return std::unexpected(imprint.error());
  if (imprint->empty()) return rfc3161_error("message imprint has no algorithm");
  auto algorithm = der_children((*imprint)[0]);
  if (!algorithm) return std::unexpected(algorithm.error());
  if (algorithm->empty()) return rfc3161_error("message imprint has no digest algorithm");
  auto oid = der_oid_text((*algorithm)[0]);
  if (!oid) return std::unexpected(oid.error());
  auto digest = DigestAlgorithm::from_oid(*oid);
  if (!digest) return rfc3161_error("unsupported imprint digest algorithm");
  info.imprint_algorithm = *digest;
  if (imprint->size() < 2) return rfc3161_error("message imprint has no digest");
  auto hashed = der_expect_tag((*imprint)[1], 0x04, "message imprint digest");
  if (!hashed) return std::unexpected(hashed.error());
  info.imprint = copy(hashed->content);

  if (f.size() < 4) return rfc3161_error("TSTInfo has no serial number");
  info.serial = copy(serial_without_leading_zero(f[3].content));
  if (f.size() == 4) return rfc3161_error("TSTInfo has no generation time");
  auto time = der_time(f[4]);
  if (!time) return std::unexpected(time.error());
  info.generation_time = *time;
  return info;
}

}  // namespace

Result<TimeStampRequest> build_timestamp_request(DigestAlgorithm algorithm, ByteView imprint) {
  if (imprint.size() != algorithm.size()) return malformed("RFC 3161 imprint length does not match its digest algorithm");
  TimeStampRequest request;
  request.message_imprint = copy(imprint);
  request.certificate_request = true;
  request.digest_algorithm = algorithm;
  return request;
}

Result<std::vector<std::uint8_t>> encode_timestamp_request(const TimeStampRequest& request) {
  static const std::uint8_t version[] = {0x01};
  static const std::uint8_t boolean_true[] = {0xFF};
  std::vector<DerBytes> parts;
  parts.push_back(der_integer(version));
  // The digest identifier carries no parameters, not even NULL.
  const auto algorithm = der_algorithm_identifier(request.digest_algorithm.oid());
  const auto imprint = der_tlv(0x04, request.message_imprint);
  parts.push_back(der_sequence({DerPart(algorithm), DerPart(imprint)}));
  if (request.policy) {
    auto policy = der_try_oid(*request.policy);
    if (!policy) return std::unexpected(policy.error());
    parts.push_back(std::move(*policy));
  }
  if (request.nonce) {
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(*request.nonce >> (56 - 8 * i));
    parts.push_back(der_integer(bytes));
  }
  if (request.certificate_request) parts.push_back(der_tlv(0x01, boolean_true));
  std::vector<DerPart> views(parts.begin(), parts.end());
  return der_sequence(std::span<const DerPart>(views));
}

Result<TimeStampToken> parse_timestamp_response(ByteView response, const TimeStampRequest& request) {
  if (response.empty() || response.size() > limits::timestamp_response_bytes)
    return rfc3161_error("response is empty or exceeds the 4 MiB limit");
  auto top = der_read_single(response, false);
  if (!top) return std::unexpected(top.error());
  if (auto t = der_expect_tag(*top, 0x30, "TimeStampResp"); !t) return std::unexpected(t.error());
  auto parts = der_children(*top);
  if (!parts) return std::unexpected(parts.error());
  if (parts->empty()) return rfc3161_error("missing status");
  auto status_info = der_children((*parts)[0]);
  if (!status_info) return std::unexpected(status_info.error());
  if (status_info->empty()) return rfc3161_error("missing status value");
  auto status = der_small_uint((*status_info)[0]);
  if (!status) return std::unexpected(status.error());
  // 0 granted, 1 granted with modifications.
  if (*status > 1) return rfc3161_error("TSA rejected the request (status " + std::to_string(*status) + ")");
  if (parts->size() < 2) return rfc3161_error("granted response has no time-stamp token");
  auto token = parse_timestamp_token((*parts)[1].whole);
  if (!token) return std::unexpected(token.error());
  if (token->imprint_digest_algorithm != request.digest_algorithm ||
      token->imprint_digest != request.message_imprint)
    return rfc3161_error("message imprint does not match the requested digest");
  return token;
}

Result<TimeStampToken> parse_timestamp_token(ByteView token) {
  if (token.empty() || token.size() > limits::timestamp_token_bytes)
    return rfc3161_error("token is empty or exceeds the 2 MiB limit");
  auto signed_data = read_cms_signed_data(token);
  if (!signed_data) return std::unexpected(signed_data.error());
  if (signed_data->content_type != oid::tst_info) return rfc3161_error("token content is not TSTInfo");
  if (!signed_data->econtent) return rfc3161_error("token has no TSTInfo content");
  const auto& content = *signed_data->econtent;
  auto info = read_tst_info(content);
  if (!info) return std::unexpected(info.error());

  const auto& signer = signed_data->signer;
  const auto content_digest = digest_bytes(signer.digest_algorithm, content);
  if (!signer.message_digest || *signer.message_digest != content_digest)
    return rfc3161_error("token signed message digest does not match TSTInfo");
  const Certificate* tsa = find_signer_certificate(*signed_data);
  if (!tsa) return rfc3161_error("TSA certificate is missing");
  std::vector<std::string_view> notes;  // dropped: the caller words its own findings
  auto valid = verify_signer_info(signer, *tsa, content_digest, notes);
  if (!valid) return std::unexpected(valid.error());
  if (!*valid) return rfc3161_error("TSA signature is invalid");

  TimeStampToken out;
  out.token = copy(token);
  out.imprint_digest = std::move(info->imprint);
  out.policy = std::move(info->policy);
  out.serial = std::move(info->serial);
  out.generation_time = info->generation_time;
  out.imprint_digest_algorithm = info->imprint_algorithm;
  return out;
}

std::vector<Certificate> timestamp_token_certificates(ByteView token) {
  auto signed_data = read_cms_signed_data(token);
  if (!signed_data) return {};
  return std::move(signed_data->certificates);
}

std::optional<Certificate> timestamp_token_signer(ByteView token) {
  auto signed_data = read_cms_signed_data(token);
  if (!signed_data) return std::nullopt;
  return signed_data->signer_certificate();
}

}  // namespace quill::sign
