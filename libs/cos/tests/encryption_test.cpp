#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <crypt/file_identifier.hpp>

#include "cos/document.hpp"
#include "cos/encryption.hpp"
#include "cos/object.hpp"
#include "cos/parser.hpp"
#include "load_fixture.hpp"

using namespace quill;
using load_fixture::buffer_of;
using load_fixture::quoted;
using load_fixture::run;
using load_fixture::TempDir;

namespace {

crypt::ByteView view_of(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

std::shared_ptr<const crypt::SecurityHandler> new_handler(crypt::Algorithm algorithm, bool encrypt_metadata = true) {
  crypt::EncryptionOptions options;
  options.seed.fill(7);
  options.user_password = "u";
  options.owner_password = "o";
  options.algorithm = algorithm;
  options.encrypt_metadata = encrypt_metadata;
  return std::make_shared<const crypt::SecurityHandler>(
      crypt::SecurityHandler::create(options, view_of("0123456789abcdef")));
}

cos::Object parse(std::string_view text) {
  cos::parser::Cursor cursor(text);
  auto object = cos::parser::parse_object(cursor);
  EXPECT_TRUE(object) << text;
  return object ? std::move(*object) : cos::Object();
}

cos::Object stream_object(std::string_view dict_text, std::string_view data) {
  cos::Object dict = parse(dict_text);
  return cos::Object(cos::Stream::create(*dict.as_dictionary(), data));
}

std::string serialised(const cos::Object& object) {
  cos::Bytes out;
  object.write(out);
  return out;
}

const cos::String& string_at(const cos::Object& dict, std::string_view key) {
  return *dict.dictionary_or_stream_dict()->get(key)->as_string();
}

std::string data_of(const cos::Object& stream) { return std::string(stream.as_stream()->data.view()); }

constexpr auto Decrypt = cos::CryptMode::Decrypt;
constexpr auto EncryptLoaded = cos::CryptMode::EncryptLoaded;
constexpr auto EncryptNew = cos::CryptMode::EncryptNew;

}  // namespace

// ---- crypt_object ----

TEST(CryptObject, StringsRoundTripAndLiteralBecomesHexWhenEncrypted) {
  auto handler = new_handler(crypt::Algorithm::Aes128);
  cos::Object original = parse("[(secret) <414243> << /K (inner) >> 5 /N]");
  cos::Object encrypted = cos::crypt_object(original, *handler, 12, 0, EncryptLoaded);

  const auto& items = *encrypted.as_array();
  EXPECT_EQ(items[0].as_string()->form, cos::StringForm::Hex);
  EXPECT_EQ(items[1].as_string()->form, cos::StringForm::Hex);
  EXPECT_NE(items[0].as_string()->bytes, "secret");
  EXPECT_EQ(items[3], original.as_array()->at(3));
  EXPECT_EQ(items[4], original.as_array()->at(4));
  // The input is not changed.
  EXPECT_EQ(original.as_array()->at(0).as_string()->bytes, "secret");

  cos::Object decrypted = cos::crypt_object(encrypted, *handler, 12, 0, Decrypt);
  EXPECT_EQ(decrypted.as_array()->at(0).as_string()->bytes, "secret");
  EXPECT_EQ(decrypted.as_array()->at(1).as_string()->bytes, "ABC");
  EXPECT_EQ(string_at(decrypted.as_array()->at(2), "K").bytes, "inner");
  // Decryption keeps the form it finds.
  EXPECT_EQ(decrypted.as_array()->at(1).as_string()->form, cos::StringForm::Hex);

  cos::String literal{cos::Bytes("abc"), cos::StringForm::Literal};
  cos::Object kept = cos::crypt_object(cos::Object(literal), *handler, 12, 0, Decrypt);
  EXPECT_EQ(kept.as_string()->form, cos::StringForm::Literal);

  // The key depends on the object.
  EXPECT_NE(cos::crypt_object(original, *handler, 13, 0, EncryptLoaded), encrypted);
}

TEST(CryptObject, SignatureContentsStayAsTheyAre) {
  auto handler = new_handler(crypt::Algorithm::Rc4_128);
  struct Case {
    const char* dict;
    bool exempt;
  };
  const Case cases[] = {
      {"<< /Type /Sig /Contents <00112233> /ByteRange [0 1 2 3] /M (D:2020) >>", true},
      {"<< /Type /DocTimeStamp /Contents <00112233> /M (D:2020) >>", true},
      {"<< /Contents <00112233> /ByteRange [0 1 2 3] /M (D:2020) >>", true},
      // A widget's /Contents is ordinary text.
      {"<< /Type /Sig /Subtype /Widget /Contents <00112233> /ByteRange [0 1 2 3] /M (D:2020) >>", false},
      {"<< /Contents <00112233> /M (D:2020) >>", false},
      {"<< /Type /Annot /Contents <00112233> /ByteRange [0 1 2 3] /M (D:2020) >>", false},
  };
  for (const Case& c : cases) {
    cos::Object dict = parse(c.dict);
    cos::Object out = cos::crypt_object(dict, *handler, 4, 0, Decrypt);
    EXPECT_EQ(string_at(out, "Contents").bytes == string_at(dict, "Contents").bytes, c.exempt) << c.dict;
    // Every other string is processed.
    EXPECT_NE(string_at(out, "M").bytes, "D:2020") << c.dict;
  }
  // The rule is for dictionaries, not stream dictionaries.
  cos::Object stream = stream_object("<< /Type /Sig /Contents <00112233> /ByteRange [0 1] >>", "data");
  cos::Object out = cos::crypt_object(stream, *handler, 4, 0, Decrypt);
  EXPECT_NE(string_at(out, "Contents").bytes, string_at(stream, "Contents").bytes);
}

TEST(CryptObject, CrossReferenceAndClearMetadataStreamsKeepTheirData) {
  auto clear_metadata = new_handler(crypt::Algorithm::Aes128, false);
  auto with_metadata = new_handler(crypt::Algorithm::Aes128, true);

  cos::Object xref = stream_object("<< /Type /XRef /ID [(a)] >>", "rows of the index");
  for (cos::CryptMode mode : {EncryptLoaded, Decrypt}) {
    cos::Object out = cos::crypt_object(xref, *with_metadata, 9, 0, mode);
    EXPECT_EQ(out, xref);  // the /ID string too
  }
  cos::Object out;

  cos::Object metadata = stream_object("<< /Type /Metadata /Subtype /XML /Title (t) >>", "<xmp/>");
  out = cos::crypt_object(metadata, *clear_metadata, 9, 0, EncryptLoaded);
  EXPECT_EQ(data_of(out), "<xmp/>");
  // Its dictionary's strings are encrypted all the same.
  EXPECT_EQ(string_at(out, "Title").form, cos::StringForm::Hex);
  EXPECT_NE(string_at(out, "Title").bytes, "t");

  out = cos::crypt_object(metadata, *with_metadata, 9, 0, EncryptLoaded);
  EXPECT_NE(data_of(out), "<xmp/>");
  EXPECT_EQ(data_of(cos::crypt_object(out, *with_metadata, 9, 0, Decrypt)), "<xmp/>");
}

TEST(CryptObject, IdentityCryptFilterLeavesDataAloneUntilANewPasswordDropsIt) {
  auto handler = new_handler(crypt::Algorithm::Aes128);
  cos::Object stream =
      stream_object("<< /Filter [/Crypt /FlateDecode] /DecodeParms [<< /Name /Identity >> null] >>", "xyz");

  cos::Object loaded = cos::crypt_object(stream, *handler, 3, 0, Decrypt);
  EXPECT_EQ(data_of(loaded), "xyz");
  EXPECT_EQ(serialised(loaded.as_stream()->dict.get("Filter")->clone()), "[/Crypt /FlateDecode]");
  EXPECT_EQ(data_of(cos::crypt_object(stream, *handler, 3, 0, EncryptLoaded)), "xyz");

  cos::Object written = cos::crypt_object(stream, *handler, 3, 0, EncryptNew);
  const cos::Dictionary& dict = written.as_stream()->dict;
  EXPECT_EQ(serialised(*dict.get("Filter")), "[/FlateDecode]");
  EXPECT_EQ(serialised(*dict.get("DecodeParms")), "[null]");
  EXPECT_NE(data_of(written), "xyz");
  EXPECT_EQ(data_of(cos::crypt_object(written, *handler, 3, 0, Decrypt)), "xyz");

  // A lone Crypt filter goes with its parameters.
  cos::Object lone = stream_object("<< /Filter /Crypt /DecodeParms << /Name /Identity >> /Length 3 >>", "xyz");
  written = cos::crypt_object(lone, *handler, 3, 0, EncryptNew);
  EXPECT_FALSE(written.as_stream()->dict.contains_key("Filter"));
  EXPECT_FALSE(written.as_stream()->dict.contains_key("DecodeParms"));
  EXPECT_NE(data_of(written), "xyz");

  cos::Object in_array = stream_object("<< /Filter [/Crypt] /DecodeParms [<< /Name /Nope >>] >>", "xyz");
  written = cos::crypt_object(in_array, *handler, 3, 0, EncryptNew);
  EXPECT_FALSE(written.as_stream()->dict.contains_key("Filter"));
  EXPECT_FALSE(written.as_stream()->dict.contains_key("DecodeParms"));

  // A filter the new handler defines stays, and is used.
  cos::Object named = stream_object("<< /Filter /Crypt /DecodeParms << /Name /StdCF >> >>", "xyz");
  written = cos::crypt_object(named, *handler, 3, 0, EncryptNew);
  EXPECT_TRUE(written.as_stream()->dict.contains_key("Filter"));
  EXPECT_NE(data_of(written), "xyz");
}

TEST(CryptObject, RevisionTwoToThreeEncryptEveryStreamAlike) {
  auto handler = new_handler(crypt::Algorithm::Rc4_40);
  cos::Object stream = stream_object("<< /Type /EmbeddedFile >>", "embedded");
  cos::Object out = cos::crypt_object(stream, *handler, 5, 2, EncryptLoaded);
  EXPECT_NE(data_of(out), "embedded");
  EXPECT_EQ(data_of(cos::crypt_object(out, *handler, 5, 2, Decrypt)), "embedded");
  EXPECT_NE(data_of(cos::crypt_object(out, *handler, 5, 3, Decrypt)), "embedded");
}

// ---- Reading /Encrypt ----

TEST(EncryptionParameters, ReadWithDefaultsAndFollowedReferences) {
  cos::Document doc = cos::Document::new_empty();
  doc.set_object(10, 0, cos::Object::new_string("owner-bytes"));
  doc.set_object(11, 0, cos::Object(std::int64_t{4294967292}));  // P as an unsigned number
  doc.set_object(12, 0, parse("<< /CFM /AESV2 /Length 16 >>"));
  doc.set_object(13, 0, cos::Object(3));

  auto p = cos::read_encryption_parameters(
      *parse("<< /Filter /Standard /V 4 /R 13 0 R /O 10 0 R /U (user) /P 11 0 R "
             "/CF << /StdCF 12 0 R /Other << /CFM /V2 >> /Bad 5 /None << >> >> /StmF /StdCF >>")
           .as_dictionary(),
      doc);
  EXPECT_EQ(std::string(p.filter.begin(), p.filter.end()), "Standard");
  EXPECT_EQ(p.v, 4);
  EXPECT_EQ(p.r, 3);
  EXPECT_EQ(p.length, 128);  // /Length 16 in bytes
  EXPECT_EQ(std::string(p.o.begin(), p.o.end()), "owner-bytes");
  EXPECT_EQ(std::string(p.u.begin(), p.u.end()), "user");
  EXPECT_EQ(p.p, -4);
  ASSERT_EQ(p.crypt_filters.size(), 3u);
  EXPECT_EQ(p.crypt_filters[0], (crypt::CryptFilter{{'S', 't', 'd', 'C', 'F'}, crypt::CryptMethod::AesV2}));
  EXPECT_EQ(p.crypt_filters[1].method, crypt::CryptMethod::Rc4);
  EXPECT_EQ(p.crypt_filters[2].method, crypt::CryptMethod::None);
  EXPECT_EQ(std::string(p.stream_filter.begin(), p.stream_filter.end()), "StdCF");
  EXPECT_EQ(std::string(p.string_filter.begin(), p.string_filter.end()), "Identity");
  EXPECT_TRUE(p.embedded_file_filter.empty());
  EXPECT_TRUE(p.oe.empty());
  EXPECT_TRUE(p.encrypt_metadata);

  struct LengthCase {
    const char* dict;
    std::int64_t bits;
  };
  const LengthCase lengths[] = {
      {"<< /V 4 /CF << /StdCF << /Length 16 >> >> >>", 128},
      {"<< /V 4 /CF << /StdCF << /Length 128 >> >> >>", 128},
      {"<< /V 4 /CF << /StdCF << /Length 32 >> >> >>", 256},
      {"<< /V 4 /CF << /StdCF << /Length 33 >> >> >>", 33},
      {"<< /V 4 /CF << /StdCF << /Length 0 >> >> >>", 128},
      {"<< /V 4 /CF << /StdCF << >> >> /Length 40 >>", 128},
      {"<< /V 4 /CF << /StdCF << /Length 13 0 R >> >> >>", 128},  // must be direct
      {"<< /V 4 >>", 128},
      {"<< /V 2 >>", 40},
      {"<< /V 2 /Length 13 0 R >>", 3},
      {"<< /V 2 /Length 128.0 >>", 128},
      {"<< /V 1 /Length 56.5 >>", 40},
      {"<< /V 5 /Length 40 >>", 256},
  };
  for (const LengthCase& c : lengths)
    EXPECT_EQ(cos::read_encryption_parameters(*parse(c.dict).as_dictionary(), doc).length, c.bits) << c.dict;

  auto defaults = cos::read_encryption_parameters(cos::Dictionary(), doc);
  EXPECT_EQ(defaults.p, -1);
  EXPECT_EQ(defaults.v, 0);
  EXPECT_EQ(std::string(defaults.stream_filter.begin(), defaults.stream_filter.end()), "Identity");
  auto no_metadata = cos::read_encryption_parameters(*parse("<< /EncryptMetadata false >>").as_dictionary(), doc);
  EXPECT_FALSE(no_metadata.encrypt_metadata);
}

TEST(EncryptionHelpers, FirstIdEntryBytesAndArrayNames) {
  cos::Document doc = cos::Document::new_empty();
  doc.set_object(20, 0, cos::Object::new_string("via reference"));
  cos::Dictionary d = *parse("<< /A 20 0 R /B (direct) /C 5 >>").as_dictionary();
  EXPECT_EQ(cos::encrypt_entry_bytes(d, doc, "A"), "via reference");
  EXPECT_EQ(cos::encrypt_entry_bytes(d, doc, "B"), "direct");
  EXPECT_EQ(cos::encrypt_entry_bytes(d, doc, "C"), "");
  EXPECT_EQ(cos::encrypt_entry_bytes(d, doc, "Z"), "");

  EXPECT_EQ(cos::array_names(*parse("[/A 1 /B (c) /C]").as_array()), (std::vector<cos::Bytes>{"A", "B", "C"}));

  EXPECT_EQ(cos::trailer_first_id(*parse("<< /ID [<0102> <0304>] >>").as_dictionary()), "\x01\x02");
  EXPECT_EQ(cos::trailer_first_id(*parse("<< /ID [() <0304>] >>").as_dictionary()), "");
  EXPECT_EQ(cos::trailer_first_id(*parse("<< /ID [/N <0304>] >>").as_dictionary()), "");
  EXPECT_EQ(cos::trailer_first_id(*parse("<< /ID 5 0 R >>").as_dictionary()), "");
}

// ---- Setting and removing a password ----

TEST(SetEncryption, NewDictionaryInOrderWithNewIdentifier) {
  cos::Document doc = cos::Document::new_empty();
  crypt::EncryptionOptions options;
  options.seed.fill(3);
  options.user_password = "u";
  options.owner_password = "o";
  options.algorithm = crypt::Algorithm::Aes256;
  options.encrypt_metadata = false;
  doc.set_encryption(options);

  // /ID: two equal 16-byte Hex strings, derived one way from the seed.
  const cos::Array& id = *doc.trailer.get("ID")->as_array();
  ASSERT_EQ(id.size(), 2u);
  auto expected_id = crypt::new_file_identifier(std::span<const std::uint8_t, 32>(options.seed));
  EXPECT_EQ(id[0].as_string()->bytes, cos::Bytes(expected_id.begin(), expected_id.end()));
  EXPECT_EQ(id[0].as_string()->form, cos::StringForm::Hex);
  EXPECT_EQ(id[0], id[1]);

  auto ref = doc.trailer.get_reference("Encrypt");
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->generation, 0);
  EXPECT_EQ(doc.encrypt_object[1], ref->number);
  EXPECT_EQ(doc.security_changed, 1);
  ASSERT_TRUE(doc.security[1]);
  EXPECT_FALSE(doc.security[0]);

