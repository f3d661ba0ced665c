#include <gtest/gtest.h>

#include <fmt/format.h>

#include <unistd.h>

#include <ctime>

#include "ca_hierarchy.hpp"
#include "sign/certificate_chain.hpp"
#include "sign/crl.hpp"
#include "sign/der_writer.hpp"
#include "sign/digest.hpp"
#include "sign/ocsp_response.hpp"

namespace quill::sign {
namespace {

using test::hex;

const test::CaHierarchy& pki() {
  static const test::CaHierarchy h;
  return h;
}

std::string error_of(const auto& r) { return r ? std::string("(ok)") : r.error().message(); }

using test::openssl_date;

UtcDateTime in_an_hour() { return UtcDateTime::from_unix_seconds(std::time(nullptr) + 3600); }

class Revocation : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pki().ok()) GTEST_SKIP() << "openssl command line not available";
    int2 = pki().certificate("int2/cert.der");
    leaf = pki().certificate("leaf.der");
    other = pki().certificate("other.der");
  }
  Certificate int2, leaf, other;
};

// ---- revocation lists made by openssl ca ----

TEST_F(Revocation, ListFromOpenSslCa) {
  const auto bytes = pki().file("int2.crl");
  auto crl = parse_crl(bytes);
  ASSERT_TRUE(crl) << error_of(crl);
  ASSERT_EQ(crl->revoked.size(), 1u);
  ASSERT_TRUE(crl->next_update);
  const auto text = pki().output("openssl crl -in int2.crl -inform DER -noout -text");
  ASSERT_TRUE(text);
  const auto date = openssl_date(*text, "Revocation Date");
  ASSERT_TRUE(date) << *text;
  EXPECT_EQ(crl->revoked[0].date, *date);
  EXPECT_EQ(crl->this_update, openssl_date(*text, "Last Update"));
  EXPECT_EQ(crl->next_update, openssl_date(*text, "Next Update"));

  const auto moment = in_an_hour();
  EXPECT_EQ(check_crl_status(*crl, other, int2, moment), RevocationStatus::revoked(*date));
  EXPECT_EQ(check_crl_status(*crl, leaf, int2, moment), RevocationStatus::good());
  // The revocation date is not compared with the moment.
  EXPECT_EQ(check_crl_status(*crl, other, int2, crl->this_update), RevocationStatus::revoked(*date));
  EXPECT_EQ(check_crl_status(*crl, leaf, int2, *crl->next_update), RevocationStatus::good());
  EXPECT_EQ(check_crl_status(*crl, leaf, int2, UtcDateTime::add_seconds(*crl->next_update, 1)),
            RevocationStatus::undetermined());
  EXPECT_EQ(check_crl_status(*crl, leaf, int2, UtcDateTime::add_seconds(crl->this_update, -1)),
            RevocationStatus::undetermined());
  // Another issuer, a changed name byte, a changed signature.
  EXPECT_EQ(check_crl_status(*crl, leaf, pki().certificate("int1/cert.der"), moment), RevocationStatus::undetermined());
  auto renamed = *crl;
  renamed.issuer.back() ^= 1;
  EXPECT_EQ(check_crl_status(renamed, leaf, int2, moment), RevocationStatus::undetermined());
  auto forged = *crl;
  forged.signature[10] ^= 1;
  EXPECT_EQ(check_crl_status(forged, leaf, int2, moment), RevocationStatus::undetermined());

  auto extra = bytes;
  extra.push_back(0);
  EXPECT_EQ(error_of(parse_crl(extra)), "malformed data: trailing bytes after DER element");
}

// ---- revocation lists assembled from parts ----

DerBytes seq(std::vector<DerBytes> parts) {
  std::vector<DerPart> p(parts.begin(), parts.end());
  return der_sequence(std::span<const DerPart>(p));
}
DerBytes time_of(UtcDateTime t) { return encode_der_time(t); }
const DerBytes alg = der_algorithm_identifier("1.2.840.10045.4.3.2");
const DerBytes name = seq({der_tlv(0x31, seq({der_oid("2.5.4.3"), der_tlv(0x0C, hex("41"))}))});
const DerBytes sig = der_bit_string(hex("3006020101020101"));
DerBytes crl_of(DerBytes tbs) { return seq({tbs, alg, sig}); }

