// The signed save and the user's trust list: a document signed through the
// session verifies, keeps its file as the prefix, is adopted as signed, and
// its verdict follows the trusted certificates.

#include <gtest/gtest.h>

#include <sign/name.hpp>
#include <sign/new_digital_id.hpp>
#include <sign/private_key.hpp>
#include <sign/verify_signatures.hpp>

#include "engine/document_loading.hpp"
#include "engine/session.hpp"
#include "engine_fixture.hpp"

namespace quill::engine {
namespace {

using namespace test;

sign::DigitalId make_signer() {
  auto key = sign::generate_ec_key();
  EXPECT_TRUE(key) << key.error().message();
  auto subject = sign::build_distinguished_name("Ann Lee", "", "", "", "");
  auto serial = sign::new_digital_id_serial("Ann Lee", 1'700'000'000);
  auto certificate = sign::build_self_signed_certificate(subject, *key, {2023, 1, 1, 0, 0, 0}, 5, serial);
  EXPECT_TRUE(certificate) << certificate.error().message();
  return sign::DigitalId{std::move(*key), std::move(*certificate), {}, std::string("Ann Lee")};
}

void fix_clock(Session& session) {
  session.clock.now = [] { return std::int64_t{1'700'000'000}; };
  session.clock.offset = [] { return std::int64_t{5 * 3600 + 30 * 60}; };
}

sign::SignRequest invisible_request() {
  sign::SignRequest request;
  request.new_field_name = "Approval";
  request.reason = "I agree";
  return request;
}

std::vector<sign::SignatureVerification> verify(const cos::BufferPtr& bytes, const TrustedCertificates& trusted) {
  auto loaded = load_with_password(bytes, std::nullopt);
  EXPECT_TRUE(loaded) << loaded.error().message();
  if (!loaded) return {};
  return sign::verify_signatures_uncached(*loaded, *bytes, trusted);
}

TEST(SignedSave, SignsTheFileAsOneUpdateDatedNowUnlessTheRequestIsDated) {
  const sign::DigitalId signer = make_signer();
  Session session;
  fix_clock(session);
  const std::string input = three_page_pdf();
  auto id = open_into(session, input);
  ASSERT_TRUE(id);

  auto signed_bytes = session.sign_document(*id, signer, invisible_request());
  ASSERT_TRUE(signed_bytes) << signed_bytes.error().message();
  const std::string out = string_of(**signed_bytes);
  EXPECT_TRUE(out.starts_with(input));
  EXPECT_EQ(session.signing_date(), "D:20231115034320+05'30'");
  EXPECT_NE(out.find(session.signing_date()), std::string::npos);
  auto verdicts = verify(*signed_bytes, {signer.certificate});
  ASSERT_EQ(verdicts.size(), 1u);
  EXPECT_TRUE(verdicts[0].is_signed);
  EXPECT_EQ(verdicts[0].field_name, "Approval");
  EXPECT_EQ(verdicts[0].validity, sign::Validity::Valid);
  // Signing hands bytes out; the open document is as it was.
  EXPECT_FALSE(session.find(*id)->modified);
  EXPECT_FALSE(session.find(*id)->is_signed());

  sign::SignRequest dated = invisible_request();
  dated.date = "D:20240115103000+01'00'";
  auto kept = session.sign_document(*id, signer, dated);
  ASSERT_TRUE(kept);
  EXPECT_NE(string_of(**kept).find("D:20240115103000+01'00'"), std::string::npos);

  EXPECT_TRUE(session.sign_document(99, signer, invisible_request()).error().is<Error::NoSuchDocument>());
  sign::SignRequest missing = invisible_request();
  missing.field_name = "Nobody";
  auto refused = session.sign_document(*id, signer, missing);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is<Error::Sign>());

  // Adopted as signed: no step leads back before the signature, and the
  // file is never written anew.
  ASSERT_TRUE(session.apply_edit(*id, op::RotatePages{{0}, 90}));
  auto resigned = session.sign_document(*id, signer, invisible_request());
  ASSERT_TRUE(resigned);
  ASSERT_TRUE(session.adopt_signed_file(*id, *resigned, "/tmp/out/signed.pdf"));
  const OpenDocument& record = *session.find(*id);
  EXPECT_TRUE(record.is_signed());
  EXPECT_EQ(record.name, "signed.pdf");
  EXPECT_TRUE(record.undo_revisions.empty());
  EXPECT_TRUE(session.rewrite_to_bytes(*id).error().is<Error::SignedDocument>());
  auto saved = session.save_to_bytes(*id);
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, *resigned);
}

TEST(TrustedCertificates, EveryOpenDocumentIsCheckedAgainstTheNewList) {
  const sign::DigitalId signer = make_signer();
  Session session;
  fix_clock(session);
  auto signed_id = open_into(session, three_page_pdf());
  auto plain_id = open_into(session, three_page_pdf());
  auto viewer_id = open_into(session, three_page_pdf());
  ASSERT_TRUE(signed_id && plain_id && viewer_id);
  auto bytes = session.sign_document(*signed_id, signer, invisible_request());
  ASSERT_TRUE(bytes);
  ASSERT_TRUE(session.adopt_signed_file(*signed_id, *bytes, std::nullopt));

  OpenDocument& signed_record = *session.find(*signed_id);
  OpenDocument& plain = *session.find(*plain_id);
  OpenDocument& viewer = *session.find(*viewer_id);
  ASSERT_EQ(signed_record.signatures->size(), 1u);
  EXPECT_NE(signed_record.signatures->at(0).validity, sign::Validity::Valid);
  viewer.document.reset();

  const std::uint64_t counter = signed_record.edit_counter;
  const render::RenderService* signed_service = signed_record.render_service.get();
  const render::RenderService* plain_service = plain.render_service.get();
  const render::RenderService* viewer_service = viewer.render_service.get();
  session.set_trusted_certificates({signer.certificate});

  ASSERT_TRUE(session.trusted_certificates);
  for (const OpenDocument* record : {&signed_record, &plain, &viewer})
    EXPECT_EQ(record->trusted_certificates, session.trusted_certificates);
  ASSERT_EQ(signed_record.signatures->size(), 1u);
  EXPECT_EQ(signed_record.signatures->at(0).validity, sign::Validity::Valid);
  EXPECT_TRUE(signed_record.is_signed());
  EXPECT_EQ(signed_record.edit_counter, counter);
  EXPECT_NE(signed_record.render_service.get(), signed_service);
  ASSERT_TRUE(plain.signatures);
  EXPECT_TRUE(plain.signatures->empty());
  EXPECT_NE(plain.render_service.get(), plain_service);
  EXPECT_EQ(viewer.render_service.get(), viewer_service);

  // A document opened now is checked against the list at once.
  auto later = open_into(session, string_of(**bytes));
  ASSERT_TRUE(later);
  ASSERT_EQ(session.find(*later)->signatures->size(), 1u);
  EXPECT_EQ(session.find(*later)->signatures->at(0).validity, sign::Validity::Valid);

  // An empty list takes the trust away again.
  session.set_trusted_certificates({});
  EXPECT_NE(signed_record.signatures->at(0).validity, sign::Validity::Valid);
}

}  // namespace
}  // namespace quill::engine
