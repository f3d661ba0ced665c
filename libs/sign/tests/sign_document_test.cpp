// Documents signed here checked by other programs: pdfsig (with an NSS
// database trusting the test root), mutool, qpdf and openssl cms.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include <fmt/format.h>

#include <cos/writer.hpp>

#include "openssl_pki.hpp"
#include "sign/cms.hpp"
#include "sign/digital_id_file.hpp"
#include "sign/sign_document.hpp"
#include "sign/signature_appearance.hpp"
#include "sign/signature_dictionary.hpp"
#include "sign/signature_fields.hpp"
#include "test_util.hpp"

namespace quill::sign {
namespace {

// A one-page PDF with an empty signature field merged with its widget.
constexpr std::string_view field_pdf = R"(%PDF-1.7
1 0 obj
<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>
endobj
2 0 obj
<< /Type /Pages /Kids [3 0 R] /Count 1 >>
endobj
3 0 obj
<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [4 0 R] >>
endobj
4 0 obj
<< /Type /Annot /Subtype /Widget /FT /Sig /T (Approval) /Rect [20 20 220 70] /P 3 0 R /F 4 >>
endobj
trailer
<< /Root 1 0 R /Size 5 >>
%%EOF
)";

constexpr std::string_view date = "D:20240115103000+01'00'";

class SignDocument : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pki_ = new test::OpenSslPki;
    tools_ = pki_->ok() && std::system("pdfsig -v >/dev/null 2>&1") == 0 &&
             std::system("mutool -v >/dev/null 2>&1") == 0 && std::system("qpdf --version >/dev/null 2>&1") == 0 &&
             std::system("certutil -H >/dev/null 2>&1") != 127;
    if (!tools_) return;
    test::write_text(pki_->path() / "field.pdf", field_pdf);
    tools_ = pki_->step(
        // Signers without revocation addresses: pdfsig asks OCSP responders
        // online and would find none.
        "printf 'basicConstraints=CA:FALSE\\nkeyUsage=digitalSignature,nonRepudiation\\n"
        "extendedKeyUsage=emailProtection\\nsubjectKeyIdentifier=hash\\nauthorityKeyIdentifier=keyid\\n' > plain.ext\n"
        "openssl x509 -req -in rsa.csr -CA ca.pem -CAkey ca.key -set_serial 0x8F02 -days 365 -sha256 "
        "-extfile plain.ext -out rsa-plain.pem\n"
        "openssl x509 -req -in p384.csr -CA ca.pem -CAkey ca.key -set_serial 1235 -days 365 -sha384 "
        "-extfile plain.ext -out p384-plain.pem\n"
        "openssl pkcs12 -export -inkey rsa.key -in rsa-plain.pem -certfile ca.pem -name rsa -out rsa.p12 "
        "-passout pass:pw\n"
        "openssl pkcs12 -export -inkey p384.key -in p384-plain.pem -certfile ca.pem -name p384 -out p384.p12 "
        "-passout pass:pw\n"
        "for who in 'cyr:Иван Петров' 'zh:王伟'; do\n"
        "  openssl req -new -key rsa.key -utf8 -subj \"/CN=${who#*:}\" -out ${who%%:*}.csr\n"
        "  openssl x509 -req -in ${who%%:*}.csr -CA ca.pem -CAkey ca.key -set_serial 0x9${#who} -days 365 "
        "-extfile plain.ext -out ${who%%:*}.pem\n"
        "  openssl pkcs12 -export -inkey rsa.key -in ${who%%:*}.pem -certfile ca.pem -out ${who%%:*}.p12 "
        "-passout pass:pw\n"
        "done\n"
        "mkdir nss\n"
        "certutil -N -d sql:nss --empty-password\n"
        "certutil -A -d sql:nss -n root -t CT,C,C -i ca.pem\n"
                "qpdf field.pdf field-clean.pdf || test $? = 3\n"
        "printf '[tsa]\\ndefault_tsa=tsa_config\\n[tsa_config]\\nserial=serial.txt\\nsigner_cert=tsa.pem\\n"
        "signer_key=tsa.key\\ncerts=ca.pem\\nsigner_digest=sha256\\ndefault_policy=1.2.3.4\\n"
        "digests=sha256\\ness_cert_id_alg=sha256\\n' > ts.cnf\n"
        "echo 01 > serial.txt\n");
  }
  static void TearDownTestSuite() {
    delete pki_;
    pki_ = nullptr;
  }
  void SetUp() override {
    if (!tools_) GTEST_SKIP() << "openssl, pdfsig, mutool, qpdf or certutil missing";
  }

  static DigitalId identity(const std::string& name) {
    auto id = read_digital_id_file(pki_->file(name + ".p12"), "pw");
    EXPECT_TRUE(id) << id.error().message();
    return std::move(*id);
  }
  static cos::Document open(const std::vector<std::uint8_t>& bytes, std::optional<std::string> password = {}) {
    auto buffer = std::make_shared<const cos::Buffer>(bytes);
    auto document = cos::Document::load(buffer, password ? cos::SecuritySource::with_password(*password)
                                                         : cos::SecuritySource::none());
    EXPECT_TRUE(document) << document.error().message();
    return std::move(*document);
  }
  static SignOptions options() {
    SignOptions o;
    o.date = std::string(date);
    o.reason = "Approved";
    o.location = "London";
    o.labels = {"Signed by: ", "Subject: ", "Reason: ", "Location: ", "Date: "};
    return o;
  }
  static std::string shell(const std::string& script) { return pki_->output(script + " 2>&1 || true").value_or(""); }
  // Signs `input` (a file of the test folder) into `output`.
  static Result<std::vector<std::uint8_t>> sign(const std::string& input, const std::string& output,
                                                const SignOptions& o, const std::string& id = "rsa",
                                                std::optional<std::string> password = {},
                                                const TimestampCallback& callback = {}) {
    auto document = open(pki_->file(input), password);
    auto signed_bytes = sign_document(document, identity(id), o, callback);
    if (signed_bytes) test::write_file(pki_->path() / output, *signed_bytes);
    return signed_bytes;
  }
  static void expect_peers_accept(const std::string& input, const std::string& output) {
    const std::string pdfsig = shell("pdfsig -nssdir sql:nss " + output);
    EXPECT_NE(pdfsig.find("Signature Type: ETSI.CAdES.detached"), std::string::npos) << pdfsig;
    EXPECT_NE(pdfsig.find("Total document signed"), std::string::npos) << pdfsig;
    EXPECT_NE(pdfsig.find("Signature Validation: Signature is Valid."), std::string::npos) << pdfsig;
    EXPECT_NE(pdfsig.find("Certificate Validation: Certificate is Trusted."), std::string::npos) << pdfsig;
    const std::string mutool = shell("mutool sign -v " + output);
    EXPECT_NE(mutool.find("The document is unchanged since signing."), std::string::npos) << mutool;
    const std::string qpdf = shell("qpdf --check " + output);
    EXPECT_NE(qpdf.find("No syntax or stream encoding errors found"), std::string::npos) << qpdf;
    EXPECT_EQ(shell("cmp -n $(stat -c%s " + input + ") " + input + " " + output + " && echo same"), "same\n");
  }
  // The last /ByteRange's signed bytes and contents written to files.
  static void cut(const std::string& file) {
    const auto bytes = pki_->file(file);
    const std::string text(bytes.begin(), bytes.end());
    const std::regex range(R"(/ByteRange\s*\[\s*(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s*\])");
    std::smatch m, last;
    for (auto it = text.cbegin(); std::regex_search(it, text.cend(), m, range); it = m.suffix().first) last = m;
    ASSERT_FALSE(last.empty());
    const std::size_t b = std::stoul(last[2]), c = std::stoul(last[3]), d = std::stoul(last[4]);
    const std::string signed_bytes = text.substr(0, b) + text.substr(c, d);
    test::write_text(pki_->path() / "signed.bin", signed_bytes);
    test::write_file(pki_->path() / "contents.der", test::hex(text.substr(b + 1, c - b - 2)));
  }

  static test::OpenSslPki* pki_;
  static bool tools_;
};