TEST(RevocationLists, ShapesAndErrors) {
  const auto t1 = time_of({2024, 1, 1, 0, 0, 0});
  const auto t2 = time_of({2024, 2, 1, 0, 0, 0});
  const auto entry = [&](std::string_view serial) { return seq({der_tlv(0x02, hex(serial)), t1}); };
  const auto extensions = der_tlv(0xA0, seq({}));

  auto v1 = parse_crl(crl_of(seq({alg, name, t1, seq({entry("008F"), entry("00")})})));
  ASSERT_TRUE(v1) << error_of(v1);
  EXPECT_FALSE(v1->next_update);
  ASSERT_EQ(v1->revoked.size(), 2u);
  EXPECT_EQ(v1->revoked[0].serial, hex("8F"));
  EXPECT_EQ(v1->revoked[1].serial, hex("00"));
  EXPECT_EQ(v1->issuer, name);

  auto v2 = parse_crl(crl_of(seq({der_integer(hex("01")), alg, name, t1, t2, extensions})));
  ASSERT_TRUE(v2) << error_of(v2);
  EXPECT_EQ(v2->next_update, (UtcDateTime{2024, 2, 1, 0, 0, 0}));
  EXPECT_TRUE(v2->revoked.empty());

  struct Case {
    DerBytes input;
    const char* error;
  } cases[] = {
      {{}, "malformed data: revocation: CRL is empty or exceeds the 2 MiB limit"},
      {DerBytes(2097153, 0x30), "malformed data: revocation: CRL is empty or exceeds the 2 MiB limit"},
      {seq({seq({alg, name, t1}), alg, sig, sig}), "malformed data: revocation: CertificateList"},
      {der_tlv(0x31, seq({})), "malformed data: CertificateList: expected tag 0x30, found 0x31"},
      {crl_of(seq({der_integer(hex("01"))})), "malformed data: revocation: tbsCertList"},
      {crl_of(seq({})), "malformed data: revocation: tbsCertList"},
      {crl_of(seq({alg, name})), "malformed data: revocation: tbsCertList"},
      {crl_of(seq({alg, name, t1, seq({seq({der_integer(hex("05"))})})})), "malformed data: revocation: revoked entry"},
      {crl_of(seq({alg, name, t1, seq({seq({})})})), "malformed data: revocation: revoked entry"},
      {crl_of(seq({alg, name, der_tlv(0x18, as_bytes("20240101000000+0100"))})),
       "malformed data: times must be in UTC (Z)"},
      {seq({seq({alg, name, t1}), alg, der_tlv(0x03, hex("0100"))}), "malformed data: expected a whole-byte BIT STRING"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(parse_crl(c.input)), c.error);
}

TEST(RevocationLists, ExactlyTheSizeLimitIsRead) {
  const auto t1 = time_of({2024, 1, 1, 0, 0, 0});
  std::size_t padding = 2097152 - 200;
  DerBytes bytes;
  for (int round = 0; round < 4; ++round) {
    bytes = crl_of(seq({alg, name, t1, der_tlv(0xA0, der_tlv(0x04, DerBytes(padding, 0)))}));
    padding += 2097152 - bytes.size();
  }
  ASSERT_EQ(bytes.size(), 2097152u);
  EXPECT_TRUE(parse_crl(bytes)) << error_of(parse_crl(bytes));
}

// ---- OCSP responses from openssl ocsp ----

struct Responder {
  const char* what;
  const char* signer;  // certificate and key of the responder
  const char* key;
  const char* options;
};

TEST_F(Revocation, OcspResponsesFromOpenSsl) {
  const auto moment = in_an_hour();
  const auto crl_text = pki().output("openssl crl -in int2.crl -inform DER -noout -text");
  ASSERT_TRUE(crl_text);
  const Responder responders[] = {
      {"issuer by name", "int2/cert.pem", "int2/key.pem", ""},
      {"issuer by key", "int2/cert.pem", "int2/key.pem", "-resp_key_id"},
      {"issuer by key, no certificates", "int2/cert.pem", "int2/key.pem", "-resp_key_id -resp_no_certs"},
      {"delegated", "ocsp.pem", "ocsp.key", ""},
      {"delegated by key", "ocsp.pem", "ocsp.key", "-resp_key_id"},
      {"delegated without purpose", "ocspnoeku.pem", "ocspnoeku.key", ""},
      {"delegated and expired", "ocspexpired.pem", "ocspexpired.key", ""},
  };
  for (const auto& r : responders) {
    SCOPED_TRACE(r.what);
    const bool trusted = std::string_view(r.what).find("without") == std::string_view::npos &&
                         std::string_view(r.what).find("expired") == std::string_view::npos;
    for (const char* subject : {"leaf", "other"}) {
      SCOPED_TRACE(subject);
      const std::string script = fmt::format(
          "openssl ocsp -issuer int2/cert.pem -cert {0}.pem -no_nonce -reqout req.der\n"
          "openssl ocsp -index int2/index.txt -CA int2/cert.pem -rsigner {1} -rkey {2} -ndays 7 {3} "
          "-reqin req.der -respout resp.der\n",
          subject, r.signer, r.key, r.options);
      ASSERT_TRUE(pki().step(script));
      auto response = parse_ocsp_response(pki().file("resp.der"));
      ASSERT_TRUE(response) << error_of(response);
      ASSERT_EQ(response->responses.size(), 1u);
      const auto& single = response->responses[0];
      ASSERT_TRUE(single.next_update);
      const bool by_key = std::string_view(r.options).starts_with("-resp_key_id");
      EXPECT_EQ(std::holds_alternative<ResponderByKey>(response->responder), by_key);
      EXPECT_EQ(response->responder_certificate.has_value(),
                std::string_view(r.options).find("no_certs") == std::string_view::npos);
      const auto& certificate = std::string_view(subject) == "leaf" ? leaf : other;
      const auto status = check_ocsp_status(*response, certificate, int2, moment);
      if (!trusted) {
        EXPECT_EQ(status, RevocationStatus::undetermined());
        continue;
      }
      if (certificate.der == leaf.der) {
        EXPECT_EQ(status, RevocationStatus::good());
      } else {
        const auto text = pki().output("openssl ocsp -respin resp.der -resp_text -noverify");
        ASSERT_TRUE(text);
        const auto date = openssl_date(*text, "Revocation Time");
        ASSERT_TRUE(date) << *text;
        EXPECT_EQ(status, RevocationStatus::revoked(*date));
        EXPECT_EQ(date, openssl_date(*crl_text, "Revocation Date"));
      }
      EXPECT_EQ(check_ocsp_status(*response, certificate, int2, *single.next_update), status);
      EXPECT_EQ(check_ocsp_status(*response, certificate, int2, UtcDateTime::add_seconds(*single.next_update, 1)),
                RevocationStatus::undetermined());
      EXPECT_EQ(check_ocsp_status(*response, certificate, int2, UtcDateTime::add_seconds(single.this_update, -1)),
                RevocationStatus::undetermined());
      // The issuer name hash covers the judged certificate's issuer bytes.
      auto renamed = certificate;
      renamed.issuer.der.back() ^= 1;
      EXPECT_EQ(check_ocsp_status(*response, renamed, int2, moment), RevocationStatus::undetermined());
      auto forged = *response;
      forged.signature[8] ^= 1;
      EXPECT_EQ(check_ocsp_status(forged, certificate, int2, moment), RevocationStatus::undetermined());
      // A serial with a leading zero matches the stored one.
      auto padded = certificate;
      padded.serial.insert(padded.serial.begin(), 0);
      EXPECT_EQ(check_ocsp_status(*response, padded, int2, moment), status);
      // Another issuer never decides.
      EXPECT_EQ(check_ocsp_status(*response, certificate, pki().certificate("int1/cert.der"), moment),
                RevocationStatus::undetermined());
    }
  }
}

TEST_F(Revocation, OcspResponseFromALoopbackResponder) {
  // The responder answers one request and is stopped by its process id in
  // any case; the client retries until the responder listens.
  const int port = 20000 + static_cast<int>(getpid() % 20000);
  const bool fetched = pki().step(fmt::format(R"(
openssl ocsp -index int2/index.txt -CA int2/cert.pem -rsigner ocsp.pem -rkey ocsp.key -ndays 7 \
  -port {0} -nrequest 1 >responder.log 2>&1 &
pid=$!
ok=
for i in $(seq 1 100); do
  if openssl ocsp -issuer int2/cert.pem -cert other.pem -no_nonce -url http://127.0.0.1:{0} -respout net.der \
      -noverify >/dev/null 2>&1; then ok=1; break; fi
  sleep 0.1
done
kill $pid 2>/dev/null || true
wait $pid 2>/dev/null || true
test -n "$ok"
)",
                                               port));
  if (!fetched) GTEST_SKIP() << "no loopback OCSP responder";
  auto response = parse_ocsp_response(pki().file("net.der"));
  ASSERT_TRUE(response) << error_of(response);
  const auto text = pki().output("openssl ocsp -respin net.der -resp_text -noverify");
  ASSERT_TRUE(text);
  const auto date = openssl_date(*text, "Revocation Time");
  ASSERT_TRUE(date);
  EXPECT_EQ(check_ocsp_status(*response, other, int2, in_an_hour()), RevocationStatus::revoked(*date));
}