  const cos::Dictionary& dict = *doc.get_object(ref->number)->as_dictionary();
  std::vector<std::string> keys;
  for (const auto& e : dict.entries()) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Filter", "V", "R", "Length", "O", "U", "P", "CF", "StmF", "StrF",
                                            "EncryptMetadata", "OE", "UE", "Perms"}));
  EXPECT_EQ(serialised(*dict.get("CF")), "<</StdCF <</Type /CryptFilter/CFM /AESV3/Length 32/AuthEvent /DocOpen>>>>");
  EXPECT_EQ(*dict.get_integer("P"), -3904);
  EXPECT_EQ(dict.get("O")->as_string()->form, cos::StringForm::Hex);

  // The dictionary reads back into the handler's own parameters, so the
  // saved file opens with the same handler.
  EXPECT_EQ(cos::read_encryption_parameters(dict, doc), doc.security[1]->parameters());

  // A two-element /ID is kept.
  cos::Document other = cos::Document::new_empty();
  other.trailer.set("ID", parse("[<AABB> <CCDD>]"));
  options.algorithm = crypt::Algorithm::Rc4_40;
  other.set_encryption(options);
  EXPECT_EQ(serialised(*other.trailer.get("ID")), "[<AABB> <CCDD>]");
  const cos::Dictionary& rc4 = *other.get_object(other.trailer.get_reference("Encrypt")->number)->as_dictionary();
  keys.clear();
  for (const auto& e : rc4.entries()) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Filter", "V", "R", "Length", "O", "U", "P"}));
}