test::OpenSslPki* SignDocument::pki_ = nullptr;
bool SignDocument::tools_ = false;

TEST_F(SignDocument, ExistingFieldAndNewFieldsAcceptedByPeers) {
  struct Case {
    std::string input;
    bool new_field;
    std::string id;
  };
  const std::string corpus = QUILL_CORPUS_DIR;
  std::vector<Case> cases = {{"field-clean.pdf", false, "rsa"}, {"field-clean.pdf", false, "p384"}, {"field-clean.pdf", true, "rsa"}};
  const char* samples[] = {"sample-files/001-trivial/minimal-document.pdf",
                           "sample-files/004-pdflatex-4-pages/pdflatex-4-pages.pdf",
                           "sample-files/012-libreoffice-form/libreoffice-form.pdf"};
  int n = 0;
  for (const char* sample : samples) {
    const std::filesystem::path path = std::filesystem::path(corpus) / sample;
    if (corpus.empty() || !std::filesystem::exists(path)) continue;
    const std::string name = "corpus" + std::to_string(n++) + ".pdf";
    std::filesystem::copy_file(path, pki_->path() / name, std::filesystem::copy_options::overwrite_existing);
    cases.push_back({name, true, "rsa"});
    cases.push_back({name, true, "p384"});
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].input + " " + cases[i].id);
    SignOptions o = options();
    if (cases[i].new_field) {
      o.rect = std::array<double, 4>{30, 30, 230, 80};
    } else {
      o.field_name = "Approval";
    }
    const std::string out = "out" + std::to_string(i) + ".pdf";
    auto signed_bytes = sign(cases[i].input, out, o, cases[i].id);
    ASSERT_TRUE(signed_bytes) << signed_bytes.error().message();
    expect_peers_accept(cases[i].input, out);
    cut(out);
    const std::string verify =
        shell("openssl cms -verify -inform DER -in contents.der -binary -content signed.bin -CAfile ca.pem "
              "-purpose any -out /dev/null");
    EXPECT_NE(verify.find("Verification successful"), std::string::npos) << verify;
    const std::string printed = shell("openssl cms -cmsout -print -inform DER -in contents.der");
    EXPECT_EQ(printed.find("sha384") != std::string::npos, cases[i].id == "p384");
    // The byte range is padded with spaces up to its bracket.
    const std::string text(signed_bytes->begin(), signed_bytes->end());
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(/ByteRange \[0 \d+ \d+ \d+ +\])"))) << i;
  }
}