TEST_F(Revocation, Ed25519SignedListsAndResponsesDecideNothing) {
  const auto ca = pki().certificate("edca/cert.der");
  const auto edleaf = pki().certificate("edleaf.der");
  // The certificates themselves check out under the Ed25519 key.
  const std::vector<Certificate> candidates = {ca};
  EXPECT_EQ(build_certificate_chain(edleaf, candidates).certificates.size(), 2u);
  auto crl = parse_crl(pki().file("edca.crl"));
  ASSERT_TRUE(crl) << error_of(crl);
  EXPECT_EQ(check_crl_status(*crl, edleaf, ca, in_an_hour()), RevocationStatus::undetermined());
  auto ocsp = parse_ocsp_response(pki().file("edca.ocsp"));
  ASSERT_TRUE(ocsp) << error_of(ocsp);
  EXPECT_EQ(check_ocsp_status(*ocsp, edleaf, ca, in_an_hour()), RevocationStatus::undetermined());
}

// ---- OCSP responses assembled from parts ----

DerBytes ocsp_of(DerBytes basic) {
  return seq({der_tlv(0x0A, hex("00")),
              der_tlv(0xA0, seq({der_oid("1.3.6.1.5.5.7.48.1.1"), der_tlv(0x04, basic)}))});
}
DerBytes single_of(std::vector<DerBytes> after_cert_id, std::string_view hash_oid = "1.3.14.3.2.26",
                   std::string_view serial = "00FF") {
  std::vector<DerBytes> parts = {seq({der_algorithm_identifier(hash_oid), der_tlv(0x04, DerBytes(20, 1)),
                                      der_tlv(0x04, DerBytes(20, 2)), der_tlv(0x02, hex(serial))})};
  parts.insert(parts.end(), after_cert_id.begin(), after_cert_id.end());
  return seq(parts);
}
DerBytes basic_of(DerBytes responder, std::vector<DerBytes> singles, std::vector<DerBytes> extra = {}) {
  const auto t = time_of({2024, 1, 1, 0, 0, 0});
  std::vector<DerBytes> parts = {seq({responder, t, seq(singles)}), alg, sig};
  parts.insert(parts.end(), extra.begin(), extra.end());
  return seq(parts);
}