TEST(SetEncryption, EachChangeFreesTheEncryptObjectTheTrailerNames) {
  cos::Document doc = cos::Document::new_empty();
  doc.set_object(7, 4, parse("<< /Filter /Standard >>"));
  doc.trailer.set("Encrypt", cos::Object::reference(7, 4));
  crypt::EncryptionOptions options;
  options.owner_password = "o";
  options.algorithm = crypt::Algorithm::Aes128;

  doc.set_encryption(options);
  const cos::ObjectSlot* old = doc.overlay.find(7);
  ASSERT_TRUE(old && old->is_freed());
  EXPECT_EQ(old->as_freed()->next_generation, 5);
  std::uint32_t first = *doc.encrypt_object[1];
  EXPECT_NE(first, 7u);

  doc.set_encryption(options);
  std::uint32_t second = *doc.encrypt_object[1];
  EXPECT_NE(second, first);
  EXPECT_TRUE(doc.overlay.find(first)->is_freed());
  EXPECT_EQ(doc.overlay.find(first)->as_freed()->next_generation, 1);

  doc.remove_encryption();
  EXPECT_TRUE(doc.overlay.find(second)->is_freed());
  EXPECT_FALSE(doc.trailer.contains_key("Encrypt"));
  EXPECT_FALSE(doc.security[1]);
  EXPECT_FALSE(doc.encrypt_object[1]);
  EXPECT_EQ(doc.security_changed, 1);

  // Generation 65535 stays.
  cos::Document top = cos::Document::new_empty();
  top.trailer.set("Encrypt", cos::Object::reference(9, 65535));
  top.remove_encryption();
  EXPECT_EQ(top.overlay.find(9)->as_freed()->next_generation, 65535);

  // A direct dictionary is simply dropped.
  cos::Document direct = cos::Document::new_empty();
  direct.trailer.set("Encrypt", parse("<< /Filter /Standard >>"));
  std::size_t slots = direct.overlay.size();
  direct.remove_encryption();
  EXPECT_FALSE(direct.trailer.contains_key("Encrypt"));
  EXPECT_EQ(direct.overlay.size(), slots);
}

