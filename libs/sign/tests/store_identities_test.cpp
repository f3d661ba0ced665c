#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "sign/keystore/folder_store.hpp"
#include "sign/store_identities.hpp"
#include "test_util.hpp"

namespace quill::sign {
namespace {

using keystore::StoreError;
using keystore::StoreResult;

TEST(StoreErrorText, Table) {
  struct Case {
    std::uint32_t code;
    const char* text;
  } cases[] = {
      {0x8009000D, "the key is missing from its key store (deleted, or imported under another Windows account) (Windows error 0x8009000D)"},
      {0x80090010, "access to the key was denied (Windows error 0x80090010)"},
      {0x8009001E, "its key provider isn't available to CNG (a legacy CryptoAPI-only provider, or its driver isn't installed) (Windows error 0x8009001E)"},
      {0x8009001D, "its key provider's software failed to load (a smart card or token driver that is missing or broken, or a 32-bit-only provider) (Windows error 0x8009001D)"},
      {0xC0000225, "its key provider can't find the key (the smart card or token holding it isn't connected, or its driver doesn't see the key) (Windows error 0xC0000225)"},
      {0x80090029, "its key provider doesn't support the operation (Windows error 0x80090029)"},
      {0x80090035, "the smart card or token isn't available (Windows error 0x80090035)"},
      {0x80090036, "the request was cancelled (Windows error 0x80090036)"},
      {0x8009002E, "the key needs a prompt to open (Windows error 0x8009002E)"},
      {0x8009200B, "the certificate has no private key (Windows error 0x8009200B)"},
      {0x8010000C, "the smart card isn't available (Windows error 0x8010000C)"},
      {0x80070005, "Windows error 0x80070005"},
  };
  for (const auto& c : cases) EXPECT_EQ(store_error_text(StoreError::windows(c.code)), c.text);
  EXPECT_EQ(store_error_text({StoreError::Kind::InvalidHashLength, 0}), "Invalid hash length");
  EXPECT_EQ(store_error_text({StoreError::Kind::UnsupportedKeyGroup, 0}), "Unsupported key algorithm group");
}

// A scripted store: every answer of every call is set by the test.
struct Script {
  std::optional<StoreError> open_error, search_error, acquire_error, signing_acquire_error, group_error, length_error,
      sign_error;
  std::u16string group = std::u16string(u"RSA", 4);
  std::uint32_t length = 256;
  int sign_calls = 0;
};

class FakeKey final : public keystore::StoreKey {
 public:
  explicit FakeKey(Script& s) : s_(s) {}
  StoreResult<std::u16string> algorithm_group() const override {
    if (s_.group_error) return std::unexpected(*s_.group_error);
    return s_.group;
  }
  StoreResult<std::uint32_t> length() const override {
    if (s_.length_error) return std::unexpected(*s_.length_error);
    return s_.length;
  }
  StoreResult<std::size_t> sign_hash(const std::optional<std::u16string>&, std::span<const std::uint8_t>,
                                     std::span<std::uint8_t> out) const override {
    ++s_.sign_calls;
    if (s_.sign_error) return std::unexpected(*s_.sign_error);
    if (!out.empty()) std::fill(out.begin(), out.end(), 0x5A);
    return std::size_t{256};
  }

 private:
  Script& s_;
};

class FakeCertificate final : public keystore::StoreCertificate {
 public:
  FakeCertificate(Script& s, std::vector<std::uint8_t> der) : s_(s), der_(std::move(der)) {}
  const std::vector<std::uint8_t>& encoded() const override { return der_; }
  StoreResult<std::unique_ptr<keystore::StoreKey>> acquire_private_key(bool silent) const override {
    if (silent && s_.acquire_error) return std::unexpected(*s_.acquire_error);
    if (!silent && s_.signing_acquire_error) return std::unexpected(*s_.signing_acquire_error);
    return std::make_unique<FakeKey>(s_);
  }
  std::optional<std::vector<keystore::ChainElement>> chain() const override { return std::nullopt; }