// Responses of our own making signed by Intermediate Two's key through
// `openssl dgst`, for the choice among single responses.
TEST_F(Revocation, FirstMatchingSingleResponseDecides) {
  const auto by_name = der_tlv(0xA1, int2.subject.der);
  const auto key_hash = digest_bytes(DigestAlgorithm::Sha256, public_key_bits(int2.public_key));
  const auto name_hash = digest_bytes(DigestAlgorithm::Sha256, leaf.issuer.der);
  const auto single = [&](ByteView serial, DerBytes status, UtcDateTime from, UtcDateTime to) {
    return seq({seq({der_algorithm_identifier("2.16.840.1.101.3.4.2.1"), der_tlv(0x04, name_hash),
                     der_tlv(0x04, key_hash), der_tlv(0x02, serial)}),
                status, time_of(from), der_tlv(0xA0, time_of(to))});
  };
  const auto signed_response = [&](std::vector<DerBytes> singles) {
    const auto tbs = seq({by_name, time_of({2030, 1, 1, 0, 0, 0}), seq(singles)});
    test::write_file(pki().path() / "tbs.der", tbs);
    EXPECT_TRUE(pki().step("openssl dgst -sha256 -sign int2/key.pem -out tbs.sig tbs.der"));
    const auto signature = der_bit_string(pki().file("tbs.sig"));
    auto parsed = parse_ocsp_response(ocsp_of(seq({tbs, der_algorithm_identifier("1.2.840.10045.4.3.2"), signature})));
    EXPECT_TRUE(parsed) << error_of(parsed);
    return parsed ? *parsed : OcspResponse{};
  };
  const UtcDateTime moment{2030, 1, 15, 0, 0, 0};
  const auto good = der_tlv(0x80, {});
  const auto stale = single(leaf.serial, good, {2020, 1, 1, 0, 0, 0}, {2020, 1, 8, 0, 0, 0});
  const auto fresh = single(leaf.serial, good, {2030, 1, 1, 0, 0, 0}, {2030, 2, 1, 0, 0, 0});
  const auto about_other = single(other.serial, good, {2030, 1, 1, 0, 0, 0}, {2030, 2, 1, 0, 0, 0});
  EXPECT_EQ(check_ocsp_status(signed_response({about_other, stale, fresh}), leaf, int2, moment),
            RevocationStatus::undetermined());
  EXPECT_EQ(check_ocsp_status(signed_response({about_other, fresh, stale}), leaf, int2, moment),
            RevocationStatus::good());

  // Revoked after the moment still says revoked; a serial 00 FF matches FF.
  const UtcDateTime later{2031, 5, 5, 5, 5, 5};
  const auto revoked = der_tlv(0xA1, time_of(later));
  auto padded = leaf;
  padded.serial = hex("00ff");
  const auto response = signed_response({single(hex("ff"), revoked, {2030, 1, 1, 0, 0, 0}, {2030, 2, 1, 0, 0, 0})});
  EXPECT_EQ(check_ocsp_status(response, padded, int2, moment), RevocationStatus::revoked(later));
  EXPECT_EQ(check_ocsp_status(response, leaf, int2, moment), RevocationStatus::undetermined());
}