// ---- Opening encrypted files ----

namespace {

// A small file with an /Encrypt made by our own handler: catalog 1, pages 2,
// a string 3 and a stream 4 encrypted under their numbers.
struct EncryptedFile {
  std::string bytes;
  std::shared_ptr<const crypt::SecurityHandler> handler;
};

EncryptedFile encrypted_file(crypt::Algorithm algorithm, std::string_view user, std::string_view encrypt_ref,
                             bool encrypt_object_present = true) {
  crypt::EncryptionOptions options;
  options.seed.fill(9);
  options.user_password = std::string(user);
  options.owner_password = "owner";
  options.algorithm = algorithm;
  const std::string id = "0123456789abcdef";
  // The dictionary and handler of a new password on a document with this /ID.
  cos::Document maker = cos::Document::new_empty();
  maker.trailer.set("ID", parse("[(0123456789abcdef) (0123456789abcdef)]"));
  maker.set_encryption(options);
  auto handler = maker.security[1];
  cos::Bytes encrypt_dict;
  maker.get_object(*maker.encrypt_object[1])->write(encrypt_dict);

  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets(6, 0);
  auto add = [&](std::uint32_t n, const cos::Object& plain) {
    offsets[n] = out.size();
    cos::Object enc = cos::crypt_object(plain, *handler, n, 0, EncryptLoaded);
    cos::Bytes body;
    if (const cos::Stream* s = enc.as_stream()) {
      cos::Dictionary d = s->dict;
      d.set("Length", cos::Object(static_cast<std::int64_t>(s->data.size())));
      d.write(body);
      body += "\nstream\n";
      body += s->data.view();
      body += "\nendstream";
    } else {
      enc.write(body);
    }
    out += fmt::format("{} 0 obj\n{}\nendobj\n", n, body);
  };
  add(1, parse("<< /Type /Catalog /Pages 2 0 R >>"));
  add(2, parse("<< /Type /Pages /Kids [] /Count 0 >>"));
  add(3, parse("(a secret string)"));
  add(4, stream_object("<< >>", "stream body"));
  if (encrypt_object_present) {
    offsets[5] = out.size();
    out += fmt::format("5 0 obj\n{}\nendobj\n", encrypt_dict);
  }
  std::size_t xref = out.size();
  out += "xref\n0 6\n0000000000 65535 f \n";
  for (int n = 1; n <= 5; ++n)
    out += offsets[n] ? fmt::format("{:010} 00000 n \n", offsets[n]) : std::string("0000000000 00000 f \n");
  out += fmt::format("trailer\n<< /Size 6 /Root 1 0 R /Encrypt {} /ID [({}) ({})] >>\nstartxref\n{}\n%%EOF\n",
                     encrypt_ref, id, id, xref);
  return {out, handler};
}

std::string error_text(const std::expected<cos::Document, cos::Error>& loaded) {
  return loaded ? std::string("opened") : loaded.error().message();
}

}  // namespace