TEST_F(SignDocument, TamperedCopiesAreCaught) {
  SignOptions o = options();
  o.field_name = "Approval";
  auto signed_bytes = sign("field-clean.pdf", "t.pdf", o);
  ASSERT_TRUE(signed_bytes) << signed_bytes.error().message();
  // One byte inside the first signed range.
  std::vector<std::uint8_t> changed = *signed_bytes;
  changed[20] ^= 0x01;
  test::write_file(pki_->path() / "t1.pdf", changed);
  EXPECT_NE(shell("pdfsig -nssdir sql:nss t1.pdf").find("Digest Mismatch."), std::string::npos);
  // One hex digit of the signature value.
  cut("t.pdf");
  auto cms = read_signed_data(pki_->file("contents.der"));
  ASSERT_TRUE(cms);
  std::vector<std::uint8_t> der = pki_->file("contents.der");
  const auto& value = cms->signer.signature;
  auto at = std::search(der.begin(), der.end(), value.begin(), value.end());
  ASSERT_NE(at, der.end());
  *(at + 10) ^= 0x10;
  test::write_file(pki_->path() / "contents.der", der);
  EXPECT_EQ(shell("openssl cms -verify -inform DER -in contents.der -binary -content signed.bin -CAfile ca.pem "
                  "-purpose any -out /dev/null && echo verified")
                .find("verified\n"),
            std::string::npos);
  // An update appended after signing.
  auto document = open(*signed_bytes);
  document.set_object(document.add_object(cos::Object(1)), 0, cos::Object(2));
  auto updated = document.save(cos::SaveOptions{});
  ASSERT_TRUE(updated);
  test::write_file(pki_->path() / "t2.pdf", *updated);
  EXPECT_NE(shell("pdfsig -nssdir sql:nss t2.pdf").find("Not total document signed"), std::string::npos);
}

