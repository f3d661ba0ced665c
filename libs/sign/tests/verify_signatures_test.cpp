// Verification of signed documents made here and by pdfsig and mutool, and
// of copies changed after signing.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <functional>
#include <thread>

#include <annot/page_walk.hpp>
#include <fmt/format.h>
#include <cos/writer.hpp>
#include <testkit/pdf_file.hpp>

#include "openssl_pki.hpp"
#include "sign/digital_id_file.hpp"
#include "sign/modification_analysis.hpp"
#include "sign/sign_document.hpp"
#include "sign/signature_dictionary.hpp"
#include "sign/signature_fields.hpp"
#include "sign/verify_signatures.hpp"
#include "sign/wordings.hpp"

namespace quill::sign {
namespace {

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
<< /Type /Annot /Subtype /Widget /FT /Sig /T (Approval) /Rect [220 70 20 20] /P 3 0 R /F 4 >>
endobj
trailer
<< /Root 1 0 R /Size 5 >>
%%EOF
)";

using Bytes = std::vector<std::uint8_t>;

// The test certificates are made now, so signatures are dated now.
std::string now_pdf_date() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &utc);
  return text;
}

cos::Document open(const Bytes& bytes) {
  auto document = cos::Document::load(std::make_shared<const cos::Buffer>(bytes), cos::SecuritySource::none());
  EXPECT_TRUE(document) << document.error().message();
  return std::move(*document);
}

std::vector<std::string> texts(const SignatureVerification& record) {
  std::vector<std::string> out;
  for (const auto& m : record.messages) out.push_back(m.text);
  return out;
}

bool has(const SignatureVerification& record, std::string_view sentence) {
  const auto all = texts(record);
  return std::find(all.begin(), all.end(), std::string(sentence)) != all.end();
}

// Each record as the interface would list it: kind, verdict, page, signer,
// algorithm, change kinds and sentences.
std::string dump(const std::vector<SignatureVerification>& records) {
  static constexpr const char* verdicts[] = {"Valid", "Unknown", "Invalid"};
  std::string out;
  for (const auto& r : records) {
    out += r.field_name + ": " + (r.is_document_timestamp ? "timestamp" : r.is_signed ? "signature" : "unsigned") +
           ", " + verdicts[static_cast<int>(r.validity)] + ", page " +
           (r.page ? std::to_string(*r.page + 1) : std::string("-")) + ", signer " + r.signer_name.value_or("-") +
           ", " + r.algorithm.value_or("-") + ", changes";
    std::visit(
        [&](const auto& changes) {
          if constexpr (requires { changes.kinds; }) {
            for (const auto kind : changes.kinds) out += " [" + std::string(kind) + "]";
          } else {
            out += " none";
          }
        },
        r.modifications.value);
    out += "\n";
    for (const auto& t : texts(r)) out += "  " + t + "\n";
  }
  return out;
}

cos::ObjectId first_page(const cos::Document& document) {
  auto pages = annot::page_ids(document);
  EXPECT_TRUE(pages && !pages->empty());
  return pages && !pages->empty() ? pages->front() : cos::ObjectId{};
}

class VerifySignatures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pki_ = new test::OpenSslPki;
    tools_ = pki_->ok() && std::system("pdfsig -v >/dev/null 2>&1") == 0 &&
             std::system("mutool -v >/dev/null 2>&1") == 0 && std::system("qpdf --version >/dev/null 2>&1") == 0 &&
             std::system("certutil -H >/dev/null 2>&1") != 127;
    if (!tools_) return;
    test::write_text(pki_->path() / "field.pdf", field_pdf);
    tools_ = pki_->step(
        "printf 'basicConstraints=CA:FALSE\\nkeyUsage=digitalSignature,nonRepudiation\\n"
        "extendedKeyUsage=emailProtection\\nsubjectKeyIdentifier=hash\\nauthorityKeyIdentifier=keyid\\n' > plain.ext\n"
        "openssl x509 -req -in rsa.csr -CA ca.pem -CAkey ca.key -set_serial 0x8F02 -days 365 -sha256 "
        "-extfile plain.ext -out rsa-plain.pem\n"
        "openssl pkcs12 -export -inkey rsa.key -in rsa-plain.pem -certfile ca.pem -name rsa -out rsa.p12 "
        "-passout pass:pw\n"
        "openssl pkcs12 -export -inkey rsa.key -in rsa-plain.pem -name rsa -out rsa-only.p12 -passout pass:pw\n"
        "mkdir nss\n"
        "certutil -N -d sql:nss --empty-password\n"
        "certutil -A -d sql:nss -n root -t CT,C,C -i ca.pem\n"
        "pk12util -i rsa.p12 -d sql:nss -W pw -K '' >/dev/null\n"
        "qpdf field.pdf field-clean.pdf || test $? = 3\n");
    if (!tools_) return;
    auto root = parse_certificate(pki_->file("ca.der"));
    tools_ = root.has_value();
    if (root) trusted_ = new std::vector<Certificate>{*root};
  }
  static void TearDownTestSuite() {
    delete pki_;
    delete trusted_;
    pki_ = nullptr;
    trusted_ = nullptr;
  }
  void SetUp() override {
    if (!tools_) GTEST_SKIP() << "openssl, pdfsig, mutool, qpdf or certutil missing";
  }

  static std::vector<SignatureVerification> verify(const Bytes& bytes, bool trust = true) {
    const auto document = open(bytes);
    return verify_signatures_uncached(document, *document.file,
                                      trust ? std::span<const Certificate>(*trusted_) : std::span<const Certificate>());
  }
  static Bytes own_signed(SignOptions o = options()) {
    auto id = read_digital_id_file(pki_->file("rsa.p12"), "pw");
    EXPECT_TRUE(id);
    auto signed_bytes = sign_document(open(pki_->file("field-clean.pdf")), *id, o);
    EXPECT_TRUE(signed_bytes) << signed_bytes.error().message();
    return signed_bytes.value_or(Bytes{});
  }
  static SignOptions options() {
    SignOptions o;
    o.field_name = "Approval";
    o.date = now_pdf_date();
    o.reason = "Approved";
    return o;
  }
  static Bytes tool(const std::string& script, const std::string& output) {
    EXPECT_TRUE(pki_->step(script)) << script;
    return pki_->file(output);
  }
  // An incremental update made with the object model.
  template <class Edit>
  static Bytes update(const Bytes& bytes, Edit edit) {
    auto document = open(bytes);
    edit(document);
    auto saved = document.save(cos::SaveOptions{});
    EXPECT_TRUE(saved) << saved.error().message();
    return saved.value_or(cos::Buffer{});
  }

  static test::OpenSslPki* pki_;
  static std::vector<Certificate>* trusted_;
  static bool tools_;
};