TEST(InitSecurity, OpensDecryptsAndExemptsTheEncryptObject) {
  auto file = encrypted_file(crypt::Algorithm::Rc4_128, "user", "5 0 R");
  auto doc = cos::Document::load(buffer_of(file.bytes), cos::SecuritySource::with_password("user"));
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_TRUE(doc->warnings->empty());
  ASSERT_TRUE(doc->security[0]);
  EXPECT_TRUE(doc->security[0]->user_only());
  EXPECT_EQ(doc->encrypt_object[0], 5u);
  EXPECT_EQ(doc->get_object(3)->as_string()->bytes, "a secret string");
  EXPECT_EQ(data_of(*doc->get_object(4)), "stream body");
  // The /Encrypt object is read as stored.
  EXPECT_EQ(doc->get_object(5)->as_dictionary()->get("O")->as_string()->bytes,
            cos::Bytes(file.handler->parameters().o.begin(), file.handler->parameters().o.end()));

  EXPECT_EQ(error_text(cos::Document::load(buffer_of(file.bytes), cos::SecuritySource::none())),
            "the document is protected by a password");
  EXPECT_EQ(error_text(cos::Document::load(buffer_of(file.bytes), cos::SecuritySource::with_password(""))),
            "the password is incorrect");
  EXPECT_EQ(error_text(cos::Document::load(buffer_of(file.bytes), cos::SecuritySource::with_password("x"))),
            "the password is incorrect");

  auto owner = cos::Document::load(buffer_of(file.bytes), cos::SecuritySource::with_password("owner"));
  ASSERT_TRUE(owner);
  EXPECT_FALSE(owner->security[0]->user_only());

  // An empty user password opens without asking.
  auto open = encrypted_file(crypt::Algorithm::Aes128, "", "5 0 R");
  auto opened = cos::Document::load(buffer_of(open.bytes), cos::SecuritySource::none());
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(opened->get_object(3)->as_string()->bytes, "a secret string");
}

