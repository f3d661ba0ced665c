#include "crypt/security_handler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "aes.hpp"
#include "crypt/crypt_data.hpp"
#include "crypt/file_identifier.hpp"
#include "crypt/password.hpp"
#include "test_util.hpp"

namespace quill::crypt {
namespace {

using test::bytes;
using test::hex;

// Encryption dictionaries of sample.pdf encrypted by qpdf 11.3, with the file
// key qpdf reports (--show-encryption-key) and, for the first five, the
// encrypted /Producer and /Title of object 2 and the content stream, object 5.
struct QpdfFile {
  const char* name;
  std::int64_t v, r, length;
  CryptMethod cfm;  // method of /StdCF, None when there is no /CF
  bool encrypt_metadata;
  const char *o, *u, *oe, *ue, *perms, *id;
  const char* file_key;
  const char* user;
  const char* owner;
  const char *producer, *title, *stream;
};

constexpr const char* kStreamPlain =
    "789c358cb10e8230144577bee28e92985a9a6a59251167b58973a535605e5b0325c4bf1745877b7297"
    "732a8d4d5d4094d0772801c539b4c5eaeaa889de21459cc68e28f626877ee0a0b36a510af153766a51"
    "f618bc21c260fc931c6c6c46ef425a63eabb945cc0ed85d604cbfe21ce043893f34a9c8f9098be39c9"
    "e1b19df979844bf6068a8e2bcc";

constexpr const char* kLongPassword =
    "ahovCJQX4bipwDKRY5cjqxELSZ6dkryFMT07elszGNU18fmtAHOV29gnuBIPW3ahovCJQX4bipwDKRY5cjqxELSZ6dk"
    "ryFMT07elszGNU18fmtAHOV29gnuBIPW3aho";

const QpdfFile kQpdfFiles[] = {
    {"R2", 1, 2, 40, CryptMethod::None, true,
     "853fee3f6550fc3bc212797eaed99cc9be53347583a738e25fdfb1242bf93366",
     "4907fd606acb0cce7ff20181539dc41d3291b44b1b4fd91c35bc0a0107befa3d", "", "", "",
     "da363c58a2c7397d1ffafc4882802eb8", "4887ba7802", "u", "o", "370e2b84e2773954",
     "370e2b84e2773954f390554bf80614",
     "88d0b9343a76dbc11baffa511c762792e580780d5db9eb2ed6d86a9f64d163b0777cb49c435abd57bf03"
     "4cf40c86ff49868154d941f93953284b3ac7d610b55cf8f076040298cb097a8501f39fcd269b90e4219707"
     "edc8b92456b037b87e9e509a7d01f36d74507df949bc643cdd215f1e4afbec43a605a6089c310854cccc1a"
     "47f0743eb387a8cb"},
    {"R3", 2, 3, 128, CryptMethod::None, true,
     "2a2f0a1990192c60114730bdcd39f37828a53c89a340dd473c85299dc5258e1c",
     "89cdc798355c48ad0608f3f32341c4aa0122456a91bae5134273a6db134c87c4", "", "", "",
     "bb2c1c8599fe268780258221de13e40d", "8ab9c57cc55f82eb123d267dff14b8e6", "u", "o",
     "3d1d03140dce1852", "3d1d03140dce185252cdf0408abdc6",
     "491a6fbf16ab3a260bb1365047bb6cc5e17bcc41fe6c0fd065b239f4270ecf48ad0519ee1e532cabed90"
     "10464574f9a18ba2a21797711d97b4613a57e55184eff4b19444fb0e0d35cd2789d543e3fab1c7e77ee201"
     "08005e6fb102e5ebcdbd60d86802c918e9567bd06cf4f10d8dec1f885a84862a6a6afda39fe9015135a69c"
     "3cc6518e17591c97"},
    {"R4", 4, 4, 128, CryptMethod::AesV2, true,
     "2a2f0a1990192c60114730bdcd39f37828a53c89a340dd473c85299dc5258e1c",
     "c37d75dc7bd09f01ffa3562c2858e4b90122456a91bae5134273a6db134c87c4", "", "", "",
     "8c372a94e4e9976e928c7b829990a1f4", "58eed487f9b5c4e0edf9e92926622ec8", "u", "o",
     "e88c358b06ae85adbda6b175380ef4b116b65bfea1dd3ae7c35de182f8e05ce9",
     "839bc1426e93c9ed7f30a80401ad5a9d576b6c48a6faf1e3cc41978128d6b622",
     "6d8d28f59f5166d39c1fd638d8a5b3446583a790cec293cc986023101d1a8628a067383ca7b448ec8bf3"
     "654b3d91c2c97b196e438a97dcd740dc299d48c8489127abbcee838694982642d94a57766167bf2d1a1d9d"
     "9c35bf4735579e31b8f06f954f566fff101186ecbbb2110919c74a3619a13357d8dcc265b7eee6ffe7c35b"
     "7cda9e0da671a362bb1660c390b3a485bbddba796c9561c1fbfb85841a616102"},
    {"R5", 5, 5, 256, CryptMethod::AesV3, true,
     "d727e6588efa61f487625044aff2e6791f38d661b8cb3dfa6b6199dd363fab8e790874588f5966b06958"
     "ec13065d87e4",
     "11f55917c9e7ac0dfc23e9ca86d9f7d858aaf584c908533e5ef1db18dd4f720273d766e8b29bf42a1341"
     "1787f8ad3370",
     "60d05657b9898317f75291804ac631bd87cbad1dcbf52b6ae0c2be6c7d740651",
     "2fa59a191ce399b8d1b2df7ce923443bb47ad950f4ddf39d43d6511968fdcae9",
     "d9a60633f961a569a9c13e1d9e6a17fa", "4f100d6188c3945948152473dd1f5cae",
     "ad6fc50d229781ef630318c9f8ece079a7c8bf70e1cdb39d6f45a6b79cd1f124", "u", "o",
     "729680786501bebefeea1b32feed93d2d7026899d9d7db17d589414cce2780b0",
     "1959bddf19f9d7c781673c1fba5e3bc6e1e87cf2c84bffc2b9df6d40ecccde2c",
     "8050196936979e8e7a108e8acdc7ea1ae20a587f3d7c6796e55705d74e6e97887d28cccd2c447d1d73f4"
     "73e390f8e49fb93f63c5ed0aac55df1838be1d77cb973c1fd04b39291bfc04103ff85c29add59167849b2b"
     "b84d353bb81a81ffc22cad07be88541011c73f6d39a826ad3cb04a93b01cc8184d8fdd45bd038f1a4fa620"
     "d687f7c63c22da04dda425fde9ddea158cd4c30f7a1df83f3ac1bdd6463768aa"},
    {"R6", 5, 6, 256, CryptMethod::AesV3, true,
     "324262be931313a5f42fc191f5ecde0edb478761aea4635dd18c3fa8dea47c583de7919662a366843"
     "2c66c2b3348dd95",
     "cd59d28b369387064eb3fa9456669f85ff74d1cfed6e6202acdfbdcb0fac3fb569aaab693bdb79dbb"
     "41ff82493e758cb",
     "86381c43cab65b02524f479a01d9d6667e41925fb1091af1f2307b8427008baa",
     "f88a70d578a7b92a197a6c75daaa0e01e4c2e5b3d57fdee3f060703b8acdee2d",
     "e20a9cdd5a636c1cbacc9e3d3c486739", "66168fbaad9a9cf9064452779882736e",
     "20247d9453403de51a249143a407c7010087c87c6b7c7b6941f5610778ac98aa", "u", "o",
     "2521ae7a50fb2c8faef596064452355ec677a662eb80ae3e8b8037639a8f39d2",
     "c420052aa38c8f07fde451a462b427f9b2ca40d112c21d7f9bb6dfa714d56ac6",
     "8116ea66b1ee3c0c31e982f6633bda3acc5bac24b7e613de2952d2efa7e88e7d7535d5aad3e71656b8ec"
     "bf4d5886061b95328217a967da190b5bce6d912ebb15b5ece3d0f1f2458d6d583fd1960749d3e018983b67"
     "557e025938ce0b1c457759a07ac2f32dfaa28a4dd7b1ba7c2c8a39f89dac214857b20b53ac0b685e10e245"
     "0f4b98a9c6df6efd90816ac1c7e4ee35ecccea1c8d99f755ac29df4f4ae109f4"},
    {"R4NoMetadataEncryption", 4, 4, 128, CryptMethod::AesV2, false,
     "2a2f0a1990192c60114730bdcd39f37828a53c89a340dd473c85299dc5258e1c",
     "c53697a9ad6a4276c49d66e8950c6fb90122456a91bae5134273a6db134c87c4", "", "", "",
     "a64a3022b61867b5c62339c4178c2fcf", "dfa430b40a33c1fa0b46ab8782b40f31", "u", "o", "", "",
     ""},
    {"R3EmptyPasswords", 2, 3, 128, CryptMethod::None, true,
     "36451bd39d753b7c1d10922c28e6665aa4f3353fb0348b536893e3b1db5c579b",
     "8af79d47f37a25d61df9577ef08dddd60122456a91bae5134273a6db134c87c4", "", "", "",
     "29347c1871562d37ff8f4840bf4020d6", "2b310e11104a032443f082e2316477a6", "", "", "", "", ""},
    // qpdf stored this user password as its UTF-8 bytes.
    {"R3CjkUserPassword", 2, 3, 128, CryptMethod::None, true,
     "b9bb17b263c02cc2ef6d6ebdee4c481d20c54476ef91bd5792aa93e4537f5d5a",
     "8c25ec9b3c9595e0d6d4d02e152463890122456a91bae5134273a6db134c87c4", "", "", "",
     "507656282676683e72bf095c1d90686d", "70956bb4c42ac07961d2c473420db9c9",
     "\xE6\xBC\xA2\xE5\xAD\x97u", "o", "", "", ""},
    {"R6EmptyUserPassword", 5, 6, 256, CryptMethod::AesV3, true,
     "2a0a74adedaea8209128a552f3214545ac7e1dcf5ae237c51f21eec3a2e81ff50aae83b3aa7f28c83ae71c"
     "1801cdaba9",
     "2cdb91ad2a9ca5f4fde23e75bd2abd070caeda380a508bf48c76819a99e793410a32218b4183abcffee05b"
     "7f306839d7",
     "fe5edcab2192b8d10c8898b42bd1ff690de63a6c0564e430aa1ebd3bf759fc0e",
     "bb65dd784a285841f15eeaa5acccb2f66e614423453778727f5dc791e6571726",
     "93b72fb5e2c2d18d721f61d89697e4c0", "39ede92664ea7e516a0df6f89e5136bb",
     "b2bc4a6e1afbe2dbb5589405c211bdc83bbf31e47c5b20a984a8b85891e251a0", "", "o", "", "", ""},
    {"R6EmptyPasswords", 5, 6, 256, CryptMethod::AesV3, true,
     "2ceb0926d2dd00cfca5c7fa7f8d61405185bc2cf064a255910401dd7266eb94ca489d73c73ee2317c71f14"
     "53e6fe8249",
     "e38240d387cf7849c79a879f5610cd21db699527a6a99034075eab566b3cbd84207c3efcd1ce793c1ed065"
     "2d6b0c7c92",
     "490a4273443c8f79a45922c501b756ee1ed391ae00731a451f9da0b562e8cc77",
     "3b456f3cf555e2e4b8bced732e0958e4812a6dbf04b7cddc7f824f2d99d74964",
     "30e72bc106fe0323253836bc3c64b6db", "0268e7c6ec53169aae865978a79ff363",
     "6cb65727e80c30cfd4be9defbbcf3c7215e6397581cd3b8b15e479725083a1e3", "", "", "", "", ""},
    // The longest password SASLprep keeps: 127 bytes.
    {"R6LongPassword", 5, 6, 256, CryptMethod::AesV3, true,
     "a16b5bf4709bfd594f3139ca81cb76fe90dcf19468aa719097ffab41149dd5d93d1768f642a0b0b5ab8461"
     "8d4065e943",
     "0bd0cf593d04b10806ead23b91febdc5c41bd32ccc70a2b16f45cd862f7a54a5ace0355a713bca9e8c3c7a"
     "b0ffeadc8f",
     "d8b6cf13fd4d5fdb357e80026cb867b7a2ab50351e7f43687a6732cd4e142416",
     "7c3dde898fef02f4b1211f55bc7e4e6953a025b6a05cfddea138d00d2c272804",
     "a0801adcd4be08dda691b8846800a5f3", "275d71de195815f565891ef8b1b49e02",
     "f54f1e02066cb3b828d68d2c63e1fddb9b569aeab46564c23865b6615410ee42", kLongPassword, "o", "",
     "", ""},
};

EncryptionParameters parameters_of(const QpdfFile& f) {
  EncryptionParameters p;
  p.filter = bytes("Standard");
  p.v = f.v;
  p.r = f.r;
  p.length = f.length;
  p.p = -4;
  p.encrypt_metadata = f.encrypt_metadata;
  p.o = hex(f.o);
  p.u = hex(f.u);
  p.oe = hex(f.oe);
  p.ue = hex(f.ue);
  p.perms = hex(f.perms);
  if (f.cfm != CryptMethod::None) {
    p.crypt_filters = {CryptFilter{bytes("StdCF"), f.cfm}};
    p.stream_filter = bytes("StdCF");
    p.string_filter = bytes("StdCF");
  } else {
    p.stream_filter = bytes("Identity");
    p.string_filter = bytes("Identity");
  }
  return p;
}

bool is_wrong_password(const std::expected<SecurityHandler, Error>& result) {
  return !result && std::holds_alternative<Error::WrongPassword>(result.error().kind);
}

EncryptionOptions options_for(Algorithm algorithm, const char* user, const char* owner) {
  EncryptionOptions options;
  for (std::size_t i = 0; i < options.seed.size(); ++i) options.seed[i] = static_cast<std::uint8_t>(i * 7 + 1);
  options.user_password = user;
  options.owner_password = owner;
  options.algorithm = algorithm;
  return options;
}

class QpdfFileTest : public testing::TestWithParam<QpdfFile> {};

TEST_P(QpdfFileTest, UserPasswordOpens) {
  const QpdfFile& f = GetParam();
  const auto params = parameters_of(f);
  const auto handler = SecurityHandler::authenticate(params, hex(f.id), f.user);
  ASSERT_TRUE(handler.has_value()) << handler.error().message();
  EXPECT_EQ(handler->file_key(), hex(f.file_key));
  // When both passwords are equal the owner test, which runs first, matches.
  const bool same = std::string_view(f.user) == f.owner;
  EXPECT_EQ(handler->user_only(), !same);
  EXPECT_EQ(handler->permissions().owner_access, same);
  EXPECT_EQ(handler->permissions().bits, 0xFFFFFFFCu);
  EXPECT_EQ(handler->parameters(), params);
}

TEST_P(QpdfFileTest, OwnerPasswordOpensAndRecoversUserPassword) {
  const QpdfFile& f = GetParam();
  const auto handler = SecurityHandler::authenticate(parameters_of(f), hex(f.id), f.owner);
  ASSERT_TRUE(handler.has_value()) << handler.error().message();
  EXPECT_EQ(handler->file_key(), hex(f.file_key));
  EXPECT_FALSE(handler->user_only());
  EXPECT_TRUE(handler->permissions().owner_access);
  if (f.r <= 4) {
    ASSERT_TRUE(handler->user_password().has_value());
    EXPECT_EQ(*handler->user_password(), bytes(f.user));
  } else {
    EXPECT_FALSE(handler->user_password().has_value());
  }
}

TEST_P(QpdfFileTest, OtherPasswordsFail) {
  const QpdfFile& f = GetParam();
  const auto params = parameters_of(f);
  EXPECT_TRUE(is_wrong_password(SecurityHandler::authenticate(params, hex(f.id), "x")));
  // An absent password is the empty one.
  const auto none = SecurityHandler::authenticate(params, hex(f.id), std::nullopt);
  if (std::string_view(f.user).empty()) {
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->file_key(), hex(f.file_key));
  } else {
    EXPECT_TRUE(is_wrong_password(none));
  }
  // The key depends on the file identifier for R2-R4 only.
  if (f.r <= 4) {
    EXPECT_TRUE(is_wrong_password(SecurityHandler::authenticate(params, {}, f.user)));
  }
}

INSTANTIATE_TEST_SUITE_P(Qpdf, QpdfFileTest, testing::ValuesIn(kQpdfFiles),
                         [](const testing::TestParamInfo<QpdfFile>& info) {
                           return std::string(info.param.name);
                         });

const QpdfFile& qpdf_file(std::int64_t r) {
  for (const auto& f : kQpdfFiles) {
    if (f.r == r) return f;
  }
  std::abort();
}

TEST(QpdfFiles, DecryptStringsAndStreams) {
  for (const QpdfFile& f : kQpdfFiles) {
    if (std::string_view(f.stream).empty()) continue;
    SCOPED_TRACE(f.name);
    const auto handler = SecurityHandler::authenticate(parameters_of(f), hex(f.id), f.user);
    ASSERT_TRUE(handler.has_value());
    const CryptMethod string_method = handler->method_for(DataKind::String{});
    const CryptMethod stream_method = handler->method_for(DataKind::Stream{});
    EXPECT_EQ(string_method, f.v < 4 ? CryptMethod::Rc4 : f.cfm);
    EXPECT_EQ(stream_method, string_method);
    const Bytes& key = handler->file_key();
    EXPECT_EQ(crypt_data(key, string_method, 2, 0, hex(f.producer), false), bytes("Quillora"));
    EXPECT_EQ(crypt_data(key, string_method, 2, 0, hex(f.title), false), bytes("Quillora sample"));
    EXPECT_EQ(crypt_data(key, stream_method, 5, 0, hex(f.stream), false), hex(kStreamPlain));
  }
}

TEST(Authenticate, UncodablePasswordCharactersAreLeftOutOrTriedAsUtf8) {
  // First candidate: the PDFDocEncoding bytes, here "u".
  const QpdfFile& r3 = qpdf_file(3);
  const auto left_out = SecurityHandler::authenticate(parameters_of(r3), hex(r3.id), "\xE6\xBC\xA2u");
  ASSERT_TRUE(left_out.has_value());
  EXPECT_TRUE(left_out->user_only());
  // Second candidate: the UTF-8 bytes (the CJK file, whose password qpdf
  // stored as UTF-8) is covered by the table; the first candidate "u" fails
  // there, so only the second can have opened it.
  const QpdfFile& cjk = kQpdfFiles[7];  // R3CjkUserPassword
  ASSERT_EQ(std::string_view(cjk.user), "\xE6\xBC\xA2\xE5\xAD\x97u");
  EXPECT_TRUE(is_wrong_password(SecurityHandler::authenticate(parameters_of(cjk), hex(cjk.id), "u")));
}

TEST(Authenticate, PasswordBytesBeyondTheLimitAreDropped) {
  const QpdfFile& f = kQpdfFiles[10];  // R6LongPassword
  ASSERT_EQ(std::string_view(f.user).size(), 127u);
  const std::string longer = std::string(f.user) + "xyz";
  const auto handler = SecurityHandler::authenticate(parameters_of(f), hex(f.id), longer);
  ASSERT_TRUE(handler.has_value());
  EXPECT_EQ(handler->file_key(), hex(f.file_key));
  EXPECT_TRUE(is_wrong_password(SecurityHandler::authenticate(
      parameters_of(f), hex(f.id), std::string_view(f.user).substr(0, 126))));
  // Revisions 2-4 use 32 bytes.
  const auto created =
      SecurityHandler::create(options_for(Algorithm::Rc4_128, "0123456789abcdef0123456789abcdefXY", "o"), {});
  EXPECT_EQ(created.user_password(), bytes("0123456789abcdef0123456789abcdef"));
  EXPECT_TRUE(SecurityHandler::authenticate(created.parameters(), {}, "0123456789abcdef0123456789abcdef")
                  .has_value());
  const auto owner = SecurityHandler::authenticate(created.parameters(), {}, "o");
  ASSERT_TRUE(owner.has_value());
  EXPECT_EQ(owner->user_password(), bytes("0123456789abcdef0123456789abcdef"));
}

TEST(Authenticate, EncryptMetadataFalseRetriesWithMetadataKey) {
  // A producer that ignored /EncryptMetadata false computed the key of the
  // plain R4 file; the dictionary says false.
  const QpdfFile& r4 = qpdf_file(4);
  auto params = parameters_of(r4);
  params.encrypt_metadata = false;
  for (const char* password : {"u", "o"}) {
    const auto handler = SecurityHandler::authenticate(params, hex(r4.id), password);
    ASSERT_TRUE(handler.has_value()) << password;
    EXPECT_EQ(handler->file_key(), hex(r4.file_key));
    EXPECT_FALSE(handler->parameters().encrypt_metadata);
  }
}

TEST(Authenticate, ComparedLengthOfU) {
  struct Case {
    std::int64_t r;
    std::size_t u_size;  // /U cut to this length
    bool change_byte_20;
    bool opens;
  };
  const Case cases[] = {
      {2, 32, false, true},  {2, 31, false, false}, {2, 32, true, false},
      {3, 16, false, true},  {3, 15, false, false}, {3, 32, true, true},
      {4, 16, false, true},  {4, 32, true, true},
  };
  for (const Case& c : cases) {
    const QpdfFile& f = qpdf_file(c.r);
    auto params = parameters_of(f);
    params.u.resize(c.u_size);
    if (c.change_byte_20) params.u[20] ^= 1;
    const auto handler = SecurityHandler::authenticate(params, hex(f.id), "u");
    EXPECT_EQ(handler.has_value(), c.opens) << "R" << c.r << " /U " << c.u_size;
  }
}

TEST(Authenticate, ShortOIsNoError) {
  const QpdfFile& f = qpdf_file(3);
  auto params = parameters_of(f);
  params.o.resize(10);
  EXPECT_TRUE(is_wrong_password(SecurityHandler::authenticate(params, hex(f.id), "u")));
}

TEST(Authenticate, Errors) {
  struct Case {
    const char* what;
    void (*change)(EncryptionParameters&);
    const char* text;
  };
  const Case cases[] = {
      {"other filter", [](EncryptionParameters& p) { p.filter = bytes("Adobe.PubSec"); },
       "unsupported security handler: /Filter /Adobe.PubSec"},
      {"filter not UTF-8", [](EncryptionParameters& p) { p.filter = {'A', 0xFF, 'B'}; },
       "unsupported security handler: /Filter /A\xEF\xBF\xBD" "B"},
      {"revision 7", [](EncryptionParameters& p) { p.r = 7; },
       "unsupported security handler: revision 7"},
      {"revision 1", [](EncryptionParameters& p) { p.r = 1; },
       "unsupported security handler: revision 1"},
      {"revision -3", [](EncryptionParameters& p) { p.r = -3; },
       "unsupported security handler: revision -3"},
      {"short /O", [](EncryptionParameters& p) { p.o.resize(47); },
       "malformed encryption dictionary: /O and /U must be 48 bytes for R5/R6"},
      {"short /U", [](EncryptionParameters& p) { p.u.resize(47); },
       "malformed encryption dictionary: /O and /U must be 48 bytes for R5/R6"},
      {"short /UE", [](EncryptionParameters& p) { p.ue.resize(31); },
       "malformed encryption dictionary: /OE or /UE must be 32 bytes"},
  };
  const QpdfFile& f = qpdf_file(6);
  for (const Case& c : cases) {
    auto params = parameters_of(f);
    c.change(params);
    const auto result = SecurityHandler::authenticate(params, hex(f.id), "u");
    ASSERT_FALSE(result.has_value()) << c.what;
    EXPECT_EQ(result.error().message(), c.text) << c.what;
  }
  // /OE matters only to the owner test, /UE only to the user test.
  auto params = parameters_of(f);
  params.oe.resize(31);
  EXPECT_TRUE(SecurityHandler::authenticate(params, hex(f.id), "u").has_value());
  const auto owner = SecurityHandler::authenticate(params, hex(f.id), "o");
  ASSERT_FALSE(owner.has_value());
  EXPECT_EQ(owner.error().message(), "malformed encryption dictionary: /OE or /UE must be 32 bytes");
  // An empty filter counts as Standard; /V plays no part.
  params = parameters_of(f);
  params.filter.clear();
  params.v = 99;
  EXPECT_TRUE(SecurityHandler::authenticate(params, hex(f.id), "u").has_value());
  EXPECT_EQ(Error{Error::WrongPassword{}}.message(), "the password is incorrect");
}

TEST(UpgradeToOwner, NeedsOwnerPasswordWithSameKey) {
  for (std::int64_t r : {2, 3, 4, 5, 6}) {
    const QpdfFile& f = qpdf_file(r);
    const auto user = SecurityHandler::authenticate(parameters_of(f), hex(f.id), "u");
    ASSERT_TRUE(user.has_value());
    const auto upgraded = user->upgrade_to_owner(hex(f.id), "o");
    ASSERT_TRUE(upgraded.has_value()) << "R" << r;
    EXPECT_FALSE(upgraded->user_only());
    EXPECT_EQ(upgraded->file_key(), user->file_key());
    EXPECT_TRUE(is_wrong_password(user->upgrade_to_owner(hex(f.id), "u")));
    EXPECT_TRUE(is_wrong_password(user->upgrade_to_owner(hex(f.id), "x")));
  }
}

TEST(UpgradeToOwner, PassesOnErrors) {
  // The user test needs no /OE, the owner test does.
  const QpdfFile& f = qpdf_file(6);
  auto params = parameters_of(f);
  params.oe.resize(16);
  const auto user = SecurityHandler::authenticate(params, hex(f.id), "u");
  ASSERT_TRUE(user.has_value());
  const auto upgraded = user->upgrade_to_owner(hex(f.id), "o");
  ASSERT_FALSE(upgraded.has_value());
  EXPECT_EQ(upgraded.error().message(), "malformed encryption dictionary: /OE or /UE must be 32 bytes");
}

TEST(Permissions, PermsBlockNarrowsP) {
  EncryptionOptions options;
  options.owner_password = "owner";
  options.permissions = 0xF3C;
  options.algorithm = Algorithm::Aes256;
  const auto created = SecurityHandler::create(options, {});
  auto params = created.parameters();
  // Widen /P: /Perms (which says 0xF3C and the fixed bits) still limits it.
  params.p = -1;
  const auto handler = SecurityHandler::authenticate(params, {}, "owner");
  ASSERT_TRUE(handler.has_value());
  EXPECT_EQ(handler->permissions().bits, static_cast<std::uint32_t>(created.parameters().p));
  // /Perms that does not decrypt to "adb" falls back to P, and so does a
  // short one.
  params.perms[0] ^= 1;
  auto broken = SecurityHandler::authenticate(params, {}, "owner");
  ASSERT_TRUE(broken.has_value());
  EXPECT_EQ(broken->permissions().bits, 0xFFFFFFFFu);
  params.perms.resize(15);
  broken = SecurityHandler::authenticate(params, {}, "owner");
  ASSERT_TRUE(broken.has_value());
  EXPECT_EQ(broken->permissions().bits, 0xFFFFFFFFu);
}

TEST(MethodFor, PicksTheCryptFilter) {
  EncryptionOptions options;
  options.owner_password = "o";
  options.algorithm = Algorithm::Aes128;
  auto params = SecurityHandler::create(options, {}).parameters();
  params.crypt_filters = {CryptFilter{bytes("StdCF"), CryptMethod::AesV2},
                          CryptFilter{bytes("Rc"), CryptMethod::Rc4},
                          CryptFilter{bytes("Rc"), CryptMethod::AesV3}};
  params.string_filter = bytes("Rc");
  struct Case {
    DataKind kind;
    Bytes eff;
    CryptMethod expected;
  };
  const Case cases[] = {
      {DataKind::String{}, {}, CryptMethod::Rc4},  // the first "Rc" wins
      {DataKind::Stream{}, {}, CryptMethod::AesV2},
      {DataKind::EmbeddedFile{}, {}, CryptMethod::AesV2},  // EFF empty: StmF
      {DataKind::EmbeddedFile{}, bytes("Rc"), CryptMethod::Rc4},
      {DataKind::EmbeddedFile{}, bytes("Nope"), CryptMethod::None},
      {DataKind::Named{bytes("StdCF")}, {}, CryptMethod::AesV2},
      {DataKind::Named{bytes("Identity")}, {}, CryptMethod::None},
      {DataKind::Named{bytes("Missing")}, {}, CryptMethod::None},
      {DataKind::Named{{}}, {}, CryptMethod::None},
  };
  for (const Case& c : cases) {
    params.embedded_file_filter = c.eff;
    const auto handler = SecurityHandler::authenticate(params, {}, "");
    ASSERT_TRUE(handler.has_value());
    EXPECT_EQ(handler->method_for(c.kind), c.expected) << c.kind.kind.index();
  }
  // StmF "Identity" or empty: no encryption.
  for (const char* name : {"Identity", ""}) {
    params.stream_filter = bytes(name);
    const auto handler = SecurityHandler::authenticate(params, {}, "");
    ASSERT_TRUE(handler.has_value());
    EXPECT_EQ(handler->method_for(DataKind::Stream{}), CryptMethod::None);
  }
  // Below V 4 everything is RC4, whatever the filters say.
  params.v = 2;
  const auto v2 = SecurityHandler::authenticate(params, {}, "");
  ASSERT_TRUE(v2.has_value());
  EXPECT_EQ(v2->method_for(DataKind::Named{bytes("Identity")}), CryptMethod::Rc4);
}


TEST(Create, EveryAlgorithmOpensWithBothPasswords) {
  struct Case {
    Algorithm algorithm;
    std::int64_t v, r, length;
    std::size_t key_bytes;
    CryptMethod cfm;
  };
  const Case cases[] = {
      {Algorithm::Rc4_40, 1, 2, 40, 5, CryptMethod::None},
      {Algorithm::Rc4_128, 2, 3, 128, 16, CryptMethod::None},
      {Algorithm::Aes128, 4, 4, 128, 16, CryptMethod::AesV2},
      {Algorithm::Aes256, 5, 6, 256, 32, CryptMethod::AesV3},
  };
  const Bytes id = hex("000102030405060708090a0b0c0d0e0f");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.algorithm));
    const auto created = SecurityHandler::create(options_for(c.algorithm, "u", "o"), id);
    const EncryptionParameters& p = created.parameters();
    EXPECT_EQ(p.filter, bytes("Standard"));
    EXPECT_EQ(p.v, c.v);
    EXPECT_EQ(p.r, c.r);
    EXPECT_EQ(p.length, c.length);
    EXPECT_EQ(p.p, -3904);
    EXPECT_EQ(created.file_key().size(), c.key_bytes);
    EXPECT_FALSE(created.user_only());
    if (c.cfm == CryptMethod::None) {
      EXPECT_TRUE(p.crypt_filters.empty());
      EXPECT_TRUE(p.stream_filter.empty());
      EXPECT_TRUE(p.string_filter.empty());
    } else {
      EXPECT_EQ(p.crypt_filters, (std::vector<CryptFilter>{{bytes("StdCF"), c.cfm}}));
      EXPECT_EQ(p.stream_filter, bytes("StdCF"));
      EXPECT_EQ(p.string_filter, bytes("StdCF"));
    }
    if (c.algorithm == Algorithm::Aes256) {
      EXPECT_FALSE(created.user_password().has_value());
    } else {
      EXPECT_EQ(created.user_password(), bytes("u"));
    }

    const auto user = SecurityHandler::authenticate(p, id, "u");
    ASSERT_TRUE(user.has_value());
    EXPECT_TRUE(user->user_only());
    EXPECT_EQ(user->file_key(), created.file_key());
    const auto owner = SecurityHandler::authenticate(p, id, "o");
    ASSERT_TRUE(owner.has_value());
    EXPECT_FALSE(owner->user_only());
    EXPECT_EQ(owner->file_key(), created.file_key());
    EXPECT_TRUE(is_wrong_password(SecurityHandler::authenticate(p, id, "x")));
    EXPECT_EQ(owner->permissions().bits, 0xFFFFF0C0u);
  }
}