 private:
  Script& s_;
  std::vector<std::uint8_t> der_;
};

class FakeBackend final : public keystore::StoreBackend, public keystore::OpenStore {
 public:
  Script script;
  std::vector<std::vector<std::uint8_t>> certificates_der;
  StoreResult<std::unique_ptr<keystore::OpenStore>> open_personal_store() override {
    if (script.open_error) return std::unexpected(*script.open_error);
    struct View final : keystore::OpenStore {
      FakeBackend* b;
      StoreResult<std::vector<std::shared_ptr<const keystore::StoreCertificate>>> certificates() override {
        return b->certificates();
      }
    };
    auto v = std::make_unique<View>();
    v->b = this;
    return v;
  }
  StoreResult<std::vector<std::shared_ptr<const keystore::StoreCertificate>>> certificates() override {
    if (script.search_error) return std::unexpected(*script.search_error);
    std::vector<std::shared_ptr<const keystore::StoreCertificate>> out;
    for (const auto& d : certificates_der) out.push_back(std::make_shared<FakeCertificate>(script, d));
    return out;
  }
};

// The test folder store and the certificates it holds, made with openssl.
class FolderStore : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!test::have_openssl()) return;
    dir_ = new test::TempDir();
    const std::string script = R"(set -e
S="store/PDF Quillora/Certificate Store"
mkdir -p "$S/My" "$S/CA" pki
cd pki
ext='-addext keyUsage=critical,digitalSignature,nonRepudiation -addext extendedKeyUsage=emailProtection'
self() { openssl req -x509 -key $1.key -subj "/CN=$2" -days 30 $ext -out $1.crt 2>/dev/null; }
key() { openssl genpkey $2 -out $1.key 2>/dev/null; }
key rsa "-algorithm RSA -pkeyopt rsa_keygen_bits:2048"; self rsa "Jane RSA"
key p256 "-algorithm EC -pkeyopt ec_paramgen_curve:P-256"; self p256 "Jane P256"
key p384 "-algorithm EC -pkeyopt ec_paramgen_curve:P-384"; self p384 "Jane P384"
key p521 "-algorithm EC -pkeyopt ec_paramgen_curve:P-521"; self p521 "Jane P521"
key ed "-algorithm ED25519"; self ed "Jane Ed"
openssl req -x509 -key rsa.key -subj "/CN=Server" -days 30 -addext extendedKeyUsage=serverAuth -out server.crt 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -subj "/CN=Root" -days 30 -out root.crt 2>/dev/null
printf 'basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign\n' > ca.ext
printf 'keyUsage=critical,digitalSignature\nextendedKeyUsage=emailProtection\n' > leaf.ext
openssl req -new -newkey rsa:2048 -nodes -keyout inter.key -subj "/CN=Intermediate" -out inter.csr 2>/dev/null
openssl x509 -req -in inter.csr -CA root.crt -CAkey root.key -set_serial 2 -days 30 -extfile ca.ext -out inter.crt 2>/dev/null
key leaf "-algorithm EC -pkeyopt ec_paramgen_curve:P-256"
openssl req -new -key leaf.key -subj "/CN=Leaf" -out leaf.csr
openssl x509 -req -in leaf.csr -CA inter.crt -CAkey inter.key -set_serial 3 -days 30 -extfile leaf.ext -out leaf.crt 2>/dev/null
cd ..
M="$S/My"
put() { cp pki/$2.crt "$M/$1.crt"; if [ -n "$3" ]; then openssl pkcs8 -topk8 -nocrypt -in pki/$3.key -out "$M/$1.key"; chmod 600 "$M/$1.key"; fi; }
put a_rsa rsa rsa
put b_p256 p256 p256
put c_p384 p384 p384
put d_p521 p521 p521
put e_ed ed ed
put f_nokey rsa ""
put g_open p256 p256; chmod 644 "$M/g_open.key"
put h_mismatch p384 p256
put i_group rsa p256
put j_server server rsa
put k_leaf leaf leaf
openssl x509 -in pki/p384.crt -outform DER -out "$M/c_p384.crt"
openssl pkcs8 -topk8 -in pki/p256.key -passout pass:x -out "$M/l_enc.key"; chmod 600 "$M/l_enc.key"; cp pki/p256.crt "$M/l_enc.crt"
cp pki/inter.crt "$S/CA/inter.crt"
cp pki/root.crt bundle.pem
)";
    test::write_text(dir_->path() / "make.sh", script);
    ok_ = test::run(dir_->path(), "bash make.sh").has_value();
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (!ok_) GTEST_SKIP() << "openssl not available";
    backend = keystore::folder_store(dir_->path() / "store" / "PDF Quillora" / "Certificate Store",
                                     dir_->path() / "bundle.pem");
  }
  static std::vector<std::uint8_t> der_of(const std::string& pem_name) {
    auto bytes = test::read_file(dir_->path() / "pki" / pem_name);
    return test::pem_blocks(std::string(bytes.begin(), bytes.end()))[0];
  }
  std::unique_ptr<keystore::StoreBackend> backend;
  static inline test::TempDir* dir_ = nullptr;
  static inline bool ok_ = false;
};