TEST(InitSecurity, EncryptNamingNoDictionaryReadsTheFileAsUnencrypted) {
  auto file = encrypted_file(crypt::Algorithm::Rc4_40, "user", "5 0 R", false);
  auto doc = cos::Document::load(buffer_of(file.bytes), cos::SecuritySource::none());
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_EQ(*doc->warnings, (std::vector<std::string>{"the trailer names an /Encrypt dictionary that does not "
                                                       "exist; reading the file as unencrypted"}));
  EXPECT_FALSE(doc->trailer.contains_key("Encrypt"));
  EXPECT_FALSE(doc->security[0]);

  auto not_a_dict = encrypted_file(crypt::Algorithm::Rc4_40, "user", "42");
  doc = cos::Document::load(buffer_of(not_a_dict.bytes), cos::SecuritySource::none());
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->warnings->size(), 1u);
}

TEST(InitSecurity, ReuseNeedsEveryParameterAndTheIdToAgree) {
  auto file = encrypted_file(crypt::Algorithm::Aes128, "user", "5 0 R");
  auto first = cos::Document::load(buffer_of(file.bytes), cos::SecuritySource::with_password("user"));
  ASSERT_TRUE(first);
  const cos::Bytes id = "0123456789abcdef";

  auto again = cos::Document::load(buffer_of(file.bytes), cos::SecuritySource::reuse(id, first->security[0]));
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_EQ(again->security[0], first->security[0]);
  EXPECT_EQ(again->get_object(3)->as_string()->bytes, "a secret string");

  EXPECT_EQ(error_text(cos::Document::load(buffer_of(file.bytes),
                                           cos::SecuritySource::reuse("0123456789abcdeX", first->security[0]))),
            "the document is protected by a password");

  // One byte of /U or a different /P.
  std::string changed_p = file.bytes;
  auto p_at = changed_p.find("/P -");
  ASSERT_NE(p_at, std::string::npos);
  changed_p.insert(p_at + 4, "1");  // keeps offsets before it; the trailer is found by the table
  auto reused = cos::Document::load(buffer_of(changed_p), cos::SecuritySource::reuse(id, first->security[0]));
  EXPECT_EQ(error_text(reused), "the document is protected by a password");
}