TEST(Create, PermissionBits) {
  struct Case {
    std::uint32_t wanted;
    std::int32_t p;
  };
  const Case cases[] = {
      {0, -3904},
      {0xFFFFFFFF, -4},        // bits 1-2 always clear
      {0x3, -3904},            // reserved bits are not the caller's
      {0xC0 | 0x4, -3900},     // bits 7-8 are set anyway; print kept
      {0x800, -3904 | 0x800},  // assemble
  };
  for (const Case& c : cases) {
    for (Algorithm algorithm : {Algorithm::Rc4_40, Algorithm::Aes256}) {
      auto options = options_for(algorithm, "u", "o");
      options.permissions = c.wanted;
      const auto created = SecurityHandler::create(options, {});
      EXPECT_EQ(created.parameters().p, c.p) << std::hex << c.wanted;
      const auto opened = SecurityHandler::authenticate(created.parameters(), {}, "u");
      ASSERT_TRUE(opened.has_value());
      EXPECT_EQ(opened->permissions().bits, static_cast<std::uint32_t>(c.p));
      EXPECT_FALSE(opened->permissions().owner_access);
    }
  }
}

TEST(Create, EncryptMetadataOnlyForAes) {
  const Bytes id = hex("aabbccdd");
  for (Algorithm algorithm : {Algorithm::Rc4_40, Algorithm::Rc4_128, Algorithm::Aes128,
                              Algorithm::Aes256}) {
    auto options = options_for(algorithm, "u", "o");
    options.encrypt_metadata = false;
    const auto created = SecurityHandler::create(options, id);
    const bool rc4 = algorithm == Algorithm::Rc4_40 || algorithm == Algorithm::Rc4_128;
    EXPECT_EQ(created.parameters().encrypt_metadata, rc4);
    const auto opened = SecurityHandler::authenticate(created.parameters(), id, "u");
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->file_key(), created.file_key());
  }
  // The R4 key differs with and without metadata encryption.
  auto with = options_for(Algorithm::Aes128, "u", "o");
  auto without = with;
  without.encrypt_metadata = false;
  EXPECT_NE(SecurityHandler::create(with, id).file_key(),
            SecurityHandler::create(without, id).file_key());
}