TEST(OcspResponses, ShapesAndErrors) {
  const auto t1 = time_of({2024, 1, 1, 0, 0, 0});
  const auto by_name = der_tlv(0xA1, name);
  const auto good = der_tlv(0x80, {});
  const auto revoked = der_tlv(0xA1, seq({}));  // filled below
  const auto revoked_at = [&](UtcDateTime t) {
    auto inner = time_of(t);
    auto reason = der_tlv(0xA0, der_tlv(0x0A, hex("01")));
    DerBytes content = inner;
    content.insert(content.end(), reason.begin(), reason.end());
    return der_tlv(0xA1, content);
  };
  (void)revoked;

  auto ok = parse_ocsp_response(ocsp_of(basic_of(by_name,
                                                 {single_of({good, t1, der_tlv(0xA0, time_of({2024, 1, 8, 0, 0, 0}))}),
                                                  single_of({revoked_at({2023, 5, 6, 7, 8, 9}), t1})})));
  ASSERT_TRUE(ok) << error_of(ok);
  EXPECT_EQ(std::get<ResponderByName>(ok->responder).name, name);
  ASSERT_EQ(ok->responses.size(), 2u);
  EXPECT_EQ(ok->responses[0].serial, hex("FF"));
  EXPECT_EQ(ok->responses[0].next_update, (UtcDateTime{2024, 1, 8, 0, 0, 0}));
  EXPECT_EQ(std::get<SingleResponse::Revoked>(ok->responses[1].status).date, (UtcDateTime{2023, 5, 6, 7, 8, 9}));
  EXPECT_FALSE(ok->responder_certificate);

  // Three certificates, the first damaged: the second is kept.
  if (pki().ok()) {
    auto damaged = pki().file("leaf.der");
    damaged.resize(damaged.size() / 2);
    const auto certs = der_tlv(0xA0, seq({der_tlv(0x30, damaged), pki().file("ocsp.der"), pki().file("leaf.der")}));
    auto with_certs = parse_ocsp_response(ocsp_of(basic_of(by_name, {single_of({good, t1})}, {certs})));
    ASSERT_TRUE(with_certs) << error_of(with_certs);
    ASSERT_TRUE(with_certs->responder_certificate);
    EXPECT_EQ(with_certs->responder_certificate->der, pki().file("ocsp.der"));
  }

  struct Case {
    DerBytes input;
    const char* error;
  } cases[] = {
      {{}, "malformed data: revocation: OCSP response is empty or exceeds the 2 MiB limit"},
      {DerBytes(2097153, 0x30), "malformed data: revocation: OCSP response is empty or exceeds the 2 MiB limit"},
      {seq({}), "malformed data: revocation: missing responseStatus"},
      {seq({der_tlv(0x0A, hex("03"))}), "malformed data: revocation: responder reported an error (status 3)"},
      {seq({der_tlv(0x0A, hex("00"))}), "malformed data: revocation: successful response has no responseBytes"},
      {seq({der_tlv(0x0A, hex("010000000000000000"))}),
       "malformed data: revocation: responseStatus is not a small non-negative ENUMERATED"},
      {seq({der_tlv(0x0A, hex("00000000000000000003"))}),
       "malformed data: revocation: responseStatus is not a small non-negative ENUMERATED"},
      {seq({der_tlv(0x0A, hex("000000000000000003"))}),
       "malformed data: revocation: responder reported an error (status 3)"},
      {seq({der_tlv(0x02, hex("00"))}),
       "malformed data: revocation: responseStatus is not a small non-negative ENUMERATED"},
      {seq({der_tlv(0x0A, hex("00")), der_tlv(0xA0, seq({der_oid("1.3.6.1.5.5.7.48.1.2"), der_tlv(0x04, seq({}))}))}),
       "malformed data: revocation: unsupported response type"},
      {seq({der_tlv(0x0A, hex("00")), der_tlv(0xA0, seq({der_oid("1.3.6.1.5.5.7.48.1.1")}))}),
       "malformed data: revocation: responseBytes"},
      {ocsp_of(seq({seq({by_name, t1, seq({})}), alg})), "malformed data: revocation: BasicOCSPResponse"},
      {ocsp_of(basic_of(der_tlv(0xA3, name), {})), "malformed data: revocation: responderID"},
      {ocsp_of(basic_of(der_tlv(0xA2, der_tlv(0x02, hex("01"))), {})),
       "malformed data: byKey responderID: expected tag 0x04, found 0x02"},
      {ocsp_of(basic_of(by_name, {single_of({good, t1}, "1.2.840.113549.2.5")})),
       "malformed data: revocation: unsupported CertID hash"},
      {ocsp_of(basic_of(by_name, {single_of({})})), "malformed data: revocation: certStatus"},
      {ocsp_of(basic_of(by_name, {single_of({der_tlv(0x81, {}), t1})})), "malformed data: revocation: certStatus"},
      {ocsp_of(basic_of(by_name, {single_of({good})})), "malformed data: revocation: SingleResponse"},
      {ocsp_of(basic_of(by_name, {seq({})})), "malformed data: revocation: SingleResponse"},
      {ocsp_of(basic_of(by_name, {seq({seq({alg})})})), "malformed data: revocation: CertID"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(parse_ocsp_response(c.input)), c.error);
}

}  // namespace
}  // namespace quill::sign