TEST(InitSecurity, UnsupportedHandlersKeepTheirText) {
  auto file = encrypted_file(crypt::Algorithm::Rc4_40, "", "5 0 R");
  std::string r7 = file.bytes;
  auto r_at = r7.find("/R 2");
  ASSERT_NE(r_at, std::string::npos);
  r7[r_at + 3] = '7';
  EXPECT_EQ(error_text(cos::Document::load(buffer_of(r7), cos::SecuritySource::none())),
            "unsupported security: unsupported security handler: revision 7");

  std::string other = file.bytes;
  auto f_at = other.find("/Standard");
  other.replace(f_at, 9, "/Standarx");
  auto loaded = cos::Document::load(buffer_of(other), cos::SecuritySource::none());
  ASSERT_FALSE(loaded);
  EXPECT_TRUE(loaded.error().is<cos::Error::UnsupportedSecurity>());
}

TEST(InitSecurity, ReplacesIdentityAndCaches) {
  auto file = encrypted_file(crypt::Algorithm::Aes128, "", "5 0 R");
  cos::Document doc = cos::Document::load(buffer_of(file.bytes), cos::SecuritySource::none()).value();
  auto identity = doc.identity;
  auto cache = doc.object_cache;
  auto checkpoint = doc.checkpoint();
  ASSERT_TRUE(doc.init_security(cos::Object::reference(5, 0), cos::SecuritySource::none()));
  EXPECT_NE(doc.identity, identity);
  EXPECT_NE(doc.object_cache, cache);
  EXPECT_FALSE(checkpoint.matches(doc));
  EXPECT_EQ(doc.get_object(3)->as_string()->bytes, "a secret string");
}

// ---- Files encrypted by qpdf ----

namespace {

struct QpdfCase {
  const char* name;
  const char* options;  // between the passwords and "--"
  const char* prefix;   // before --encrypt
};

const QpdfCase qpdf_cases[] = {
    {"R2", "40", "--allow-weak-crypto"},
    {"R3", "128", "--allow-weak-crypto"},
    {"R4", "128 --use-aes=y", ""},
    {"R5", "256 --force-R5", ""},
    {"R6", "256", ""},
};

}  // namespace

class QpdfEncrypted : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(QpdfEncrypted, OpensWithEitherPasswordAndDecodesEveryStreamAsQpdfDoes) {
  if (!load_fixture::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const auto& source = std::get<0>(GetParam()) == 0 ? load_fixture::libtasn1 : load_fixture::mime_spec;
  if (!std::filesystem::exists(source)) GTEST_SKIP() << source << " is not installed";
  const QpdfCase& c = qpdf_cases[std::get<1>(GetParam())];

  TempDir dir;
  auto copy = dir / "encrypted.pdf";
  ASSERT_TRUE(run(fmt::format("qpdf {} --encrypt u o {} -- {} {}", c.prefix, c.options, quoted(source), quoted(copy))));
  auto bytes = buffer_of(load_fixture::read_file(copy));

  auto as_user = cos::Document::load(bytes, cos::SecuritySource::with_password("u"));
  ASSERT_TRUE(as_user) << as_user.error().message();
  EXPECT_TRUE(as_user->warnings->empty());
  ASSERT_TRUE(as_user->security[0]);
  EXPECT_TRUE(as_user->security[0]->user_only());
  EXPECT_FALSE(as_user->security[0]->permissions().owner_access);

  auto as_owner = cos::Document::load(bytes, cos::SecuritySource::with_password("o"));
  ASSERT_TRUE(as_owner) << as_owner.error().message();
  EXPECT_FALSE(as_owner->security[0]->user_only());
  EXPECT_TRUE(as_owner->security[0]->permissions().owner_access);

  EXPECT_EQ(error_text(cos::Document::load(bytes, cos::SecuritySource::with_password("x"))),
            "the password is incorrect");
  EXPECT_EQ(error_text(cos::Document::load(bytes, cos::SecuritySource::none())),
            "the document is protected by a password");

  // Permissions as qpdf reads /P.
  auto shown = run(fmt::format("qpdf --show-encryption --password=u {}", quoted(copy)));
  ASSERT_TRUE(shown);
  auto p_at = shown->find("P = ");
  ASSERT_NE(p_at, std::string::npos);
  std::int32_t qpdf_p = std::stoi(shown->substr(p_at + 4));
  EXPECT_EQ(static_cast<std::int32_t>(as_user->security[0]->permissions().bits), qpdf_p);

  // Owner rights unlocked later; the user password does not unlock them.
  cos::Document unlocked = std::move(*as_user);
  auto wrong = unlocked.unlock_owner("u");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().message(), "the password is incorrect");
  EXPECT_TRUE(unlocked.security[0]->user_only());
  ASSERT_TRUE(unlocked.unlock_owner("o"));
  EXPECT_FALSE(unlocked.security[0]->user_only());
  EXPECT_EQ(unlocked.security[0]->file_key(), as_owner->security[0]->file_key());
  ASSERT_TRUE(unlocked.unlock_owner("anything"));  // already owner: nothing to do