test::OpenSslPki* VerifySignatures::pki_ = nullptr;
std::vector<Certificate>* VerifySignatures::trusted_ = nullptr;
bool VerifySignatures::tools_ = false;

TEST_F(VerifySignatures, OwnSignatureIsValidAndUnknownWithoutTrust) {
  const auto bytes = own_signed();
  auto records = verify(bytes);
  ASSERT_EQ(records.size(), 1u);
  const auto& r = records[0];
  EXPECT_EQ(r.validity, Validity::Valid) << dump(records);
  EXPECT_EQ(texts(r), (std::vector<std::string>{std::string(pdf::NOT_MODIFIED), std::string(pdf::IDENTITY_VALID),
                                                 std::string(pdf::SIGNER_CLOCK)}));
  EXPECT_EQ(r.field_name, "Approval");
  EXPECT_EQ(r.page, 0u);
  ASSERT_TRUE(r.rect);
  EXPECT_EQ(*r.rect, (std::array<double, 4>{20, 20, 220, 70}));
  EXPECT_TRUE(r.visible);
  EXPECT_EQ(r.signed_length, bytes.size());
  EXPECT_EQ(r.revision, 2u);
  EXPECT_EQ(r.algorithm, "RSA 2048-bit with SHA-256");
  EXPECT_EQ(r.signer_name, "Jane Doe");
  EXPECT_EQ(r.reason, "Approved");

  auto untrusted = verify(bytes, false);
  ASSERT_EQ(untrusted.size(), 1u);
  EXPECT_EQ(untrusted[0].validity, Validity::Unknown);
  EXPECT_TRUE(has(untrusted[0], pdf::IDENTITY_UNKNOWN));
}

TEST_F(VerifySignatures, UnsignedFieldIsNeverValid) {
  auto records = verify(pki_->file("field-clean.pdf"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FALSE(records[0].is_signed);
  EXPECT_EQ(records[0].validity, Validity::Unknown);
  EXPECT_TRUE(records[0].messages.empty());
  EXPECT_EQ(records[0].revision, 0u);
  EXPECT_FALSE(records[0].digest_algorithm());
}

TEST_F(VerifySignatures, TamperedCopiesAreInvalid) {
  const auto bytes = own_signed();
  const std::string text(bytes.begin(), bytes.end());
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(/ByteRange\s*\[\s*0\s+(\d+)\s+(\d+)\s+(\d+)\s*\])")));
  const std::size_t b = std::stoul(m[1]), c = std::stoul(m[2]), d = std::stoul(m[3]);

  // A byte of each signed range.
  for (std::size_t at : {std::size_t{20}, c + d - 10}) {
    auto copy = bytes;
    copy[at] = copy[at] == 'x' ? 'y' : 'x';
    if (at == 20) copy[at] = copy[at] == '\n' ? ' ' : copy[at];
    auto records = verify(copy);
    ASSERT_EQ(records.size(), 1u) << at;
    EXPECT_EQ(records[0].validity, Validity::Invalid) << dump(records);
  }
  // The signature value inside /Contents: flip a digit near the end of the
  // CMS (the signer's signature value lies there, before the zero padding).
  {
    auto copy = bytes;
    std::size_t last = c - 2;
    while (last > b && copy[last] == '0') --last;
    copy[last - 4] = copy[last - 4] == '1' ? '2' : '1';
    auto records = verify(copy);
    EXPECT_EQ(records[0].validity, Validity::Invalid) << dump(records);
  }
  // A byte range that no longer matches the file.
  {
    std::string changed = text;
    const std::string range = m.str(0);
    std::string other = "/ByteRange [0 " + std::to_string(b) + " " + std::to_string(c + 1) + " " + std::to_string(d - 1) + "]";
    other.resize(range.size(), ' ');
    changed.replace(m.position(0), range.size(), other);
    auto records = verify(Bytes(changed.begin(), changed.end()));
    EXPECT_EQ(records[0].validity, Validity::Invalid);
    EXPECT_EQ(texts(records[0]), std::vector<std::string>{std::string(pdf::BYTE_RANGE_NOT_EXCLUSIVE)}) << dump(records);
  }
  // A full rewrite by qpdf.
  {
    test::write_file(pki_->path() / "own.pdf", bytes);
    auto rewritten = tool("qpdf own.pdf rewritten.pdf || test $? = 3\n", "rewritten.pdf");
    auto records = verify(rewritten);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].validity, Validity::Valid) << dump(records);
  }
}

TEST_F(VerifySignatures, ChangesAfterSigningAreJudged) {
  const auto bytes = own_signed();
  // White space only.
  {
    auto copy = bytes;
    copy.insert(copy.end(), {'\n', ' ', '\r', '\n'});
    auto records = verify(copy);
    EXPECT_EQ(records[0].validity, Validity::Valid) << dump(records);
    EXPECT_TRUE(has(records[0], pdf::NOT_MODIFIED));
  }
  auto add_comment = [](cos::Document& document) {
    cos::Dictionary note;
    note.set("Type", cos::Object::new_name("Annot"));
    note.set("Subtype", cos::Object::new_name("Text"));
    note.set("Rect", cos::Object(cos::Array{cos::Object(10), cos::Object(10), cos::Object(30), cos::Object(30)}));
    const auto number = document.add_dictionary(std::move(note));
    const auto id = first_page(document);
    auto page = document.get_dictionary(cos::Object(id));
    ASSERT_TRUE(page);
    const auto annots_object = document.resolve(*page->get("Annots"));
    ASSERT_TRUE(annots_object && annots_object->as_array());
    auto annots = *annots_object->as_array();
    annots.push_back(cos::Object::reference(number));
    page->set("Annots", cos::Object(std::move(annots)));
    document.set_object(id.number, id.generation, cos::Object(std::move(*page)));
  };
  {
    auto records = verify(update(bytes, add_comment));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].validity, Validity::Valid) << dump(records);
    EXPECT_EQ(records[0].modifications, (Modifications{Modifications::Permitted{{pdf::kind::COMMENTS}}}));
  }
  {
    auto records = verify(update(bytes, [](cos::Document& document) {
      const auto id = first_page(document);
      auto page = document.get_dictionary(cos::Object(id));
      ASSERT_TRUE(page);
      page->set("MediaBox", cos::Object(cos::Array{cos::Object(0), cos::Object(0), cos::Object(400), cos::Object(400)}));
      document.set_object(id.number, id.generation, cos::Object(std::move(*page)));
    }));
    EXPECT_EQ(records[0].validity, Validity::Invalid) << dump(records);
    EXPECT_EQ(records[0].modifications, (Modifications{Modifications::NotPermitted{{pdf::kind::PAGE_CONTENT}}}));
  }
  // Certified at each level, then a comment.
  for (std::uint8_t level : {1, 2, 3}) {
    SignOptions o = options();
    o.certify = true;
    o.permission_level = level;
    auto records = verify(update(own_signed(o), add_comment));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].is_certification);
    EXPECT_EQ(records[0].docmdp_permission, level);
    EXPECT_EQ(records[0].validity, level == 3 ? Validity::Valid : Validity::Invalid) << int(level) << dump(records);
  }
  // A signed field re-pointed at a copy of its dictionary with another reason.
  {
    auto records = verify(update(bytes, [](cos::Document& document) {
      const auto fields = signature_fields(document);
      ASSERT_EQ(fields.size(), 1u);
      const auto field_id = fields[0].id;
      auto field = document.get_dictionary(cos::Object(field_id));
      ASSERT_TRUE(field);
      const auto value = field->get_reference("V");
      ASSERT_TRUE(value);
      auto signature = document.get_dictionary(cos::Object(*value));
      signature->set("Reason", cos::Object::new_string("Rejected"));
      const auto copy = document.add_dictionary(std::move(*signature));
      field->set("V", cos::Object::reference(copy));
      document.set_object(field_id.number, field_id.generation, cos::Object(std::move(*field)));
    }));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].validity, Validity::Valid) << dump(records);
    EXPECT_EQ(records[0].reason, "Approved");
  }
}