TEST_F(FolderStore, ListsIdentitiesAndReasons) {
  auto listing = list_windows_store_identities(*backend);
  ASSERT_TRUE(listing) << listing.error().message();
  std::vector<std::string> names;
  for (const auto& i : listing->identities) names.push_back(*i.id.friendly_name);
  EXPECT_EQ(names, (std::vector<std::string>{"Jane RSA", "Jane P256", "Jane P384", "Leaf", "Jane P256"}));
  ASSERT_EQ(listing->identities.size(), 5u);  // the encrypted key needs a prompt: still listed
  std::map<std::string, SkippedStoreCertificate> skipped;
  for (const auto& s : listing->skipped) skipped[s.reason] = s;
  auto has = [&](const std::string& reason) { return skipped.count(reason) == 1; };
  EXPECT_TRUE(has("its ECDSA P-521 key can't sign through PDF Quillora yet (RSA, P-256 and P-384 only)"));
  EXPECT_TRUE(has("its Ed25519 key can't sign through PDF Quillora yet (RSA, P-256 and P-384 only)"));
  ASSERT_TRUE(has("it has no private key in the store"));
  EXPECT_TRUE(skipped["it has no private key in the store"].no_private_key);
  EXPECT_TRUE(has("its private key can't be opened: access to the key was denied (Windows error 0x80090010)"));
  EXPECT_TRUE(has("its certificate holds a P-384 key but the store's private key has 256 bits"));
  EXPECT_TRUE(has("its certificate holds an RSA key but the store's private key is an ECDSA key"));
  EXPECT_EQ(listing->skipped.size(), 7u);
  for (const auto& s : listing->skipped) {
    EXPECT_EQ(s.fingerprint.size(), 95u);
    EXPECT_FALSE(s.reason.empty());
  }
  EXPECT_EQ(listing->skipped.back().label, "Server");
  EXPECT_TRUE(listing->skipped.back().reason.starts_with("it")) << listing->skipped.back().reason;
}