TEST_F(SignDocument, AfterAnotherProducersSignature) {
  ASSERT_TRUE(pki_->step("pk12util -i rsa.p12 -d sql:nss -W pw -K '' >/dev/null\n"
                         "mutool clean field-clean.pdf g.pdf\n"
                         "pdfsig -nssdir sql:nss -add-signature -nick rsa g.pdf first.pdf\n"));
  SignOptions o = options();
  o.rect = std::array<double, 4>{30, 100, 230, 150};
  auto signed_bytes = sign("first.pdf", "second.pdf", o);
  ASSERT_TRUE(signed_bytes) << signed_bytes.error().message();
  const std::string pdfsig = shell("pdfsig -nssdir sql:nss second.pdf");
  EXPECT_NE(pdfsig.find("Signature #2"), std::string::npos) << pdfsig;
  std::size_t valid = 0;
  for (std::size_t at = 0; (at = pdfsig.find("Signature is Valid.", at)) != std::string::npos; ++at) ++valid;
  EXPECT_EQ(valid, 2u) << pdfsig;
  EXPECT_NE(pdfsig.find("Not total document signed"), std::string::npos) << pdfsig;
}

TEST_F(SignDocument, CertificationLevels) {
  for (auto [level, written] : {std::pair<int, int>{0, 1}, {7, 3}}) {
    SignOptions o = options();
    o.field_name = "Approval";
    o.certify = true;
    o.permission_level = static_cast<std::uint8_t>(level);
    auto signed_bytes = sign("field-clean.pdf", "c.pdf", o);
    ASSERT_TRUE(signed_bytes) << signed_bytes.error().message();
    auto document = open(*signed_bytes);
    auto fields = signature_fields(document);
    ASSERT_EQ(fields.size(), 1u);
    const auto signature = fields[0].dictionary.get_reference("V");
    ASSERT_TRUE(signature);
    const std::string shown = shell("qpdf --show-object=" + std::to_string(signature->number) + " c.pdf");
    // qpdf prints keys sorted.
    EXPECT_NE(shown.find("/TransformParams << /P " + std::to_string(written) + " /Type /TransformParams /V /1.2 >>"),
              std::string::npos)
        << shown;
    const std::string catalog = shell("qpdf --show-object=trailer c.pdf | grep -o '/Root [0-9]*' | "
                                      "cut -d' ' -f2 | xargs -I{} qpdf --show-object={} c.pdf");
    EXPECT_NE(catalog.find("/Perms << /DocMDP " + std::to_string(signature->number) + " 0 R >>"), std::string::npos)
        << catalog;
    expect_peers_accept("field-clean.pdf", "c.pdf");
  }
}