  // Every stream, decoded, against qpdf.
  auto expected = load_fixture::qpdf_filtered_streams(copy, "u");
  ASSERT_TRUE(expected);
  ASSERT_GT(expected->size(), 10u);
  for (const auto& [number, data] : *expected) {
    auto object = unlocked.load_object(number);
    ASSERT_TRUE(object) << number << ": " << object.error().message();
    const cos::Stream* stream = (*object)->as_stream();
    ASSERT_TRUE(stream) << number;
    EXPECT_EQ(load_fixture::generalized_data(*stream), data) << "stream " << number;
  }
}

INSTANTIATE_TEST_SUITE_P(Revisions, QpdfEncrypted,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Range(0, 5)),
                         [](const auto& info) {
                           return fmt::format("{}_{}", std::get<0>(info.param) == 0 ? "libtasn1" : "mime_spec",
                                              qpdf_cases[std::get<1>(info.param)].name);
                         });

TEST(QpdfEncryptedFiles, EmptyUserPasswordOpensWithoutOne) {
  if (!load_fixture::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  if (!std::filesystem::exists(load_fixture::libtasn1)) GTEST_SKIP() << "libtasn1.pdf is not installed";
  TempDir dir;
  for (const QpdfCase& c : qpdf_cases) {
    auto copy = dir / fmt::format("{}.pdf", c.name);
    ASSERT_TRUE(run(fmt::format("qpdf {} --encrypt '' o {} -- {} {}", c.prefix, c.options,
                                quoted(load_fixture::libtasn1), quoted(copy))));
    auto doc = cos::Document::load(buffer_of(load_fixture::read_file(copy)), cos::SecuritySource::none());
    ASSERT_TRUE(doc) << c.name << ": " << doc.error().message();
    EXPECT_EQ(load_fixture::page_count(*doc), 36) << c.name;
  }
}

TEST(QpdfEncryptedFiles, SignatureContentsAreReadByteForByte) {
  if (!load_fixture::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  // A signature dictionary qpdf keeps in clear when it encrypts the file.
  std::string plain = "%PDF-1.7\n";
  std::vector<std::size_t> at;
  auto add = [&](std::string_view body) {
    at.push_back(plain.size());
    plain += fmt::format("{} 0 obj\n{}\nendobj\n", at.size(), body);
  };
  add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /SigFlags 3 >> >>");
  add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Annots [4 0 R] >>");
  add("<< /Type /Annot /Subtype /Widget /FT /Sig /Rect [0 0 0 0] /P 3 0 R /T (s) /V 5 0 R /Contents (tip) >>");
  add("<< /Type /Sig /Filter /Adobe.PPKLite /ByteRange [0 10 20 30] /Contents <0123456789ABCDEF> /Name (who) >>");
  std::size_t xref = plain.size();
  plain += fmt::format("xref\n0 {}\n0000000000 65535 f \n", at.size() + 1);
  for (auto o : at) plain += fmt::format("{:010} 00000 n \n", o);
  plain += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", at.size() + 1, xref);

  TempDir dir;
  load_fixture::write_file(dir / "plain.pdf", plain);
  ASSERT_TRUE(run(fmt::format("qpdf --encrypt u o 128 --use-aes=y -- {} {}", quoted(dir / "plain.pdf"),
                              quoted(dir / "enc.pdf"))));
  auto doc =
      cos::Document::load(buffer_of(load_fixture::read_file(dir / "enc.pdf")), cos::SecuritySource::with_password("u"));
  ASSERT_TRUE(doc) << doc.error().message();
  // qpdf renumbers; find the objects by their content.
  bool found_sig = false, found_widget = false;
  for (std::uint32_t n : doc->object_numbers()) {
    auto object = doc->get_object(n);
    const cos::Dictionary* d = object->as_dictionary();
    if (!d) continue;
    if (d->get("Type") && d->get("Type")->is_name("Sig")) {
      found_sig = true;
      EXPECT_EQ(d->get("Contents")->as_string()->bytes, "\x01\x23\x45\x67\x89\xAB\xCD\xEF");
      EXPECT_EQ(d->get("Name")->as_string()->bytes, "who");
    }
    if (d->get("Subtype") && d->get("Subtype")->is_name("Widget")) {
      found_widget = true;
      EXPECT_EQ(d->get("Contents")->as_string()->bytes, "tip");
    }
  }
  EXPECT_TRUE(found_sig);
  EXPECT_TRUE(found_widget);
}