TEST_F(VerifySignatures, FormFillAfterApprovalAndCertification) {
  // The signature field beside a text field with a value.
  std::string form(field_pdf);
  form.replace(form.find("/Fields [4 0 R]"), 15, "/Fields [4 0 R 5 0 R]");
  form.replace(form.find("/Annots [4 0 R]"), 15, "/Annots [4 0 R 5 0 R]");
  form.replace(form.find("trailer"), 7,
               "5 0 obj\n<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /V (Ann) /Rect [20 100 200 120] "
               "/P 3 0 R >>\nendobj\ntrailer");
  test::write_text(pki_->path() / "form.pdf", form);
  ASSERT_TRUE(pki_->step("qpdf form.pdf form-clean.pdf || test $? = 3\n"));
  auto id = read_digital_id_file(pki_->file("rsa.p12"), "pw");
  ASSERT_TRUE(id);
  auto fill = [](cos::Document& document) {
    for (const auto number : document.object_numbers()) {
      auto field = document.get_dictionary(cos::Object::reference(number));
      if (!field || !field->get("FT") || !field->get("FT")->is_name("Tx")) continue;
      field->set("V", cos::Object::new_string("Bea"));
      document.set_object(number, document.generation_of(number), cos::Object(std::move(*field)));
    }
  };
  struct Case {
    bool certify;
    std::uint8_t level;
    Validity validity;
    Modifications modifications;
  } cases[] = {
      {false, 2, Validity::Valid, {Modifications::Permitted{{pdf::kind::FORM_FILL}}}},
      {true, 1, Validity::Invalid, {Modifications::NotPermitted{{pdf::kind::FORM_FILL}}}},
      {true, 2, Validity::Valid, {Modifications::Permitted{{pdf::kind::FORM_FILL}}}},
      {true, 3, Validity::Valid, {Modifications::Permitted{{pdf::kind::FORM_FILL}}}},
  };
  for (const auto& c : cases) {
    SignOptions o = options();
    o.certify = c.certify;
    o.permission_level = c.level;
    auto signed_bytes = sign_document(open(pki_->file("form-clean.pdf")), *id, o);
    ASSERT_TRUE(signed_bytes) << signed_bytes.error().message();
    auto records = verify(update(*signed_bytes, fill));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].modifications, c.modifications) << c.certify << int(c.level) << dump(records);
    EXPECT_EQ(records[0].validity, c.validity) << c.certify << int(c.level) << dump(records);
  }
}

TEST_F(VerifySignatures, PdfsigAddsASignatureAfterOurs) {
  test::write_file(pki_->path() / "own.pdf", own_signed());
  const auto both = tool("pdfsig -nssdir sql:nss -add-signature -nick rsa -new-signature-field-name Second "
                         "own.pdf own-twice.pdf >/dev/null\n",
                         "own-twice.pdf");
  const auto listed = test::run(pki_->path(), "pdfsig -nssdir sql:nss own-twice.pdf");
  ASSERT_TRUE(listed);
  EXPECT_NE(listed->find("Not total document signed"), std::string::npos) << *listed;
  EXPECT_NE(listed->find("Signature #2"), std::string::npos) << *listed;
  // pdfsig puts its new field on the page but not in the form's /Fields,
  // and finds it again through the page's annotations; the field list
  // holds the form's fields only, so ours is the one record. The new
  // widget and signature count as "signature", the appearance's font
  // dictionary, of no known role, as "form fill".
  auto records = verify(both);
  ASSERT_EQ(records.size(), 1u) << dump(records);
  EXPECT_EQ(records[0].field_name, "Approval");
  EXPECT_EQ(records[0].validity, Validity::Valid) << dump(records);
  EXPECT_EQ(records[0].modifications,
            (Modifications{Modifications::Permitted{{SIGNATURE_KIND, pdf::kind::FORM_FILL}}}))
      << dump(records);
}

TEST_F(VerifySignatures, PeersSignatures) {
  // pdfsig: adbe.pkcs7.detached, no signing-time attribute.
  const auto pdfsig = tool("mutool clean field-clean.pdf g.pdf\n"
                           "pdfsig -nssdir sql:nss -sign Approval -nick rsa g.pdf by-pdfsig.pdf\n",
                           "by-pdfsig.pdf");
  auto records = verify(pdfsig);
  ASSERT_GE(records.size(), 1u);
  const auto signed_record = std::find_if(records.begin(), records.end(), [](auto& r) { return r.is_signed; });
  ASSERT_NE(signed_record, records.end());
  EXPECT_EQ(signed_record->validity, Validity::Valid) << dump(records);
  EXPECT_EQ(texts(*signed_record).back(), pdf::SIGNER_CLOCK);

  // A second signature over the first: the first permits it.
  auto id = read_digital_id_file(pki_->file("rsa.p12"), "pw");
  ASSERT_TRUE(id);
  SignOptions o = options();
  o.field_name.reset();
  auto second = sign_document(open(pdfsig), *id, o);
  ASSERT_TRUE(second) << second.error().message();
  auto both = verify(*second);
  ASSERT_EQ(both.size(), records.size() + 1) << dump(both);
  std::vector<const SignatureVerification*> signed_records;
  for (const auto& r : both)
    if (r.is_signed) signed_records.push_back(&r);
  ASSERT_EQ(signed_records.size(), 2u);
  EXPECT_EQ(signed_records[0]->validity, Validity::Valid) << dump(both);
  // The new field, widget and signature count as "signature"; the
  // appearance's new font dictionary has no known role ("form fill").
  const auto* permitted = std::get_if<Modifications::Permitted>(&signed_records[0]->modifications.value);
  ASSERT_TRUE(permitted) << dump(both);
  EXPECT_EQ(permitted->kinds.front(), SIGNATURE_KIND) << dump(both);
  EXPECT_EQ(signed_records[1]->modifications, (Modifications{Modifications::Unchanged{}}));
  EXPECT_EQ(signed_records[1]->validity, Validity::Valid) << dump(both);

  // mutool: SHA-1 with only the signer's certificate.
  const auto by_mutool = tool("mutool clean field.pdf m.pdf\n"
                              "mutool sign -s rsa-only.p12 -P pw -o by-mutool.pdf m.pdf 4\n",
                              "by-mutool.pdf");
  auto m = verify(by_mutool);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].validity, Validity::Valid) << dump(m);
  EXPECT_EQ(m[0].algorithm, "RSA 2048-bit with SHA-1") << dump(m);
}