TEST_F(FolderStore, OpensSignsAndBuildsTheChain) {
  auto p256_id = windows_store_identity_id(der_of("p256.crt"));
  EXPECT_EQ(p256_id.size(), 8u + 64u);
  auto identity = open_windows_store_identity(*backend, p256_id);
  ASSERT_TRUE(identity) << identity.error().message();
  EXPECT_TRUE(identity->id.private_key.pkcs8_der.empty());
  auto signature = sign_with_private_key(identity->id.private_key, DigestAlgorithm::Sha256, as_bytes("to be signed"));
  ASSERT_TRUE(signature) << signature.error().message();
  test::TempDir work;
  test::write_file(work.path() / "sig", *signature);
  test::write_text(work.path() / "msg", "to be signed");
  EXPECT_TRUE(test::run(work.path(), "openssl x509 -in '" + (dir_->path() / "pki/p256.crt").string() +
                                         "' -pubkey -noout > pub.pem && openssl dgst -sha256 -verify pub.pem "
                                         "-signature sig msg"));
  // The key record refuses SHA-1 itself; the store operation answers for its own.
  auto sha1 = sign_with_windows_store_key(*identity->context, identity->id.certificate.public_key,
                                          DigestAlgorithm::Sha1, as_bytes("x"));
  ASSERT_FALSE(sha1);
  EXPECT_EQ(sha1.error().message(),
            "the Windows certificate store didn't sign (key use may have been cancelled): Invalid hash length");

  auto rsa = open_windows_store_identity(*backend, "Jane RSA");
  ASSERT_TRUE(rsa);
  EXPECT_EQ(rsa->id.certificate.der, der_of("rsa.crt"));
  auto rsa_sig = sign_with_private_key(rsa->id.private_key, DigestAlgorithm::Sha384, as_bytes("m"));
  ASSERT_TRUE(rsa_sig);
  EXPECT_EQ(rsa_sig->size(), 256u);

  auto leaf = open_windows_store_identity(*backend, "windows:Leaf");
  ASSERT_TRUE(leaf);
  ASSERT_EQ(leaf->id.chain.size(), 1u);
  EXPECT_EQ(name_display(leaf->id.chain[0].subject), "Intermediate");

  auto missing = open_windows_store_identity(*backend, "windows:nobody");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "no Windows certificate store identity windows:nobody");
}

TEST_F(FolderStore, AnIdentifierBeatsACommonName) {
  // A certificate whose CN is the P-384 identity's id comes first in the listing.
  auto target = windows_store_identity_id(der_of("p384.crt"));
  test::TempDir extra;
  const auto store = extra.path() / "s";
  const std::string cn = target.substr(8);
  ASSERT_TRUE(test::run(dir_->path(),
                        "mkdir -p '" + (store / "My").string() + "' && openssl req -x509 -key pki/rsa.key -subj /CN=" +
                            cn + " -days 30 -addext keyUsage=digitalSignature -out '" + (store / "My/a.crt").string() +
                            "' && cp pki/rsa.key '" + (store / "My/a.key").string() + "' && cp pki/p384.crt '" +
                            (store / "My/b.crt").string() + "' && openssl pkcs8 -topk8 -nocrypt -in pki/p384.key -out '" +
                            (store / "My/b.key").string() + "' && chmod 600 '" + (store / "My").string() + "'/*.key"));
  auto other = keystore::folder_store(store, "/nonexistent");
  auto opened = open_windows_store_identity(*other, target);
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(opened->id.certificate.der, der_of("p384.crt"));
}

