// Reads arbitrary bytes as a revocation list, an OCSP response, a time-stamp
// token and a time-stamp server response, and consults what reads. Any
// outcome but a crash, a hang, a sanitizer report or a broken invariant is
// fine.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "sign/certificate_chain.hpp"
#include "sign/crl.hpp"
#include "sign/ocsp_response.hpp"
#include "sign/timestamp.hpp"

using namespace quill;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

const sign::UtcDateTime moment{2026, 6, 1, 12, 0, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const sign::ByteView bytes(data, size);
  if (auto crl = sign::parse_crl(bytes)) {
    // A certificate named by the list, so the check reaches the signature.
    sign::Certificate named;
    named.issuer.der = crl->issuer;
    named.subject.der = crl->issuer;
    (void)sign::check_crl_status(*crl, named, named, moment);
  }
  if (auto ocsp = sign::parse_ocsp_response(bytes)) {
    if (ocsp->responder_certificate) {
      const auto& c = *ocsp->responder_certificate;
      (void)sign::check_ocsp_status(*ocsp, c, c, moment);
      const sign::Certificate candidates[] = {c};
      check(sign::build_certificate_chain(c, candidates, moment).certificates.size() >= 1);
    }
  }
  if (auto token = sign::parse_timestamp_token(bytes)) check(token->token.size() == size);
  (void)sign::timestamp_token_certificates(bytes);
  const sign::TimeStampRequest request;
  (void)sign::parse_timestamp_response(bytes, request);
  return 0;
}