TEST(Create, EmptyOwnerPassword) {
  // RC4 and AES-128 use the user password as owner password.
  for (Algorithm algorithm : {Algorithm::Rc4_40, Algorithm::Rc4_128, Algorithm::Aes128}) {
    const auto created = SecurityHandler::create(options_for(algorithm, "u", ""), {});
    const auto opened = SecurityHandler::authenticate(created.parameters(), {}, "u");
    ASSERT_TRUE(opened.has_value());
    EXPECT_FALSE(opened->user_only());
    EXPECT_TRUE(is_wrong_password(SecurityHandler::authenticate(created.parameters(), {}, "")));
  }
  // AES-256 keeps the empty owner password, so the empty password is owner.
  const auto created = SecurityHandler::create(options_for(Algorithm::Aes256, "u", ""), {});
  const auto as_user = SecurityHandler::authenticate(created.parameters(), {}, "u");
  ASSERT_TRUE(as_user.has_value());
  EXPECT_TRUE(as_user->user_only());
  const auto as_owner = SecurityHandler::authenticate(created.parameters(), {}, std::nullopt);
  ASSERT_TRUE(as_owner.has_value());
  EXPECT_FALSE(as_owner->user_only());
}

TEST(Create, Aes256Layout) {
  for (bool encrypt_metadata : {true, false}) {
    auto options = options_for(Algorithm::Aes256, "user", "owner");
    options.permissions = 0x4;
    options.encrypt_metadata = encrypt_metadata;
    const auto created = SecurityHandler::create(options, {});
    const EncryptionParameters& p = created.parameters();
    ASSERT_EQ(p.u.size(), 48u);
    ASSERT_EQ(p.o.size(), 48u);
    EXPECT_EQ(p.ue.size(), 32u);
    EXPECT_EQ(p.oe.size(), 32u);
    ASSERT_EQ(p.perms.size(), 16u);
    // The salts come from one derived block: /U holds its first 16 bytes, /O
    // the last 16.
    EXPECT_NE(Bytes(p.u.begin() + 32, p.u.end()), Bytes(p.o.begin() + 32, p.o.end()));

    const Bytes block = detail::aes_cbc(created.file_key(), Bytes(16, 0), p.perms, false);
    const auto bits = static_cast<std::uint32_t>(p.p);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 4),
              (Bytes{static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                     static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)}));
    EXPECT_EQ(Bytes(block.begin() + 4, block.begin() + 8), Bytes(4, 0xFF));
    EXPECT_EQ(block[8], encrypt_metadata ? 'T' : 'F');
    EXPECT_EQ(Bytes(block.begin() + 9, block.begin() + 12), bytes("adb"));

    const auto opened = SecurityHandler::authenticate(p, {}, "user");
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->permissions().bits, bits);
  }
}