// A file signed by @signpdf/signpdf 3.3.0 (plain placeholder,
// ETSI.CAdES.detached) over the one-field file, with a test root of its own
// (tests/data/signpdf). The placeholder writes a second /AcroForm entry into
// the catalog, naming only its new field; the object model keeps the last
// value of a repeated key, so the field list holds that field alone, while
// pdfsig also finds the unsigned "Approval" through the page's annotations.
TEST(PeerFiles, SignpdfWithItsDuplicatedAcroForm) {
  const std::filesystem::path data = QUILL_TEST_DATA;
  const auto document = open(test::read_file(data / "signpdf/by-signpdf.pdf"));
  const auto root = parse_certificate(test::read_file(data / "signpdf/ca.der"));
  ASSERT_TRUE(root);
  const std::vector<Certificate> trusted{*root};
  const auto records = verify_signatures_uncached(document, *document.file, trusted);
  ASSERT_EQ(records.size(), 1u) << dump(records);
  const auto& r = records[0];
  EXPECT_EQ(r.field_name, "Signature1");
  EXPECT_EQ(r.validity, Validity::Valid) << dump(records);
  EXPECT_EQ(r.subfilter, "ETSI.CAdES.detached");
  EXPECT_EQ(r.reason, "Checked");
  EXPECT_EQ(r.algorithm, "RSA 2048-bit with SHA-256");
  EXPECT_EQ(texts(r), (std::vector<std::string>{std::string(pdf::NOT_MODIFIED), std::string(pdf::IDENTITY_VALID),
                                                std::string(pdf::SIGNER_CLOCK)}));
  const auto untrusted = verify_signatures_uncached(document, *document.file, {});
  ASSERT_EQ(untrusted.size(), 1u);
  EXPECT_EQ(untrusted[0].validity, Validity::Unknown) << dump(untrusted);
}

// A port on 127.0.0.1 that nothing listens on just now.
int free_loopback_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

// A PDF date `seconds` from now.
std::string pdf_date_in(std::int64_t seconds) {
  const std::time_t at = std::time(nullptr) + seconds;
  std::tm utc{};
  gmtime_r(&at, &utc);
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &utc);
  return text;
}

