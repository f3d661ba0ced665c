#include "sign/cms.hpp"

#include <gtest/gtest.h>
#include <fmt/format.h>

#include "openssl_pki.hpp"
#include "sign/der_writer.hpp"
#include "sign/oids.hpp"
#include "sign/signer_check.hpp"
#include "sign/wordings.hpp"
#include "test_util.hpp"

namespace quill::sign {
namespace {

using test::hex;
using test::to_hex;

const Certificate* signer_certificate(const SignedData& sd) {
  for (const auto& c : sd.certificates) {
    if (const auto* ias = std::get_if<IssuerAndSerialNumber>(&sd.signer.sid))
      if (c.issuer.der == ias->issuer && c.serial == ias->serial) return &c;
    if (const auto* ski = std::get_if<SubjectKeyIdentifier>(&sd.signer.sid))
      if (c.subject_key_id == ski->key_id) return &c;
  }
  return nullptr;
}

// CMS made by the openssl command line from the test PKI.
class OpenSslCms : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pki_ = new test::OpenSslPki;
    if (!pki_->ok()) return;
    ok_ = pki_->step(R"(
head -c 100000 /dev/urandom > data.bin
openssl cms -sign -binary -outform DER -in data.bin -signer rsa.pem -inkey rsa.key -certfile ca.pem -out plain.der
openssl cms -sign -binary -outform DER -stream -indef -in data.bin -signer rsa.pem -inkey rsa.key -out indef.der
openssl cms -sign -binary -outform DER -cades -md sha384 -in data.bin -signer p384.pem -inkey p384.key -certfile ca.pem -out cades.der
openssl cms -sign -binary -outform DER -md sha1 -in data.bin -signer rsa.pem -inkey rsa.key -out sha1.der
openssl cms -sign -binary -outform DER -md ripemd160 -in data.bin -signer rsa.pem -inkey rsa.key -out ripemd.der
openssl cms -sign -binary -outform DER -noattr -in data.bin -signer rsa.pem -inkey rsa.key -out noattr.der
openssl cms -sign -binary -outform DER -nodetach -in data.bin -signer rsa.pem -inkey rsa.key -out attached.der
openssl crl2pkcs7 -nocrl -certfile ca.pem -certfile rsa.pem -outform DER -out bundle.der
cat > ts.cnf <<'X'
[tsa]
default_tsa = tsa1
[tsa1]
serial = ./tsaserial
crypto_device = builtin
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384
accuracy = secs:1
ess_cert_id_alg = sha256
X
echo 01 > tsaserial
openssl ts -query -data data.bin -sha256 -cert -no_nonce -out q.tsq
openssl ts -reply -config ts.cnf -queryfile q.tsq -inkey tsa.key -signer tsa.pem -token_out -out token.der
)");
  }
  static void TearDownTestSuite() {
    delete pki_;
    pki_ = nullptr;
  }
  void SetUp() override {
    if (!ok_) GTEST_SKIP() << "openssl could not make the CMS fixtures";
  }
  static SignedData read(const std::string& name) {
    const auto bytes = pki_->file(name);
    auto sd = read_signed_data(bytes);
    EXPECT_TRUE(sd) << name << ": " << sd.error().message();
    return sd ? std::move(*sd) : SignedData{};
  }
  // What `openssl cms -cmsout -print` shows of a file.
  static std::string printed(const std::string& name) {
    return pki_->output("openssl cms -cmsout -print -inform DER -in " + name).value_or("");
  }
  static std::size_t count(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  static std::vector<std::uint8_t> data_digest(DigestAlgorithm a) { return digest_bytes(a, pki_->file("data.bin")); }

  static inline test::OpenSslPki* pki_ = nullptr;
  static inline bool ok_ = false;
};

TEST_F(OpenSslCms, ReadsWhatOpenSslPrints) {
  struct Case {
    const char* file;
    DigestAlgorithm digest;
    std::size_t certificates;
    const char* serial;
    bool ber_note;
  } cases[] = {
      {"plain.der", DigestAlgorithm::Sha256, 2, "008f01", false},
      {"indef.der", DigestAlgorithm::Sha256, 1, "008f01", true},
      {"cades.der", DigestAlgorithm::Sha384, 2, "04d2", false},
      {"sha1.der", DigestAlgorithm::Sha1, 1, "008f01", false},
      {"ripemd.der", DigestAlgorithm::Ripemd160, 1, "008f01", false},
  };
  for (const auto& c : cases) {
    const auto sd = read(c.file);
    const auto text = printed(c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    EXPECT_EQ(sd.signer.digest_algorithm, c.digest) << c.file;
    EXPECT_NE(text.find(fmt::format("({})", c.digest.oid())), std::string::npos) << c.file;
    EXPECT_EQ(sd.certificates.size(), c.certificates) << c.file;
    EXPECT_EQ(sd.certificates.size(), count(text, "d.certificate:")) << c.file;
    EXPECT_EQ(sd.content_type, oid::data) << c.file;
    // Streaming embeds the content as a segmented OCTET STRING.
    if (c.ber_note)
      EXPECT_EQ(sd.econtent, pki_->file("data.bin")) << c.file;
    else
      EXPECT_FALSE(sd.econtent) << c.file;
    const auto& ias = std::get<IssuerAndSerialNumber>(sd.signer.sid);
    EXPECT_EQ(to_hex(ias.serial), c.serial) << c.file;
    EXPECT_EQ(sd.signer.signing_time.has_value(), text.find("signingTime") != std::string::npos) << c.file;
    EXPECT_EQ(sd.signer.has_signing_certificate, text.find("signingCertificate") != std::string::npos) << c.file;
    const std::vector<std::string_view> streamed = {pdf::BER_ENCODED, pdf::SEGMENTED_CONTENT};
    EXPECT_EQ(sd.notes, c.ber_note ? streamed : std::vector<std::string_view>{})
        << c.file;
    EXPECT_EQ(sd.signer.content_type, std::optional<std::string>(std::string(oid::data))) << c.file;
    EXPECT_EQ(sd.signer.message_digest, data_digest(c.digest)) << c.file;
    ASSERT_TRUE(sd.signer.signed_attributes_der) << c.file;
    EXPECT_EQ(sd.signer.signed_attributes_der->front(), 0x31) << c.file;
    // The signer's signature checks out against its certificate.
    const Certificate* cert = signer_certificate(sd);
    ASSERT_TRUE(cert) << c.file;
    std::vector<std::string_view> notes;
    auto valid = verify_signer_signature(sd.signer, *cert, {}, notes);
    ASSERT_TRUE(valid) << c.file << ": " << valid.error().message();
    EXPECT_TRUE(*valid) << c.file;
    std::vector<std::string_view> weak;
    if (c.digest == DigestAlgorithm::Sha1) weak.push_back(pdf::WEAK_SHA1);
    if (c.digest == DigestAlgorithm::Ripemd160) weak.push_back(pdf::WEAK_RIPEMD160);
    EXPECT_EQ(notes, weak) << c.file;
  }
}

TEST_F(OpenSslCms, ZeroPaddingIsIgnored) {
  auto bytes = pki_->file("plain.der");
  const auto size = bytes.size();
  bytes.resize(size + 8192, 0);
  auto sd = read_signed_data(bytes);
  ASSERT_TRUE(sd);
  EXPECT_TRUE(sd->notes.empty());
}

TEST_F(OpenSslCms, SignerChecks) {
  auto sd = read("plain.der");
  const Certificate* cert = signer_certificate(sd);
  ASSERT_TRUE(cert);
  std::vector<std::string_view> notes;
  // A changed byte in the signed attributes or in the signature value.
  {
    SignerInfo changed = sd.signer;
    (*changed.signed_attributes_der)[changed.signed_attributes_der->size() - 3] ^= 1;
    EXPECT_FALSE(*verify_signer_signature(changed, *cert, {}, notes));
    changed = sd.signer;
    changed.signature[10] ^= 1;
    EXPECT_FALSE(*verify_signer_signature(changed, *cert, {}, notes));
    EXPECT_TRUE(notes.empty());
  }
  // Another certificate's key does not verify it.
  auto ca = parse_certificate(pki_->file("ca.der"));
  EXPECT_FALSE(*verify_signer_signature(sd.signer, *ca, {}, notes));

  // Without signed attributes the caller's content digest is signed.
  auto noattr = read("noattr.der");
  EXPECT_FALSE(noattr.signer.signed_attributes_der);
  EXPECT_TRUE(*verify_signer_signature(noattr.signer, *cert, data_digest(DigestAlgorithm::Sha256), notes));
  auto wrong = data_digest(DigestAlgorithm::Sha256);
  wrong[0] ^= 1;
  EXPECT_FALSE(*verify_signer_signature(noattr.signer, *cert, wrong, notes));

  // A signature algorithm naming SHA-256 over a SHA-1 signature: the second
  // candidate wins, with the SHA-1 and mismatch sentences in that order.
  auto sha1 = read("sha1.der");
  sha1.signer.signature_algorithm.digest = DigestAlgorithm::Sha256;
  std::vector<std::string_view> shared;
  EXPECT_TRUE(*verify_signer_signature(sha1.signer, *cert, {}, shared));
  EXPECT_EQ(shared, (std::vector<std::string_view>{pdf::WEAK_SHA1, pdf::DIGEST_MISMATCH}));
  // A second SHA-1 signature adds the SHA-1 sentence no second time.
  auto sha1_again = read("sha1.der");
  EXPECT_TRUE(*verify_signer_signature(sha1_again.signer, *cert, {}, shared));
  EXPECT_EQ(std::count(shared.begin(), shared.end(), pdf::WEAK_SHA1), 1);

  // Ed25519 needs signed attributes.
  SignerInfo ed = noattr.signer;
  ed.signature_algorithm = {Ed25519Scheme{}, std::nullopt};
  EXPECT_EQ(verify_signer_signature(ed, *cert, {}, notes).error().message(),
            "not supported: Ed25519 signature without signed attributes");
}

TEST_F(OpenSslCms, VerifyWithAlgorithm) {
  auto cert = parse_certificate(pki_->file("rsa.der"));
  auto ca = parse_certificate(pki_->file("ca.der"));
  ASSERT_TRUE(cert && ca);
  EXPECT_TRUE(verify_with_algorithm(cert->tbs_der, cert->signature_algorithm_der, cert->signature, *ca));
  auto stray = cert->signature_algorithm_der;
  stray.push_back(0);
  EXPECT_FALSE(verify_with_algorithm(cert->tbs_der, stray, cert->signature, *ca));
  EXPECT_FALSE(verify_with_algorithm(cert->tbs_der, cert->signature_algorithm_der, cert->signature, *cert));
}

TEST_F(OpenSslCms, AttachedContentAndTimeStampTokens) {
  auto attached = read("attached.der");
  EXPECT_EQ(attached.econtent, pki_->file("data.bin"));

  auto token = read("token.der");
  EXPECT_EQ(token.content_type, oid::tst_info);
  ASSERT_TRUE(token.econtent);
  EXPECT_EQ(token.certificates.size(), 1u);
  EXPECT_TRUE(token.signer.has_signing_certificate);
  EXPECT_EQ(token.signer.message_digest, digest_bytes(DigestAlgorithm::Sha256, *token.econtent));
  const Certificate* tsa = signer_certificate(token);
  ASSERT_TRUE(tsa);
  std::vector<std::string_view> notes;
  EXPECT_TRUE(*verify_signer_signature(token.signer, *tsa, {}, notes));
}

TEST_F(OpenSslCms, Bundles) {
  auto bundle = pki_->file("bundle.der");
  auto certs = read_certificate_bundle(bundle);
  ASSERT_TRUE(certs) << certs.error().message();
  EXPECT_EQ(certs->size(), 2u);
  bundle.push_back('\n');
  EXPECT_EQ(read_certificate_bundle(bundle).error().message(), "malformed data: CMS: data after the bundle");
}

// --- Synthetic structures for the reader's edge cases.

DerBytes attribute(std::string_view id, std::initializer_list<DerPart> values) {
  const auto oid_der = der_oid(id);
  const auto set = der_tlv(0x31, [&] {
    DerBytes body;
    for (auto v : values) body.insert(body.end(), v.begin(), v.end());
    return body;
  }());
  return der_sequence({DerPart(oid_der), DerPart(set)});
}

struct Synthetic {
  std::vector<DerBytes> signed_attributes;
  std::string digest_oid = "2.16.840.1.101.3.4.2.1";
  std::string econtent_type = std::string(oid::data);
  std::optional<DerBytes> econtent;
  std::vector<DerBytes> signer_infos_sets;  // whole SETs; default one signer
  std::vector<DerBytes> extra;              // after encapContentInfo

  DerBytes signer_info() const {
    const auto version = der_integer(hex("01"));
    const auto issuer = build_distinguished_name("Issuer", "", "", "", "").der;
    const auto serial = der_integer(hex("01"));
    const auto sid = der_sequence({DerPart(issuer), DerPart(serial)});
    const auto digest = der_algorithm_identifier(digest_oid);
    std::vector<DerPart> attrs(signed_attributes.begin(), signed_attributes.end());
    DerBytes body;
    for (auto a : attrs) body.insert(body.end(), a.begin(), a.end());
    const auto signed_attrs = der_tlv(0xA0, body);
    const auto alg = der_algorithm_identifier("1.2.840.113549.1.1.11");
    const auto sig = der_tlv(0x04, hex("01 02 03"));
    return der_sequence({DerPart(version), DerPart(sid), DerPart(digest), DerPart(signed_attrs), DerPart(alg),
                         DerPart(sig)});
  }
  DerBytes build() const {
    const auto version = der_integer(hex("01"));
    const auto algs = der_set_of({});
    const auto type = der_oid(econtent_type);
    const auto encap = econtent ? der_sequence({DerPart(type), DerPart(der_tlv(0xA0, *econtent))})
                                : der_sequence({DerPart(type)});
    std::vector<DerBytes> parts = {version, algs, encap};
    for (const auto& e : extra) parts.push_back(e);
    if (signer_infos_sets.empty()) {
      const auto si = signer_info();
      parts.push_back(der_set_of({DerPart(si)}));
    } else {
      for (const auto& s : signer_infos_sets) parts.push_back(s);
    }
    std::vector<DerPart> p(parts.begin(), parts.end());
    const auto sd = der_sequence(std::span<const DerPart>(p));
    const auto id = der_oid(oid::signed_data);
    return der_sequence({DerPart(id), DerPart(der_tlv(0xA0, sd))});
  }
};

std::string error_of(const Result<SignedData>& r) { return r ? std::string("(ok)") : r.error().message(); }

TEST(CmsReader, AttributeRules) {
  const auto md = der_tlv(0x04, std::vector<std::uint8_t>(32, 0xAB));
  const auto data_type = der_oid(oid::data);
  {
    Synthetic s;
    s.signed_attributes = {attribute(oid::message_digest, {DerPart(md)}), attribute(oid::message_digest, {DerPart(md)})};
    EXPECT_EQ(error_of(read_signed_data(s.build())),
              "malformed data: CMS: the signed attributes must hold one message digest with one value");
    s.signed_attributes = {attribute(oid::message_digest, {DerPart(md), DerPart(md)})};
    EXPECT_EQ(error_of(read_signed_data(s.build())),
              "malformed data: CMS: the signed attributes must hold one message digest with one value");
    s.signed_attributes = {attribute(oid::content_type, {})};
    EXPECT_EQ(error_of(read_signed_data(s.build())),
              "malformed data: CMS: the signed attributes must hold one content type with one value");
  }
  {
    Synthetic s;
    s.econtent_type = std::string(oid::tst_info);
    s.signed_attributes = {attribute(oid::content_type, {DerPart(data_type)})};
    EXPECT_EQ(error_of(read_signed_data(s.build())),
              "malformed data: CMS: the signed content type is not the encapsulated content type");
  }
  {
    Synthetic s;
    s.digest_oid = "1.2.840.113549.2.5";
    EXPECT_EQ(error_of(read_signed_data(s.build())), "not supported: digest 1.2.840.113549.2.5");
  }
  {
    // An unreadable signing time is ignored; unknown attributes are skipped.
    Synthetic s;
    const auto bad_time = der_tlv(0x17, as_bytes("notatime"));
    s.signed_attributes = {attribute(oid::signing_time, {DerPart(bad_time)}), attribute("1.2.3.4", {}),
                           attribute(oid::message_digest, {DerPart(md)})};
    auto sd = read_signed_data(s.build());
    ASSERT_TRUE(sd) << error_of(sd);
    EXPECT_FALSE(sd->signer.signing_time);
    EXPECT_EQ(sd->signer.message_digest->size(), 32u);
  }
}

TEST(CmsReader, StructureRules) {
  {
    // Two signerInfos sets: the last one wins; within it the first signer.
    Synthetic a, b;
    a.digest_oid = "2.16.840.1.101.3.4.2.1";
    b.digest_oid = "2.16.840.1.101.3.4.2.2";
    const auto sa = a.signer_info(), sb = b.signer_info();
    Synthetic s;
    s.signer_infos_sets = {der_set_of({DerPart(sa)}), der_tlv(0x31, [&] {
                             DerBytes body(sb.begin(), sb.end());
                             body.insert(body.end(), sa.begin(), sa.end());
                             return body;
                           }())};
    auto sd = read_signed_data(s.build());
    ASSERT_TRUE(sd) << error_of(sd);
    EXPECT_EQ(sd->signer.digest_algorithm, DigestAlgorithm::Sha384);
  }
  {
    Synthetic s;
    s.signer_infos_sets = {der_set_of({})};
    EXPECT_EQ(error_of(read_signed_data(s.build())), "malformed data: CMS: no signer");
    s.signer_infos_sets = {der_null()};
    EXPECT_EQ(error_of(read_signed_data(s.build())), "malformed data: CMS: no signerInfos");
  }
  {
    // A segmented eContent is joined, with its note; a damaged certificate is skipped.
    Synthetic s;
    s.econtent = hex("24 80 04 02 41 42 04 01 43 00 00");
    s.extra = {der_tlv(0xA0, hex("30 03 02 01 00"))};
    auto sd = read_signed_data(s.build());
    ASSERT_TRUE(sd) << error_of(sd);
    EXPECT_EQ(to_hex(*sd->econtent), "414243");
    EXPECT_EQ(sd->notes, std::vector<std::string_view>{pdf::SEGMENTED_CONTENT});
    EXPECT_TRUE(sd->certificates.empty());
  }
  {
    const auto id = der_oid(oid::data);
    const auto wrong = der_sequence({DerPart(id), DerPart(der_tlv(0xA0, hex("30 00")))});
    EXPECT_EQ(error_of(read_signed_data(wrong)), "malformed data: CMS: not SignedData");
    EXPECT_EQ(error_of(read_signed_data(hex("31 00"))), "malformed data: ContentInfo: expected tag 0x30, found 0x31");
    EXPECT_EQ(error_of(read_signed_data(der_sequence({DerPart(id)}))), "malformed data: CMS: ContentInfo");
  }
  {
    // 48 nested indefinite lengths read as far as the structure goes; 49 are refused.
    auto nested = [](int levels) {
      std::vector<std::uint8_t> out;
      for (int i = 0; i < levels; ++i) out.insert(out.end(), {0x30, 0x80});
      for (int i = 0; i < levels; ++i) out.insert(out.end(), {0x00, 0x00});
      return out;
    };
    EXPECT_EQ(error_of(read_signed_data(nested(48))), "malformed data: CMS: ContentInfo");
    EXPECT_EQ(error_of(read_signed_data(nested(49))), "malformed data: BER elements nested too deeply");
  }
}

TEST(CmsReader, BundleShapes) {
  const auto certs = der_tlv(0xA0, hex(""));
  const auto crls = der_tlv(0xA1, hex(""));
  auto bundle = [&](std::vector<DerBytes> middle) {
    const auto version = der_integer(hex("01"));
    const auto algs = der_set_of({});
    const auto type = der_oid(oid::data);
    const auto encap = der_sequence({DerPart(type)});
    std::vector<DerBytes> parts = {version, algs, encap};
    for (auto& m : middle) parts.push_back(m);
    parts.push_back(der_set_of({}));
    std::vector<DerPart> p(parts.begin(), parts.end());
    const auto sd = der_sequence(std::span<const DerPart>(p));
    const auto id = der_oid(oid::signed_data);
    return der_sequence({DerPart(id), DerPart(der_tlv(0xA0, sd))});
  };
  EXPECT_EQ(read_certificate_bundle(bundle({crls, certs})).error().message(), "malformed data: CMS: SignedData");
  EXPECT_EQ(read_certificate_bundle(bundle({certs, certs})).error().message(), "malformed data: CMS: SignedData");
  EXPECT_EQ(read_certificate_bundle(bundle({certs, crls})).error().message(),
            "malformed data: CMS: the bundle holds no certificate");
  EXPECT_EQ(read_certificate_bundle(bundle({})).error().message(),
            "malformed data: CMS: the bundle holds no certificate");
}

}  // namespace
}  // namespace quill::sign
