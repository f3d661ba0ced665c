// Signatures cut per /ByteRange from PDFs signed by other programs read and
// check out.
#include <gtest/gtest.h>

#include <regex>

#include "openssl_pki.hpp"
#include "sign/cms.hpp"
#include "sign/signer_check.hpp"
#include "sign/wordings.hpp"
#include "test_util.hpp"

namespace quill::sign {
namespace {

// A one-page PDF with an unsigned signature field (object 4); `mutool clean`
// writes its cross-reference table.
constexpr std::string_view unsigned_pdf = R"(%PDF-1.7
1 0 obj
<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /SigFlags 3 >> >>
endobj
2 0 obj
<< /Type /Pages /Kids [3 0 R] /Count 1 >>
endobj
3 0 obj
<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R] >>
endobj
4 0 obj
<< /Type /Annot /Subtype /Widget /FT /Sig /T (Signature1) /Rect [10 10 100 50] /P 3 0 R /F 4 >>
endobj
trailer
<< /Root 1 0 R /Size 5 >>
%%EOF
)";

struct CutSignature {
  std::vector<std::uint8_t> contents;       // decoded, with its zero padding
  std::vector<std::uint8_t> signed_digest;  // of the two byte ranges
};

// The last signature of the file: the hex between the two byte ranges.
std::optional<CutSignature> cut_last_signature(const std::vector<std::uint8_t>& file, DigestAlgorithm digest) {
  const std::string text(file.begin(), file.end());
  const std::regex range(R"(/ByteRange\s*\[\s*(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s*\])");
  std::smatch m, last;
  for (auto it = text.cbegin(); std::regex_search(it, text.cend(), m, range); it = m.suffix().first) last = m;
  if (last.empty()) return std::nullopt;
  const std::size_t a = std::stoul(last[1]), b = std::stoul(last[2]), c = std::stoul(last[3]), d = std::stoul(last[4]);
  if (a + b > c || c + d > file.size()) return std::nullopt;
  CutSignature out;
  out.contents = test::hex(text.substr(a + b + 1, c - (a + b) - 2));
  const ByteSlice slices[] = {ByteSlice(file).subspan(a, b), ByteSlice(file).subspan(c, d)};
  out.signed_digest = digest_byte_ranges(digest, slices);
  return out;
}

TEST(PdfSignaturePeers, MutoolSign) {
  test::OpenSslPki pki;
  if (!pki.ok() || std::system("mutool -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl or mutool missing";
  test::write_text(pki.path() / "f.pdf", unsigned_pdf);
  ASSERT_TRUE(pki.step("openssl pkcs12 -export -inkey rsa.key -in rsa.pem -out id.p12 -passout pass:pw\n"
                       "mutool clean f.pdf g.pdf\n"
                       "mutool sign -s id.p12 -P pw -o signed.pdf g.pdf 4\n"));
  const auto file = pki.file("signed.pdf");
  auto probe = cut_last_signature(file, DigestAlgorithm::Sha256);
  ASSERT_TRUE(probe);
  auto sd = read_signed_data(probe->contents);
  ASSERT_TRUE(sd) << sd.error().message();
  auto cut = cut_last_signature(file, sd->signer.digest_algorithm);
  EXPECT_EQ(sd->content_type, "1.2.840.113549.1.7.1");
  EXPECT_FALSE(sd->econtent);
  ASSERT_EQ(sd->certificates.size(), 1u);
  EXPECT_EQ(format_distinguished_name(sd->certificates[0].subject), "CN=Jane Doe, O=Example Ltd, C=GB");
  EXPECT_EQ(sd->signer.message_digest, cut->signed_digest);
  std::vector<std::string_view> notes;
  auto valid = verify_signer_signature(sd->signer, sd->certificates[0], {}, notes);
  ASSERT_TRUE(valid) << valid.error().message();
  EXPECT_TRUE(*valid);
  if (sd->signer.digest_algorithm == DigestAlgorithm::Sha1)
    EXPECT_EQ(notes, std::vector<std::string_view>{pdf::WEAK_SHA1});
}

TEST(PdfSignaturePeers, PdfsigWithNss) {
  test::OpenSslPki pki;
  if (!pki.ok() || std::system("pdfsig -v >/dev/null 2>&1") != 0 || std::system("certutil -H >/dev/null 2>&1") == 127 ||
      std::system("mutool -v >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "pdfsig, certutil or mutool missing";
  test::write_text(pki.path() / "f.pdf", unsigned_pdf);
  ASSERT_TRUE(pki.step("openssl pkcs12 -export -inkey rsa.key -in rsa.pem -certfile ca.pem -name signer "
                       "-out id.p12 -passout pass:pw\n"
                       "mkdir nss\n"
                       "certutil -N -d sql:nss --empty-password\n"
                       "pk12util -i id.p12 -d sql:nss -W pw -K ''\n"
                       "mutool clean f.pdf g.pdf\n"
                       "pdfsig -nssdir sql:nss -add-signature -nick signer g.pdf signed.pdf\n"));
  const auto file = pki.file("signed.pdf");
  auto cut = cut_last_signature(file, DigestAlgorithm::Sha256);
  ASSERT_TRUE(cut);
  auto sd = read_signed_data(cut->contents);
  ASSERT_TRUE(sd) << sd.error().message();
  EXPECT_EQ(sd->signer.digest_algorithm, DigestAlgorithm::Sha256);
  EXPECT_EQ(sd->certificates.size(), 2u);
  EXPECT_TRUE(sd->signer.has_signing_certificate);
  EXPECT_EQ(sd->signer.message_digest, cut->signed_digest);
  // NSS writes indefinite lengths.
  EXPECT_EQ(sd->notes, std::vector<std::string_view>{pdf::BER_ENCODED});
  const Certificate* signer = nullptr;
  for (const auto& c : sd->certificates)
    if (c.serial == std::get<IssuerAndSerialNumber>(sd->signer.sid).serial) signer = &c;
  ASSERT_TRUE(signer);
  std::vector<std::string_view> notes;
  auto valid = verify_signer_signature(sd->signer, *signer, {}, notes);
  ASSERT_TRUE(valid) << valid.error().message();
  EXPECT_TRUE(*valid);
  EXPECT_TRUE(notes.empty());
}

}  // namespace
}  // namespace quill::sign