TEST_F(VerifySignatures, RevocationAndTimeStamps) {
  ASSERT_TRUE(pki_->step(
      "mkdir -p ca/new && touch ca/index.txt && echo 1000 > ca/crlnumber\n"
      "printf '[ca]\\ndefault_ca=d\\n[d]\\ndir=ca\\ndatabase=ca/index.txt\\ncrlnumber=ca/crlnumber\\n"
      "default_md=sha256\\ndefault_crl_days=30\\ncertificate=ca.pem\\nprivate_key=ca.key\\nnew_certs_dir=ca/new\\n"
      "policy=p\\n[p]\\n' > ca.cnf\n"
      "openssl ca -config ca.cnf -revoke rsa-plain.pem 2>/dev/null\n"
      "openssl ca -config ca.cnf -gencrl -out crl.pem 2>/dev/null\n"
      "openssl crl -in crl.pem -outform DER -out crl.der\n"
      "printf '[tsa]\\ndefault_tsa=t\\n[t]\\nserial=ts-serial.txt\\nsigner_cert=tsa.pem\\nsigner_key=tsa.key\\n"
      "certs=ca.pem\\nsigner_digest=sha256\\ndefault_policy=1.2.3.4\\ndigests=sha256\\ness_cert_id_alg=sha256\\n' > ts.cnf\n"
      "echo 01 > ts-serial.txt\n"));
  // Signed a minute after the list was made, so the list applies.
  SignOptions o = options();
  o.date = pdf_date_in(60);
  const auto bytes = own_signed(o);
  const auto crl = pki_->file("crl.der");
  const auto with_store = update(bytes, [&](cos::Document& document) {
    const auto list = document.add_object(cos::Object(cos::Stream::create(cos::Dictionary{}, crl)));
    cos::Dictionary dss;
    dss.set("CRLs", cos::Object(cos::Array{cos::Object::reference(list)}));
    const auto dss_number = document.add_dictionary(std::move(dss));
    const auto root = *document.root_reference();
    auto catalog = document.get_dictionary(cos::Object(root));
    catalog->set("DSS", cos::Object::reference(dss_number));
    document.set_object(root.number, root.generation, cos::Object(std::move(*catalog)));
  });
  auto records = verify(with_store);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].validity, Validity::Invalid) << dump(records);
  ASSERT_FALSE(records[0].messages.empty());
  EXPECT_EQ(records[0].messages[0].template_, pdf::REVOKED) << dump(records);
  const auto text = pki_->output("openssl crl -in crl.pem -noout -text | grep 'Revocation Date'").value_or("");
  // "Revocation Date: Dec 18 01:20:03 2026 GMT" against "(CRL, 2026.12.18 01:20:03 UTC).".
  const std::string sentence = texts(records[0])[0];
  ASSERT_GT(sentence.size(), 14u);
  EXPECT_TRUE(sentence.starts_with("The signer's certificate has been revoked (CRL, ")) << sentence;
  EXPECT_NE(text.find(sentence.substr(sentence.size() - 14, 8)), std::string::npos) << text << sentence;
  // The store itself is a permitted change.
  const auto* permitted = std::get_if<Modifications::Permitted>(&records[0].modifications.value);
  ASSERT_TRUE(permitted) << dump(records);

  // A good OCSP answer for another signer, fetched from a responder over
  // the CA's own index on a loopback port, stopped by its pid afterwards.
  const int port = free_loopback_port();
  ASSERT_GT(port, 0);
  ASSERT_TRUE(pki_->step(fmt::format(
      "openssl ca -config ca.cnf -valid rsa.pem 2>/dev/null\n"
      "openssl pkcs12 -export -inkey rsa.key -in rsa.pem -certfile ca.pem -name rsa -out rsa-good.p12 "
      "-passout pass:pw\n"
      "openssl ocsp -index ca/index.txt -rsigner ca.pem -rkey ca.key -CA ca.pem -ndays 2 -port {0} "
      "-nrequest 1 >/dev/null 2>&1 &\n"
      "responder=$!\n"
      "for i in $(seq 1 200); do\n"
      "  openssl ocsp -issuer ca.pem -cert rsa.pem -no_nonce -url http://127.0.0.1:{0} -respout ocsp.der "
      ">/dev/null 2>&1 && break\n"
      "  sleep 0.1\n"
      "done\n"
      "kill $responder 2>/dev/null || true\n"
      "wait $responder 2>/dev/null || true\n"
      "test -s ocsp.der\n",
      port)));
  {
    auto good_id = read_digital_id_file(pki_->file("rsa-good.p12"), "pw");
    ASSERT_TRUE(good_id);
    auto good = sign_document(open(pki_->file("field-clean.pdf")), *good_id, o);
    ASSERT_TRUE(good) << good.error().message();
    const auto ocsp = pki_->file("ocsp.der");
    auto records = verify(update(*good, [&](cos::Document& document) {
      const auto response = document.add_object(cos::Object(cos::Stream::create(cos::Dictionary{}, ocsp)));
      cos::Dictionary dss;
      dss.set("OCSPs", cos::Object(cos::Array{cos::Object::reference(response)}));
      const auto root = *document.root_reference();
      auto catalog = document.get_dictionary(cos::Object(root));
      catalog->set("DSS", cos::Object(std::move(dss)));
      document.set_object(root.number, root.generation, cos::Object(std::move(*catalog)));
    }));
    ASSERT_EQ(records.size(), 1u);
    ASSERT_FALSE(records[0].messages.empty());
    EXPECT_EQ(records[0].messages[0].template_, pdf::NOT_REVOKED) << dump(records);
    EXPECT_EQ(records[0].validity, Validity::Valid) << dump(records);
  }

  // A token from the authority through the signing callback.
  auto id = read_digital_id_file(pki_->file("rsa.p12"), "pw");
  ASSERT_TRUE(id);
  TimestampCallback callback = [&](ByteView request) -> Result<std::vector<std::uint8_t>> {
    test::write_file(pki_->path() / "req.tsq", request);
    if (!pki_->step("openssl ts -reply -config ts.cnf -queryfile req.tsq -out resp.tsr 2>/dev/null\n"))
      return std::unexpected(SignError::signing("no reply"));
    return pki_->file("resp.tsr");
  };
  auto stamped = sign_document(open(pki_->file("field-clean.pdf")), *id, options(), callback);
  ASSERT_TRUE(stamped) << stamped.error().message();
  auto ts = verify(*stamped);
  ASSERT_EQ(ts.size(), 1u);
  EXPECT_TRUE(ts[0].has_timestamp);
  ASSERT_TRUE(ts[0].timestamp_time) << dump(ts);
  EXPECT_EQ(ts[0].validity, Validity::Valid) << dump(ts);
  EXPECT_EQ(ts[0].messages.back().template_, pdf::TIMESTAMP_TRUSTED);
  const auto reply = pki_->output("openssl ts -reply -in resp.tsr -text | grep 'Time stamp:'").value_or("");
  // "Time stamp: Dec 18 01:20:03 2026 GMT" against "2026.12.18 01:20:03 UTC".
  EXPECT_NE(reply.find(ts[0].timestamp_time->display().substr(11, 8)), std::string::npos) << reply;
  // Without the root in the list the token's time is unverified.
  auto untrusted = verify(*stamped, false);
  EXPECT_EQ(untrusted[0].messages.back().template_, pdf::TIMESTAMP_UNTRUSTED) << dump(untrusted);
}

// An unreferenced document timestamp appended to `bytes`, its token made by
// openssl ts with the given configuration.
Bytes with_document_timestamp(test::OpenSslPki& pki, const Bytes& bytes, const std::string& config) {
  const std::uint64_t capacity = 12000;
  auto document = open(bytes);
  SignatureDictionaryValues values;
  values.date = now_pdf_date();
  cos::Dictionary stamp = build_signature_dictionary(values, capacity);
  stamp.set("Type", cos::Object::new_name("DocTimeStamp"));
  stamp.set("SubFilter", cos::Object::new_name("ETSI.RFC3161"));
  stamp.remove("Name");
  document.add_dictionary(std::move(stamp));
  auto saved = document.save(cos::SaveOptions{});
  EXPECT_TRUE(saved);
  Bytes file = saved.value_or(cos::Buffer{});
  auto offsets = locate_signature_placeholders(file, capacity);
  EXPECT_TRUE(offsets) << (offsets ? "" : offsets.error().message());
  if (!offsets) return file;
  EXPECT_TRUE(patch_byte_range(file, *offsets));
  const Bytes covered = [&] {
    Bytes out(file.begin(), file.begin() + offsets->contents_start);
    out.insert(out.end(), file.begin() + offsets->contents_end, file.end());
    return out;
  }();
  test::write_file(pki.path() / "covered.bin", covered);
  EXPECT_TRUE(pki.step("openssl ts -query -data covered.bin -sha256 -cert -out dts.tsq\n"
                       "openssl ts -reply -config " + config + " -queryfile dts.tsq -token_out -out dts.tok 2>/dev/null\n"));
  EXPECT_TRUE(fill_contents(file, *offsets, pki.file("dts.tok")));
  return file;
}