TEST_F(SignDocument, EncryptedDocumentPermissions) {
  ASSERT_TRUE(pki_->step("qpdf --encrypt user owner 256 --modify=form -- field-clean.pdf enc.pdf\n"));
  SignOptions existing = options();
  existing.field_name = "Approval";
  SignOptions added = options();
  added.rect = std::array<double, 4>{30, 100, 230, 150};
  SignOptions certified = existing;
  certified.certify = true;

  auto ok = sign("enc.pdf", "enc-signed.pdf", existing, "rsa", "user");
  ASSERT_TRUE(ok) << ok.error().message();
  const std::string pdfsig = shell("pdfsig -nssdir sql:nss -upw user enc-signed.pdf");
  EXPECT_NE(pdfsig.find("Signature is Valid."), std::string::npos) << pdfsig;
  EXPECT_NE(pdfsig.find("Signer full Distinguished Name"), std::string::npos) << pdfsig;
  EXPECT_NE(shell("pdfsig -nssdir sql:nss -upw user -dump enc-signed.pdf; qpdf --password=user --qdf "
                  "--object-streams=disable enc-signed.pdf plain.pdf; grep -a Reason plain.pdf")
                .find("/Reason (Approved)"),
            std::string::npos);

  auto refused = sign("enc.pdf", "x.pdf", added, "rsa", "user");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "the document's security settings don't allow adding new signature fields; open it with the permissions "
            "password, or sign an existing signature field");
  refused = sign("enc.pdf", "x.pdf", certified, "rsa", "user");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "the document's security settings don't allow certifying it; open it with the permissions password, or "
            "sign an existing signature field");

  for (const SignOptions* o : {&existing, &added, &certified}) {
    auto signed_bytes = sign("enc.pdf", "enc-owner.pdf", *o, "rsa", "owner");
    ASSERT_TRUE(signed_bytes) << signed_bytes.error().message();
    const std::string out = shell("pdfsig -nssdir sql:nss -upw user enc-owner.pdf");
    EXPECT_NE(out.find("Signature is Valid."), std::string::npos) << out;
  }
}

TEST_F(SignDocument, TimeStampThroughTheCallback) {
  SignOptions o = options();
  o.field_name = "Approval";
  bool called = false;
  TimestampCallback callback = [&](ByteView request) -> Result<std::vector<std::uint8_t>> {
    called = true;
    test::write_file(pki_->path() / "req.tsq", request);
    if (!pki_->step("openssl ts -reply -config ts.cnf -queryfile req.tsq -out resp.tsr\n"))
      return std::unexpected(SignError::signing("no reply"));
    return pki_->file("resp.tsr");
  };
  auto plain = sign("field-clean.pdf", "plain.pdf", o);
  auto stamped = sign("field-clean.pdf", "ts.pdf", o, "rsa", std::nullopt, callback);
  ASSERT_TRUE(plain && stamped) << (plain ? stamped.error().message() : plain.error().message());
  EXPECT_TRUE(called);
  EXPECT_EQ(stamped->size() - plain->size(), 2u * 16384u);  // two hex digits a byte
  cut("ts.pdf");
  EXPECT_NE(shell("openssl cms -cmsout -print -inform DER -in contents.der").find("id-smime-aa-timeStampToken"),
            std::string::npos);
  auto cms = read_signed_data(pki_->file("contents.der"));
  ASSERT_TRUE(cms);
  const auto imprint = digest_bytes(DigestAlgorithm::Sha256, cms->signer.signature);
  // The embedded token is the one the authority answered.
  ASSERT_TRUE(pki_->step("openssl ts -reply -in resp.tsr -token_out -out token.der\n"));
  const auto token = pki_->file("token.der");
  const auto contents = pki_->file("contents.der");
  EXPECT_NE(std::search(contents.begin(), contents.end(), token.begin(), token.end()), contents.end());
  const std::string verify = shell("openssl ts -verify -token_in -in token.der -digest " + test::to_hex(imprint) +
                                   " -CAfile ca.pem -untrusted tsa.pem");
  EXPECT_NE(verify.find("Verification: OK"), std::string::npos) << verify;
  EXPECT_NE(shell("pdfsig -nssdir sql:nss ts.pdf").find("Signature is Valid."), std::string::npos);

  // The callback's own error comes back unchanged.
  TimestampCallback refusing = [](ByteView) -> Result<std::vector<std::uint8_t>> {
    return std::unexpected(SignError::signing("the time-stamp service is unreachable"));
  };
  auto refused = sign("field-clean.pdf", "x.pdf", o, "rsa", std::nullopt, refusing);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the time-stamp service is unreachable");
}