TEST(Create, SameSeedGivesSameDictionary) {
  const auto options = options_for(Algorithm::Aes256, "u", "o");
  const auto a = SecurityHandler::create(options, {});
  const auto b = SecurityHandler::create(options, {});
  EXPECT_EQ(a.parameters(), b.parameters());
  EXPECT_EQ(a.file_key(), b.file_key());
  auto other = options;
  other.seed[0] ^= 1;
  const auto c = SecurityHandler::create(other, {});
  EXPECT_NE(a.file_key(), c.file_key());
  EXPECT_NE(a.parameters().u, c.parameters().u);
  EXPECT_NE(a.parameters().perms, c.parameters().perms);
  // The file key is none of the published values.
  for (const Bytes* published : {&a.parameters().u, &a.parameters().o, &a.parameters().ue,
                                 &a.parameters().oe}) {
    EXPECT_EQ(std::search(published->begin(), published->end(), a.file_key().begin(),
                          a.file_key().begin() + 8),
              published->end());
  }
}

TEST(Create, PasswordsArePreparedAlike) {
  // SASLprep maps a soft hyphen to nothing and NFKC-folds U+2168 to "IX":
  // all three texts open a file whose password was set as either of them.
  const char* spellings[] = {"IX", "I\xC2\xADX", "\xE2\x85\xA8"};
  for (const char* set : spellings) {
    const auto created = SecurityHandler::create(options_for(Algorithm::Aes256, set, "owner"), {});
    for (const char* typed : spellings) {
      EXPECT_TRUE(SecurityHandler::authenticate(created.parameters(), {}, typed).has_value())
          << set << " / " << typed;
    }
  }
  // A text SASLprep rejects (a control character) is used as its UTF-8 bytes.
  const auto created =
      SecurityHandler::create(options_for(Algorithm::Aes256, "a\x07" "b", "owner"), {});
  EXPECT_TRUE(SecurityHandler::authenticate(created.parameters(), {}, "a\x07" "b").has_value());
  EXPECT_TRUE(is_wrong_password(SecurityHandler::authenticate(created.parameters(), {}, "ab")));
  // PDFDocEncoding: the en dash is one byte, so it survives into the key.
  const auto rc4 = SecurityHandler::create(options_for(Algorithm::Rc4_128, "a\xE2\x80\x93" "b", "o"), {});
  EXPECT_EQ(rc4.user_password(), (Bytes{'a', 0x85, 'b'}));
  EXPECT_TRUE(SecurityHandler::authenticate(rc4.parameters(), {}, "a\xE2\x80\x93" "b").has_value());
  EXPECT_TRUE(is_wrong_password(SecurityHandler::authenticate(rc4.parameters(), {}, "ab")));
}

TEST(FileIdentifier, OneWayFromSeed) {
  std::array<std::uint8_t, 32> seed{};
  for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(i);
  // SHA-256 of the seed followed by "brightfolio id", first 16 bytes.
  EXPECT_EQ(test::to_hex(new_file_identifier(seed)), "8e0be2c15c47a0b85e16c591d9b020c0");
  seed[31] ^= 1;
  EXPECT_NE(test::to_hex(new_file_identifier(seed)), "8e0be2c15c47a0b85e16c591d9b020c0");
}

}  // namespace
}  // namespace quill::crypt
