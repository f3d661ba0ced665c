#include "sign/signature_algorithm.hpp"

#include <gtest/gtest.h>
#include <fmt/format.h>

#include "sign/der_writer.hpp"
#include "sign/ecdsa_signature.hpp"
#include "sign/oids.hpp"
#include "sign/signature_value.hpp"
#include "sign/sign_message.hpp"
#include "sign/wordings.hpp"
#include "test_util.hpp"

namespace quill::sign {
namespace {

using test::hex;

Result<SignatureAlgorithm> parse(const DerBytes& der) {
  auto e = der_read_single(der, false);
  EXPECT_TRUE(e);
  return parse_signature_algorithm(*e);
}

std::string describe(const Result<SignatureAlgorithm>& a) {
  if (!a) return a.error().message();
  static constexpr const char* schemes[] = {"pkcs1", "pss", "ecdsa", "ed25519"};
  std::string out = schemes[a->scheme.index()];
  if (const auto* p = std::get_if<RsaPssScheme>(&a->scheme))
    out += fmt::format("(salt {}, mgf1 {})", p->salt_length, p->mgf1_digest.name());
  out += a->digest ? fmt::format(" {}", a->digest->name()) : std::string(" none");
  return out;
}

DerBytes pss(std::initializer_list<DerPart> fields) {
  const auto params = der_sequence(fields);
  return der_algorithm_identifier(oid::rsassa_pss, DerPart(params));
}

TEST(SignatureAlgorithms, TableAndExtras) {
  const auto null = der_null();
  EXPECT_EQ(describe(parse(der_algorithm_identifier("1.2.840.113549.1.1.11", DerPart(null)))), "pkcs1 SHA-256");
  EXPECT_EQ(describe(parse(der_algorithm_identifier("1.2.840.113549.1.1.11"))), "pkcs1 SHA-256");
  EXPECT_EQ(describe(parse(der_algorithm_identifier("1.2.840.113549.1.1.1"))), "pkcs1 none");
  EXPECT_EQ(describe(parse(der_algorithm_identifier("1.2.840.10045.2.1"))), "ecdsa none");
  EXPECT_EQ(describe(parse(der_algorithm_identifier("1.3.101.112"))), "ed25519 none");
  EXPECT_EQ(describe(parse(der_algorithm_identifier("0.4.0.127.0.7.1.1.4.1.3"))), "ecdsa SHA-256");
  EXPECT_EQ(describe(parse(der_algorithm_identifier("1.3.36.3.3.1.2"))), "pkcs1 RIPEMD-160");
  EXPECT_EQ(describe(parse(der_algorithm_identifier("2.16.840.1.101.3.4.3.16"))), "pkcs1 SHA3-512");
  EXPECT_EQ(describe(parse(der_algorithm_identifier("1.2.840.113549.1.1.4"))),
            "not supported: signature algorithm 1.2.840.113549.1.1.4");
  EXPECT_EQ(describe(parse(der_sequence({}))), "malformed data: empty algorithm");
}

TEST(SignatureAlgorithms, PssParameters) {
  EXPECT_EQ(describe(parse(der_algorithm_identifier(oid::rsassa_pss))), "pss(salt 20, mgf1 SHA-1) SHA-1");
  const auto null = der_null();
  EXPECT_EQ(describe(parse(der_algorithm_identifier(oid::rsassa_pss, DerPart(null)))),
            "pss(salt 20, mgf1 SHA-1) SHA-1");
  const auto sha256 = der_algorithm_identifier("2.16.840.1.101.3.4.2.1");
  const auto hash = der_tlv(0xA0, sha256);
  const auto mgf = der_tlv(0xA1, der_sequence({DerPart(der_oid(oid::mgf1)), DerPart(sha256)}));
  const auto salt32 = der_tlv(0xA2, der_integer(hex("20")));
  const auto trailer = der_tlv(0xA3, der_integer(hex("02")));
  EXPECT_EQ(describe(parse(pss({DerPart(hash), DerPart(mgf), DerPart(salt32), DerPart(trailer)}))),
            "pss(salt 32, mgf1 SHA-256) SHA-256");
  EXPECT_EQ(describe(parse(pss({DerPart(hash)}))), "pss(salt 20, mgf1 SHA-1) SHA-256");
  EXPECT_EQ(describe(parse(pss({DerPart(der_tlv(0xA2, hex("02 02 00 80")))}))), "pss(salt 128, mgf1 SHA-1) SHA-1");
  struct Case {
    DerBytes field;
    const char* error;
  } cases[] = {
      {der_tlv(0xA2, hex("02 01 80")), "malformed data: expected a small non-negative INTEGER"},
      {der_tlv(0xA2, hex("02 01 20 05 00")), "malformed data: trailing bytes after DER element"},
      {der_tlv(0xA0, der_sequence({})), "malformed data: PSS hash"},
      {der_tlv(0xA0, der_algorithm_identifier("1.2.840.113549.2.5")),
       "not supported: digest 1.2.840.113549.2.5"},
      {der_tlv(0xA1, der_sequence({DerPart(der_oid("1.2.3"))})),
       "not supported: PSS mask generation function other than MGF1"},
      {der_tlv(0xA1, der_sequence({})), "not supported: PSS mask generation function other than MGF1"},
      {der_tlv(0xA1, der_sequence({DerPart(der_oid(oid::mgf1))})), "malformed data: MGF1 hash"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(parse(pss({DerPart(c.field)}))), c.error);
}

TEST(EcdsaValues, ReadingForms) {
  std::vector<std::uint8_t> r32(32, 0x11), s32(32, 0x22);
  const auto canonical = der_sequence({DerPart(der_integer(r32)), DerPart(der_integer(s32))});
  Notes notes;
  auto v = read_ecdsa_signature(canonical, 32, notes);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->size(), 64u);
  EXPECT_TRUE(notes.empty());

  // Superfluous zeros, a missing sign byte, trailing zeros: read with E1.
  for (const auto& bytes : {der_sequence({DerPart(der_tlv(0x02, hex("00 00 01"))), DerPart(der_integer(s32))}),
                            [&] {
                              auto high = r32;
                              high[0] = 0x80;
                              return der_sequence({DerPart(der_tlv(0x02, high)), DerPart(der_integer(s32))});
                            }(),
                            [&] {
                              auto c = canonical;
                              c.push_back(0);
                              c.push_back(0);
                              return c;
                            }()}) {
    Notes n;
    auto got = read_ecdsa_signature(bytes, 32, n);
    ASSERT_TRUE(got);
    EXPECT_EQ(n, Notes{pdf::ECDSA_NOT_CANONICAL});
  }
  {
    auto trailing = canonical;
    trailing.push_back(1);
    Notes n;
    EXPECT_FALSE(read_ecdsa_signature(trailing, 32, n));
    std::vector<std::uint8_t> raw(64, 7);
    EXPECT_TRUE(read_ecdsa_signature(raw, 32, n));
    EXPECT_EQ(n, Notes{pdf::ECDSA_RAW});
    EXPECT_FALSE(read_ecdsa_signature(std::span(raw).first(63), 32, n));
  }
  {
    // 33 significant bytes: nothing, though the note stays.
    std::vector<std::uint8_t> big(33, 0x7F);
    const auto v33 = der_sequence({DerPart(der_tlv(0x02, big)), DerPart(der_integer(s32))});
    Notes n;
    EXPECT_FALSE(read_ecdsa_signature(v33, 32, n));
  }
}

TEST(EcdsaValues, StoreSignatures) {
  std::vector<std::uint8_t> raw(96, 0x42);
  auto p384 = encode_store_signature(P384Key{}, raw);
  ASSERT_TRUE(p384);
  EXPECT_LE(p384->size(), 104u);
  EXPECT_EQ((*p384)[0], 0x30);
  auto zero = raw;
  std::fill(zero.begin(), zero.begin() + 48, 0);
  EXPECT_EQ(encode_store_signature(P384Key{}, zero).error().message(),
            "the key store returned an invalid P-384 signature: signature error");
  EXPECT_EQ(encode_store_signature(P384Key{}, std::span(raw).first(95)).error().message(),
            "the key store returned an invalid P-384 signature: signature error");
  std::vector<std::uint8_t> high(64, 0xFF);  // above the P-256 order
  EXPECT_FALSE(encode_store_signature(P256Key{}, high));
  EXPECT_EQ(encode_store_signature(P521Key{}, raw).error().message(), "not supported: signing with ECDSA P-521 keys");
  EXPECT_EQ(*encode_store_signature(RsaKey{}, raw), raw);
}

TEST(SignMessages, Rendering) {
  const auto fr = [](std::string_view t) -> std::string {
    if (t == pdf::MODIFIED_PERMITTED) return "Modifié, autorisé ({}).";
    if (t == "form fill") return "remplissage";
    if (t == pdf::CHAIN_NOT_CA) return "Le certificat de {} n'est pas une AC.";
    return std::string(t);
  };
  const auto m = SignMessage::with_arguments(pdf::MODIFIED_PERMITTED,
                                             SignMessage::Wordings{{pdf::kind::FORM_FILL, pdf::kind::COMMENTS}});
  EXPECT_EQ(m.text,
            "The document has been modified since this signature was applied, but the changes are permitted (form "
            "fill, comments).");
  EXPECT_EQ(render_message(m, fr), "Modifié, autorisé (remplissage, comments).");
  EXPECT_EQ(m.text, render_message(m, untranslated_lookup));
  // Two texts fill left to right; a translation that lost one "{}" gets none.
  const auto chain = SignMessage::with_arguments(pdf::CHAIN_NOT_CA, SignMessage::TwoTexts{"Sub CA", "Jane Doe"});
  EXPECT_EQ(chain.text,
            "The certificate of Sub CA is not a CA certificate that may issue certificates, so it is not used to "
            "vouch for Jane Doe.");
  EXPECT_EQ(render_message(chain, fr), "Le certificat de {} n'est pas une AC.");
  // Text arguments are never looked up.
  const auto detail = SignMessage::with_arguments(pdf::CANNOT_READ, SignMessage::Text{"form fill"});
  EXPECT_EQ(render_message(detail, fr), "The signature could not be read (form fill).");
  const auto no_placeholder = SignMessage::with_arguments(pdf::IDENTITY_VALID, SignMessage::Text{"x"});
  EXPECT_EQ(no_placeholder.text, pdf::IDENTITY_VALID);
  EXPECT_EQ(SignMessage::plain(pdf::ALTERED).text, pdf::ALTERED);
}

}  // namespace
}  // namespace quill::sign