// A PDF with a cross-reference table made of the given objects (object 1 first).
std::string assemble(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) out += fmt::format("{:010} 00000 n \n", offset);
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

const std::vector<std::string> form_objects = {
    "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R /Perms << /UR3 12 0 R >> >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots 5 0 R >>",
    "<< /Fields 6 0 R /DA (/Helv 0 Tf 0 g) >>",
    "[7 0 R 9 0 R 10 0 R]",
    "[7 0 R 8 0 R 9 0 R 10 0 R 11 0 R << /FT /Sig /T (inline) /Subtype /Widget /Rect [0 0 9 9] >>]",
    "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Signature1) /V 12 0 R /Rect [0 0 9 9] /P 3 0 R >>",
    "<< /FT /Sig /T (nowidget) >>",
    "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Signature3) /V (text) /Rect [0 0 9 9] /P 3 0 R >>",
    "<< /Type /Annot /Subtype /Widget /FT /Sig /T (empty) /Rect [120 80 20 40] /P 3 0 R >>",
    "<< /FT /Sig /T (nowidget2) /Kids [] >>",
    "<< /Type /Sig /Contents <00> /ByteRange [0 1 2 3] >>",
};

TEST_F(SignDocument, RefusalsAndWhatIsWritten) {
  const std::string original = assemble(form_objects);
  const std::vector<std::uint8_t> bytes(original.begin(), original.end());
  const auto id = identity("rsa");
  auto document = open(bytes);
  const auto failure = [&](const SignOptions& o) {
    auto result = sign_document(document, id, o);
    return result ? std::string("signed") : result.error().message();
  };
  SignOptions o = options();
  for (auto [name, message] : std::vector<std::pair<std::string, std::string>>{
           {"Signature1", "the field Signature1 is already signed"},
           {"Signature3", "the value of the field Signature3 is not a signature"},
           {"inline", "the field is not an indirect object"},
           {"nowidget", "the field has no widget"},
           {"signature1", "there is no signature field signature1"}}) {
    o.field_name = name;
    EXPECT_EQ(failure(o), message);
  }
  o.field_name.reset();
  o.page_index = 1;
  EXPECT_EQ(failure(o), "page 2 does not exist");

  // A new field: named after the free number, added to the indirect /Annots
  // array (the page itself untouched) and to a now direct /Fields.
  o.page_index = 0;
  o.certify = true;
  o.rect = std::array<double, 4>{20, 20, 220, 70};
  auto signed_bytes = sign_document(document, id, o);
  ASSERT_TRUE(signed_bytes) << signed_bytes.error().message();
  EXPECT_EQ(std::string(signed_bytes->begin(), signed_bytes->begin() + original.size()), original);
  auto result = open(*signed_bytes);
  std::set<std::uint32_t> changed;
  for (std::uint32_t n : {1u, 2u, 3u, 4u, 5u, 6u}) {
    if (result.xref_entry(n) != document.xref_entry(n)) changed.insert(n);
  }
  EXPECT_EQ(changed, (std::set<std::uint32_t>{1, 4, 5})) << "catalog, form and annotation array";
  auto fields = signature_fields(result);
  ASSERT_FALSE(fields.empty());
  const SignatureField& added = fields.back();
  EXPECT_EQ(added.name, "Signature2");
  EXPECT_EQ(added.dictionary.get_integer("F"), 132);
  const cos::Dictionary form = *result.get_dictionary(cos::Object::reference(4));
  EXPECT_TRUE(form.get("Fields")->is_array());
  EXPECT_EQ(form.get_integer("SigFlags"), 3);
  const cos::Dictionary catalog = *result.get_dictionary(cos::Object::reference(1));
  const cos::Dictionary* perms = catalog.get("Perms")->as_dictionary();
  ASSERT_EQ(perms->size(), 1u);
  const auto signature = added.dictionary.get_reference("V");
  EXPECT_EQ(perms->get_reference("DocMDP"), signature);
  // Object numbers in the order signature, widget, appearance.
  EXPECT_EQ(added.id.number, signature->number + 1);
  const auto appearance = result.get_dictionary(*added.dictionary.get("AP"))->get_reference("N");
  EXPECT_GT(appearance->number, added.id.number);
  // The signing time is both /M and the new /ModDate.
  const cos::Dictionary sig = *result.get_dictionary(cos::Object(*signature));
  const cos::Dictionary info = *result.get_dictionary(*result.trailer.get("Info"));
  EXPECT_EQ(sig.get("M")->as_string()->bytes, date);
  EXPECT_EQ(info.get("ModDate")->as_string()->bytes, date);

  // An existing field: its normalised rectangle, /SigFlags on the form.
  o = options();
  o.field_name = "empty";
  o.new_field_name = "ignored";
  signed_bytes = sign_document(document, id, o);
  ASSERT_TRUE(signed_bytes) << signed_bytes.error().message();
  result = open(*signed_bytes);
  const auto after = signature_fields(result);
  auto field = std::ranges::find(after, std::string("empty"), &SignatureField::name);
  ASSERT_NE(field, after.end());
  const auto appearance_id = result.get_dictionary(*field->dictionary.get("AP"))->get_reference("N");
  const auto form_xobject = result.get_object(appearance_id->number);
  const cos::Array* bbox = form_xobject->as_stream()->dict.get("BBox")->as_array();
  EXPECT_EQ((*bbox)[2].as_number(), 100);
  EXPECT_EQ((*bbox)[3].as_number(), 40);

  document.remove_encryption();
  EXPECT_EQ(failure(o), "save the document's new security settings before signing it");
}