TEST(StoreFolder, LocationFromTheEnvironment) {
  const char* saved_local = std::getenv("LOCALAPPDATA");
  const char* saved_xdg = std::getenv("XDG_DATA_HOME");
  std::string keep_local = saved_local ? saved_local : "", keep_xdg = saved_xdg ? saved_xdg : "";
  unsetenv("LOCALAPPDATA");
  setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(keystore::default_store_folder(), std::filesystem::path("/tmp/xdg/PDF Quillora/Certificate Store"));
  setenv("LOCALAPPDATA", "/tmp/local", 1);
  EXPECT_EQ(keystore::default_store_folder(), std::filesystem::path("/tmp/local/PDF Quillora/Certificate Store"));
  if (saved_local) setenv("LOCALAPPDATA", keep_local.c_str(), 1); else unsetenv("LOCALAPPDATA");
  if (saved_xdg) setenv("XDG_DATA_HOME", keep_xdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  EXPECT_FALSE(keystore::folder_store_available("/nonexistent/store"));
  auto backend = keystore::folder_store("/nonexistent/store");
  auto listing = list_windows_store_identities(*backend);
  ASSERT_FALSE(listing);
  EXPECT_EQ(listing.error().message(),
            "the Windows Current User Personal store couldn't be opened: Windows error 0x80070002");
}

TEST_F(FolderStore, ScriptedWindowsAnswers) {
  FakeBackend fake;
  fake.certificates_der = {der_of("rsa.crt")};
  fake.script.open_error = StoreError::windows(0x80070005);
  auto r = list_windows_store_identities(fake);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "the Windows Current User Personal store couldn't be opened: Windows error 0x80070005");
  fake.script.open_error.reset();
  fake.script.search_error = StoreError::windows(0x80070005);
  r = list_windows_store_identities(fake);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "the Windows certificate store couldn't be searched: Windows error 0x80070005");
  fake.script.search_error.reset();

  auto reason = [&]() -> std::string {
    auto l = list_windows_store_identities(fake);
    EXPECT_TRUE(l);
    return l->skipped.empty() ? std::string("listed") : l->skipped[0].reason;
  };
  for (std::uint32_t c : {0x80090022u, 0x8009002Eu}) {
    fake.script.acquire_error = StoreError::windows(c);
    fake.script.group_error = StoreError::windows(0x80090029);  // never asked: the checks are skipped
    EXPECT_EQ(reason(), "listed");
  }
  fake.script.group_error.reset();
  fake.script.acquire_error = StoreError::windows(0x8010000C);
  EXPECT_EQ(reason(), "its private key can't be opened: the smart card isn't available (Windows error 0x8010000C)");
  fake.script.acquire_error.reset();
  fake.script.group_error = StoreError::windows(0x80090029);
  EXPECT_EQ(reason(), "its private key's algorithm couldn't be read: its key provider doesn't support the operation "
                      "(Windows error 0x80090029)");
  fake.script.group_error.reset();
  fake.script.group = std::u16string(u"DSA", 4);
  EXPECT_EQ(reason(), "its private key's algorithm couldn't be read: Unsupported key algorithm group");
  fake.script.group = std::u16string(u"ECDH", 5);
  EXPECT_EQ(reason(), "its certificate holds an RSA key but the store's private key is a Ecdh key");
  fake.script.group = std::u16string(u"RSA", 4);
  EXPECT_EQ(reason(), "listed");

  fake.certificates_der = {der_of("p384.crt")};
  fake.script.group = std::u16string(u"ECDSA", 6);
  fake.script.length_error = StoreError::windows(0x80090029);
  EXPECT_EQ(reason(), "its private key's size couldn't be read: its key provider doesn't support the operation "
                      "(Windows error 0x80090029)");
  fake.script.length_error.reset();
  fake.script.length = 384;
  EXPECT_EQ(reason(), "listed");

  // Signing: the key opened with prompts allowed, the user cancels, SHA-1.
  fake.certificates_der = {der_of("rsa.crt")};
  fake.script.group = std::u16string(u"RSA", 4);
  auto identity = open_windows_store_identity(fake, windows_store_identity_id(der_of("rsa.crt")));
  ASSERT_TRUE(identity);
  EXPECT_TRUE(identity->id.chain.empty());
  fake.script.signing_acquire_error = StoreError::windows(0x80090016);
  auto s = sign_with_private_key(identity->id.private_key, DigestAlgorithm::Sha256, as_bytes("m"));
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(),
            "the Windows certificate store key couldn't be opened for signing (is the smart card or token connected?): "
            "the key is missing from its key store (deleted, or imported under another Windows account) (Windows "
            "error 0x80090016)");
  fake.script.signing_acquire_error.reset();
  fake.script.sign_error = StoreError::windows(0x80090036);
  s = sign_with_private_key(identity->id.private_key, DigestAlgorithm::Sha256, as_bytes("m"));
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(), "the Windows certificate store didn't sign (key use may have been cancelled): the "
                                 "request was cancelled (Windows error 0x80090036)");
  fake.script.sign_error.reset();
  fake.script.sign_calls = 0;
  s = sign_with_windows_store_key(*identity->context, identity->id.certificate.public_key, DigestAlgorithm::Sha1,
                                  as_bytes("m"));
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().message(),
            "the Windows certificate store didn't sign (key use may have been cancelled): Invalid hash length");
  EXPECT_EQ(fake.script.sign_calls, 0);
  s = sign_with_private_key(identity->id.private_key, DigestAlgorithm::Sha512, as_bytes("m"));
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_EQ(fake.script.sign_calls, 2);
  EXPECT_EQ(s->size(), 256u);
}

}  // namespace
}  // namespace quill::sign