TEST_F(VerifySignatures, DocumentTimestamps) {
  ASSERT_TRUE(pki_->step(
      "printf '[tsa]\\ndefault_tsa=t\\n[t]\\nserial=dts-serial.txt\\nsigner_cert=tsa.pem\\nsigner_key=tsa.key\\n"
      "certs=ca.pem\\nsigner_digest=sha256\\ndefault_policy=1.2.3.4\\ndigests=sha256\\ness_cert_id_alg=sha256\\n' > dts.cnf\n"
      "echo 01 > dts-serial.txt\n"));
  const auto stamped = with_document_timestamp(*pki_, pki_->file("field-clean.pdf"), "dts.cnf");
  auto records = verify(stamped);
  ASSERT_EQ(records.size(), 2u) << dump(records);
  EXPECT_FALSE(records[0].is_signed);
  const auto& r = records[1];
  EXPECT_EQ(r.field_name, "DocumentTimestamp");
  EXPECT_TRUE(r.is_document_timestamp);
  EXPECT_EQ(r.validity, Validity::Valid) << dump(records);
  EXPECT_EQ(texts(r), (std::vector<std::string>{std::string(pdf::DOC_TS_NOT_MODIFIED), std::string(pdf::DOC_TS_TRUSTED)}));
  EXPECT_EQ(r.algorithm, "RFC 3161 timestamp (SHA-256)");
  EXPECT_EQ(r.signer_name, "Test TSA");

  // A changed byte under the timestamp.
  auto tampered = stamped;
  const std::string_view name = "(Approval)";
  const auto at = std::search(tampered.begin(), tampered.end(), name.begin(), name.end());
  ASSERT_NE(at, tampered.end());
  at[1] = 'B';
  auto broken = verify(tampered);
  ASSERT_EQ(broken.size(), 2u);
  EXPECT_EQ(broken[1].validity, Validity::Invalid) << dump(broken);

  // One cache: the scan for unreferenced timestamps is reused while only
  // dictionaries change in memory, and objects changed are looked at again.
  {
    auto document = open(stamped);
    VerificationCache cache;
    EXPECT_EQ(verify_signatures(document, *document.file, *trusted_, cache).size(), 2u);
    EXPECT_EQ(cache.full_timestamp_scans(), 1u);
    cos::Dictionary extra;
    extra.set("Type", cos::Object::new_name("DocTimeStamp"));
    extra.set("SubFilter", cos::Object::new_name("ETSI.RFC3161"));
    extra.set("ByteRange", cos::Object(cos::Array{cos::Object(0), cos::Object(1), cos::Object(2)}));
    const auto extra_number = document.add_dictionary(extra);
    const auto again = verify_signatures(document, *document.file, *trusted_, cache);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(texts(again[2]), std::vector<std::string>{std::string(pdf::DOC_TS_NO_BYTE_RANGE)});
    EXPECT_EQ(texts(again[1]), texts(r));
    EXPECT_EQ(cache.full_timestamp_scans(), 1u);
    // The earlier changes and the new ones are joined: the extra timestamp
    // stops being one, the file's own one is still found.
    extra.set("Type", cos::Object::new_name("Annot"));
    document.set_object(extra_number, 0, cos::Object(extra));
    EXPECT_EQ(verify_signatures(document, *document.file, *trusted_, cache).size(), 2u);
    EXPECT_EQ(cache.full_timestamp_scans(), 1u);
    // A dictionary of the file that became a stream (still a timestamp):
    // scanned in full, nothing kept.
    const auto timestamp_number = [&] {
      for (const auto number : document.object_numbers()) {
        const auto* d = document.get_object(number)->as_dictionary();
        if (d && is_document_timestamp(*d) && number != extra_number) return number;
      }
      return 0u;
    }();
    ASSERT_NE(timestamp_number, 0u);
    auto as_stream = cos::Stream::create(*document.get_dictionary(cos::Object::reference(timestamp_number)),
                                         std::string_view{});
    document.set_object(timestamp_number, document.generation_of(timestamp_number), cos::Object(std::move(as_stream)));
    EXPECT_EQ(verify_signatures(document, *document.file, *trusted_, cache).size(), 2u);
    EXPECT_EQ(cache.full_timestamp_scans(), 2u);
    EXPECT_FALSE(cache.timestamp_scan_slot().take());
    // With repair warnings nothing is kept either.
    auto warned = open(stamped);
    warned.push_warning("repaired");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(verify_signatures(warned, *warned.file, *trusted_, cache).size(), 2u);
    EXPECT_EQ(cache.full_timestamp_scans(), 4u);
  }

  // Without the root in the list the authority is not trusted.
  auto untrusted = verify(stamped, false);
  ASSERT_EQ(untrusted.size(), 2u);
  EXPECT_EQ(untrusted[1].validity, Validity::Unknown) << dump(untrusted);
  EXPECT_TRUE(has(untrusted[1], pdf::DOC_TS_UNTRUSTED)) << dump(untrusted);
}

TEST_F(VerifySignatures, LegacyRsaSha1) {
  const std::uint64_t capacity = 600;
  auto document = open(pki_->file("field-clean.pdf"));
  SignatureDictionaryValues values;
  values.date = now_pdf_date();
  cos::Dictionary signature = build_signature_dictionary(values, capacity);
  signature.set("SubFilter", cos::Object::new_name("adbe.x509.rsa_sha1"));
  ASSERT_TRUE(pki_->step("openssl x509 -in rsa-plain.pem -outform DER -out rsa-plain.der\n"));
  const auto der = pki_->file("rsa-plain.der");
  // The first element cannot be read as a certificate; the second is the signer's.
  signature.set("Cert", cos::Object(cos::Array{cos::Object::new_string("junk", cos::StringForm::Hex),
                                               cos::Object::new_string(std::string(der.begin(), der.end()),
                                                                       cos::StringForm::Hex)}));
  const auto number = document.add_dictionary(std::move(signature));
  const auto fields = signature_fields(document);
  ASSERT_EQ(fields.size(), 1u);
  auto field = fields[0].dictionary;
  field.set("V", cos::Object::reference(number));
  document.set_object(fields[0].id.number, fields[0].id.generation, cos::Object(std::move(field)));
  auto saved = document.save(cos::SaveOptions{});
  ASSERT_TRUE(saved);
  Bytes file = *saved;
  auto offsets = locate_signature_placeholders(file, capacity);
  ASSERT_TRUE(offsets) << offsets.error().message();
  ASSERT_TRUE(patch_byte_range(file, *offsets));
  Bytes covered(file.begin(), file.begin() + offsets->contents_start);
  covered.insert(covered.end(), file.begin() + offsets->contents_end, file.end());
  test::write_file(pki_->path() / "legacy.bin", covered);
  ASSERT_TRUE(pki_->step("openssl dgst -sha1 -sign rsa.key -out legacy.sig legacy.bin\n"));
  Bytes value = {0x04, 0x82, 0x01, 0x00};
  const auto raw = pki_->file("legacy.sig");
  ASSERT_EQ(raw.size(), 256u);
  value.insert(value.end(), raw.begin(), raw.end());
  ASSERT_TRUE(fill_contents(file, *offsets, value));

  auto records = verify(file);
  ASSERT_EQ(records.size(), 1u);
  const auto& r = records[0];
  EXPECT_EQ(r.validity, Validity::Valid) << dump(records);
  EXPECT_EQ(r.algorithm, "RSA 2048-bit with SHA-1");
  EXPECT_TRUE(has(r, pdf::LEGACY_RSA_SHA1)) << dump(records);
  EXPECT_TRUE(has(r, pdf::WEAK_SHA1));

  // A signed byte changed after signing: altered, not a corrupt value.
  const std::string_view name = "(Approval)";
  const auto at = std::search(file.begin(), file.end(), name.begin(), name.end());
  ASSERT_NE(at, file.end());
  at[1] = 'B';
  auto altered = verify(file);
  ASSERT_EQ(altered.size(), 1u);
  EXPECT_EQ(texts(altered[0]), std::vector<std::string>{std::string(pdf::ALTERED)}) << dump(altered);
}