TEST_F(SignDocument, VisibleAppearanceFontsAndDrawing) {
  SignOptions o = options();
  o.field_name = "Approval";
  ASSERT_TRUE(sign("field-clean.pdf", "latin.pdf", o));
  ASSERT_TRUE(sign("field-clean.pdf", "cyr.pdf", o, "cyr"));
  const std::string latin = shell("pdffonts latin.pdf");
  EXPECT_NE(latin.find("Helvetica"), std::string::npos) << latin;
  EXPECT_EQ(latin.find("yes yes"), std::string::npos) << latin;
  const std::string cyrillic = shell("pdffonts cyr.pdf");
  EXPECT_NE(cyrillic.find("Inter"), std::string::npos) << cyrillic;
  EXPECT_NE(cyrillic.find(" yes "), std::string::npos) << cyrillic;
  auto refused = sign("field-clean.pdf", "zh.pdf", o, "zh");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "not supported: the standard fonts can't draw \"王\" (U+738B) in the signer's name of the visible "
            "signature; only Western European characters can be written there for now; sign without a visible "
            "appearance, or leave the signer's name out of it");

  // The signed page differs from the unsigned one only inside the widget,
  // [20 20 220 70] on a 300 x 300 page, drawn at 144 dpi (2 pixels a point).
  ASSERT_TRUE(pki_->step("mutool draw -q -r 144 -o before.ppm field-clean.pdf 1\n"
                         "mutool draw -q -r 144 -o after.ppm latin.pdf 1\n"));
  const auto before = pki_->file("before.ppm");
  const auto after = pki_->file("after.ppm");
  ASSERT_EQ(before.size(), after.size());
  const std::string header = "P6\n600 600\n255\n";
  ASSERT_EQ(std::string(before.begin(), before.begin() + header.size()), header);
  std::size_t inside = 0;
  std::size_t outside = 0;
  for (std::size_t i = header.size(); i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    const std::size_t pixel = (i - header.size()) / 3;
    const double x = (pixel % 600) / 2.0;
    const double y = 300 - (pixel / 600) / 2.0;
    (x >= 19.5 && x <= 220.5 && y >= 19.5 && y <= 70.5 ? inside : outside)++;
  }
  EXPECT_GT(inside, 100u);
  EXPECT_EQ(outside, 0u);
}

}  // namespace
}  // namespace quill::sign