TEST_F(VerifySignatures, CacheAnswersRepeatsAndStaysCorrect) {
  const auto bytes = own_signed();
  const auto document = open(bytes);
  VerificationCache cache;
  const auto first = verify_signatures(document, *document.file, *trusted_, cache);
  const auto digests = cache.digests_computed();
  const auto revisions = cache.revisions_opened();
  const auto again = verify_signatures(document, *document.file, *trusted_, cache);
  EXPECT_EQ(cache.digests_computed(), digests);
  EXPECT_EQ(cache.revisions_opened(), revisions);
  EXPECT_EQ(texts(first[0]), texts(again[0]));

  // Same length, one signed byte changed: never answered from the cache.
  auto changed = bytes;
  changed[30] = changed[30] == 'x' ? 'y' : 'x';
  if (changed[30] == '\n') changed[30] = ' ';
  const auto other = open(changed);
  const auto after = verify_signatures(other, *other.file, *trusted_, cache);
  EXPECT_EQ(after[0].validity, Validity::Invalid);

  // Several verifications at once sharing the cache.
  VerificationCache shared;
  std::vector<std::vector<std::string>> results(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] {
      const auto list = verify_signatures(document, *document.file, *trusted_, shared);
      results[i] = texts(list.at(0));
    });
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, results[0]);
}

TEST_F(VerifySignatures, Corpus) {
  const std::filesystem::path dir = QUILL_CORPUS_DIR;
  if (!std::filesystem::exists(dir / "pdfjs/signed_verified.pdf")) GTEST_SKIP() << "no corpus";
  auto records = verify(test::read_file(dir / "pdfjs/signed_verified.pdf"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].validity, Validity::Invalid);
  EXPECT_EQ(texts(records[0]), std::vector<std::string>{std::string(pdf::BYTE_RANGE_NOT_EXCLUSIVE)});
  auto fuzzed = cos::Document::load(
      std::make_shared<const cos::Buffer>(test::read_file(dir / "pdfjs/poppler-395-0-fuzzed.pdf")),
      cos::SecuritySource::none());
  if (fuzzed) {
    const auto list = verify_signatures_uncached(*fuzzed, *fuzzed->file, *trusted_);
    EXPECT_EQ(list.size(), 1u);  // pdfsig lists one signature
    for (const auto& r : list) EXPECT_NE(r.validity, Validity::Valid);
  }
  auto no_field = verify(test::read_file(dir / "pdfjs/160F-2019.pdf"));
  EXPECT_TRUE(no_field.empty());

  // Every corpus file: no crash, nothing Valid from an unknown signer, and as
  // many records as pdfsig lists signatures wherever it opens the file.
  std::size_t compared = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.file_size() > (64u << 20)) continue;
    const auto bytes = test::read_file(entry.path());
    auto document = cos::Document::load(std::make_shared<const cos::Buffer>(bytes), cos::SecuritySource::none());
    if (!document) continue;
    const auto records = verify_signatures_uncached(*document, *document->file, *trusted_);
    for (const auto& r : records) EXPECT_NE(r.validity, Validity::Valid) << entry.path();
    const std::string path = entry.path().string();
    if (path.find('\'') != std::string::npos) continue;
    const auto listed = test::run(dir, "pdfsig '" + path + "' 2>/dev/null; true");
    if (!listed || (listed->find("Digital Signature Info of") == std::string::npos &&
                    listed->find("does not contain any signatures") == std::string::npos))
      continue;
    std::size_t signatures = 0;
    for (auto at = listed->find("Signature #"); at != std::string::npos; at = listed->find("Signature #", at + 1))
      ++signatures;
    EXPECT_EQ(records.size(), signatures) << path;
    ++compared;
  }
  EXPECT_GT(compared, 0u);
}

TEST(DocMdpLevel, PermissionValues) {
  struct Case {
    std::string p;
    std::optional<std::uint8_t> level;
  } cases[] = {{"/P 0", 1}, {"/P -4", 1}, {"/P 7", 3}, {"/P 2.0", 2}, {"/P 2.5", 2}, {"", 2}, {"/P 3", 3}};
  for (const auto& c : cases) {
    const std::string pdf = "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n<< /Type /Pages "
                            "/Kids [] /Count 0 >>\nendobj\n3 0 obj\n<< /Type /Sig /Reference [<< /Type /SigRef "
                            "/TransformMethod /DocMDP /TransformParams << " +
                            c.p + " /V /1.2 >> >>] >>\nendobj\ntrailer\n<< /Root 1 0 R /Size 4 >>\n%%EOF\n";
    const auto document = open(Bytes(pdf.begin(), pdf.end()));
    auto signature = document.get_dictionary(cos::Object::reference(3));
    ASSERT_TRUE(signature);
    EXPECT_EQ(docmdp_level(document, *signature), c.level) << c.p;
  }
}

}  // namespace
}  // namespace quill::sign

namespace quill::sign {
namespace {

// A one-field file whose signature dictionary has the given contents and a
// byte range made from the offsets of the contents' angle brackets.
struct RangeFile {
  Bytes bytes;
  std::size_t b = 0, c = 0;
};

RangeFile range_file(std::string_view contents, const std::function<std::string(std::size_t, std::size_t, std::size_t)>& range) {
  const std::string head = "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [3 0 R] >> >>\nendobj\n"
                           "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"
                           "3 0 obj\n<< /FT /Sig /T (S) /V << /Type /Sig /SubFilter /adbe.pkcs7.detached /ByteRange ";
  const std::string placeholder(64, ' ');
  const std::string middle = " /Contents ";
  const std::string tail = " >> >>\nendobj\ntrailer\n<< /Root 1 0 R /Size 4 >>\n%%EOF\n";
  std::string text = head + placeholder + middle + "<" + std::string(contents) + ">" + tail;
  const std::size_t b = head.size() + placeholder.size() + middle.size();
  const std::size_t c = b + contents.size() + 2;
  std::string numbers = range(b, c, text.size());
  numbers.resize(placeholder.size(), ' ');
  text.replace(head.size(), placeholder.size(), numbers);
  return {Bytes(text.begin(), text.end()), b, c};
}

std::vector<std::string> range_verdict(const RangeFile& file) {
  const auto document = open(file.bytes);
  const auto records = verify_signatures_uncached(document, *document.file, {});
  EXPECT_EQ(records.size(), 1u);
  return records.empty() ? std::vector<std::string>{} : texts(records[0]);
}

TEST(ByteRangeRules, RefusalsInOrder) {
  const std::string none(pdf::NO_BYTE_RANGE), mismatch(pdf::BYTE_RANGE_MISMATCH),
      not_exclusive(pdf::BYTE_RANGE_NOT_EXCLUSIVE), not_hex(pdf::CONTENTS_NOT_HEX);
  using F = std::function<std::string(std::size_t, std::size_t, std::size_t)>;
  const auto n = [](std::size_t v) { return std::to_string(v); };
  struct Case {
    const char* name;
    std::string contents;
    F range;
    std::string sentence;
  } cases[] = {
      {"three numbers", "3082", [&](auto b, auto c, auto) { return "[0 " + n(b) + " " + n(c) + "]"; }, none},
      {"negative", "3082", [&](auto b, auto, auto) { return "[0 " + n(b) + " -1 5]"; }, none},
      {"past the end", "3082", [&](auto b, auto c, auto s) { return "[0 " + n(b) + " " + n(c) + " " + n(s - c + 1) + "]"; }, mismatch},
      {"no gap", "3082", [&](auto b, auto, auto s) { return "[0 " + n(b) + " " + n(b) + " " + n(s - b) + "]"; }, mismatch},
      {"gap of one", "3082", [&](auto b, auto, auto s) { return "[0 " + n(b) + " " + n(b + 1) + " " + n(s - b - 1) + "]"; }, mismatch},
      {"not from zero", "3082", [&](auto b, auto c, auto s) { return "[1 " + n(b - 1) + " " + n(c) + " " + n(s - c) + "]"; }, mismatch},
      {"shifted", "3082", [&](auto b, auto c, auto s) { return "[0 " + n(b) + " " + n(c + 1) + " " + n(s - c - 1) + "]"; }, not_exclusive},
      {"not hex", "</X 1>", [&](auto b, auto c, auto s) { return "[0 " + n(b) + " " + n(c) + " " + n(s - c) + "]"; }, not_hex},
  };
  for (const auto& c : cases) {
    const auto verdict = range_verdict(range_file(c.contents, c.range));
    EXPECT_EQ(verdict, std::vector<std::string>{c.sentence}) << c.name;
  }
}

TEST(ByteRangeRules, AcceptedRangesReachTheContents) {
  const auto n = [](std::size_t v) { return std::to_string(v); };
  // Reals are truncated; white space inside the hex digits is skipped; the
  // second range need not reach the end of the file.
  for (const auto& [contents, range] :
       std::vector<std::pair<std::string, std::function<std::string(std::size_t, std::size_t, std::size_t)>>>{
           {"3082\n0A", [&](auto b, auto c, auto s) { return "[0.9 " + n(b) + " " + n(c) + ".7 " + n(s - c) + "]"; }},
           {"308", [&](auto b, auto c, auto s) { return "[0 " + n(b) + " " + n(c) + " " + n(s - c - 10) + "]"; }},
       }) {
    const auto file = range_file(contents, range);
    const auto document = open(file.bytes);
    const auto records = verify_signatures_uncached(document, *document.file, {});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].validity, Validity::Invalid);
    ASSERT_EQ(records[0].messages.size(), 1u);
    EXPECT_EQ(records[0].messages[0].template_, pdf::CANNOT_READ) << texts(records[0])[0];
    EXPECT_GT(records[0].signed_length, file.c);
    EXPECT_EQ(records[0].revision, 1u);
  }
}

TEST(SignatureRecords, FieldsPagesRectanglesAndTimestamps) {
  // Five pages (objects 3 to 7); widget A is listed on the second and the
  // fifth, widget B nowhere but names the third with /P.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R] >> >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Count 5 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Annots [10 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Annots [10 0 R] >>",
      "null", "null",
      "<< /FT /Sig /T (A) /Subtype /Widget /Rect [0 0 0.5 10] >>",
      "<< /FT /Sig /T (B) /Subtype /Widget /Rect [100 200 50 180] /P 5 0 R >>",
      "<< /FT /Sig /T (C) /V << /Type /Sig /ByteRange [0 1 2] >> >>",
      "<< /FT /Sig /T (D) /V 99 0 R >>",
      "<< /FT /Sig /T (E) /V 15 0 R >>",
      "<< /Type /DocTimeStamp /SubFilter /ETSI.RFC3161 /ByteRange [0 1 2] >>",
      "<< /Type /DocTimeStamp /SubFilter /ETSI.RFC3161 /ByteRange [0 1 2] >>",
      "<< /Type /DocTimeStamp /SubFilter (ETSI.RFC3161) /ByteRange [0 1 2] >>",
      "<< /SubFilter /ETSI.RFC3161 /ByteRange [0 1 2] >>",
      "<< /Type /Sig /SubFilter /ETSI.RFC3161 >>",
  };
  const std::string text = testkit::assemble_pdf(objects);
  const auto document = open(Bytes(text.begin(), text.end()));
  const auto records = verify_signatures_uncached(document, *document.file, {});
  ASSERT_EQ(records.size(), 6u) << dump(records);
  const auto& a = records[0];
  EXPECT_EQ(a.field_name, "A");
  EXPECT_EQ(a.page, 4u);
  EXPECT_FALSE(a.visible);
  EXPECT_FALSE(a.is_signed);
  const auto& b = records[1];
  EXPECT_EQ(b.page, 2u);
  EXPECT_EQ(b.rect, (std::array<double, 4>{50, 180, 100, 200}));
  EXPECT_TRUE(b.visible);
  // A direct /V is signed; a /V naming a missing object is not.
  EXPECT_TRUE(records[2].is_signed);
  EXPECT_EQ(texts(records[2]), std::vector<std::string>{std::string(pdf::NO_BYTE_RANGE)});
  EXPECT_FALSE(records[2].digest_algorithm());
  EXPECT_EQ(records[2].revision, 0u);
  EXPECT_FALSE(records[2].page);
  EXPECT_FALSE(records[3].is_signed);
  EXPECT_EQ(records[3].validity, Validity::Unknown);
  // A timestamp named by a field is verified as that field only; the one
  // no field names comes last. A string /SubFilter, a missing /Type or a
  // missing /ByteRange is no timestamp to find.
  EXPECT_TRUE(records[4].is_document_timestamp);
  EXPECT_EQ(texts(records[4]), std::vector<std::string>{std::string(pdf::DOC_TS_NO_BYTE_RANGE)});
  EXPECT_EQ(records[5].field_name, "DocumentTimestamp");
  EXPECT_TRUE(records[5].is_signed && records[5].is_document_timestamp && records[5].has_timestamp);
  EXPECT_EQ(records[5].subfilter, "ETSI.RFC3161");
  EXPECT_FALSE(records[5].page);
  for (const auto& r : records) EXPECT_NE(r.validity, Validity::Valid);
}

}  // namespace
}  // namespace quill::sign
