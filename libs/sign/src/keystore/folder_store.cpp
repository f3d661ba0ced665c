#include "sign/keystore/folder_store.hpp"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "sign/base64.hpp"
#include "sign/certificate_chain.hpp"
#include "sign/certificate_files.hpp"
#include "sign/pkcs12_key_derivation.hpp"

namespace quill::sign::keystore {

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The DER inside the first PEM block labelled `label`, if the bytes are PEM.
std::optional<std::vector<std::uint8_t>> pem_block(std::string_view text, std::string_view label) {
  const std::string begin = "-----BEGIN " + std::string(label) + "-----";
  const std::string end = "-----END " + std::string(label) + "-----";
  auto b = text.find(begin);
  if (b == std::string_view::npos) return std::nullopt;
  auto e = text.find(end, b);
  if (e == std::string_view::npos) return std::nullopt;
  auto body = text.substr(b + begin.size(), e - b - begin.size());
  auto der = base64_decode_lenient(body);
  if (!der) return std::nullopt;
  return std::move(*der);
}

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

class FolderKey final : public StoreKey {
 public:
  explicit FolderKey(Pkey key) : key_(std::move(key)) {}

  StoreResult<std::u16string> algorithm_group() const override {
    switch (EVP_PKEY_get_base_id(key_.get())) {
      case EVP_PKEY_RSA: return std::u16string(u"RSA", 4);
      case EVP_PKEY_EC: return std::u16string(u"ECDSA", 6);
      case EVP_PKEY_ED25519: return std::u16string(u"EDDSA", 6);
      default: return std::u16string(u"UNKNOWN", 8);
    }
  }
  StoreResult<std::uint32_t> length() const override {
    const int bits = EVP_PKEY_get_bits(key_.get());
    if (bits <= 0) return std::unexpected(StoreError::windows(code::nte_bad_keyset));
    return static_cast<std::uint32_t>(bits);
  }
  StoreResult<std::size_t> sign_hash(const std::optional<std::u16string>& pkcs1_hash, std::span<const std::uint8_t> hash,
                                     std::span<std::uint8_t> out) const override {
    const bool rsa = EVP_PKEY_get_base_id(key_.get()) == EVP_PKEY_RSA;
    if (rsa != pkcs1_hash.has_value()) return std::unexpected(StoreError::windows(0x80090027));  // NTE_INVALID_PARAMETER
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key_.get(), nullptr),
                                                                    EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1) return std::unexpected(StoreError::windows(0x80090009));
    if (rsa) {
      const EVP_MD* md = *pkcs1_hash == u"SHA256"   ? EVP_sha256()
                         : *pkcs1_hash == u"SHA384" ? EVP_sha384()
                                                    : EVP_sha512();
      if (EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
          EVP_PKEY_CTX_set_signature_md(ctx.get(), md) != 1)
        return std::unexpected(StoreError::windows(0x80090009));  // NTE_BAD_FLAGS
    }
    std::size_t der_len = 0;
    if (EVP_PKEY_sign(ctx.get(), nullptr, &der_len, hash.data(), hash.size()) != 1)
      return std::unexpected(StoreError::windows(0x80090009));
    // EC keys answer r || s of the curve's size, as the Windows provider does.
    const std::size_t scalar = rsa ? 0 : static_cast<std::size_t>((EVP_PKEY_get_bits(key_.get()) + 7) / 8);
    const std::size_t size = rsa ? der_len : 2 * scalar;
    if (out.empty()) return size;
    if (out.size() < size) return std::unexpected(StoreError::windows(0x80090028));  // NTE_BUFFER_TOO_SMALL
    std::vector<std::uint8_t> sig(der_len);
    if (EVP_PKEY_sign(ctx.get(), sig.data(), &der_len, hash.data(), hash.size()) != 1)
      return std::unexpected(StoreError::windows(0x80090009));
    sig.resize(der_len);
    if (rsa) {
      std::copy(sig.begin(), sig.end(), out.begin());
      return sig.size();
    }
    const unsigned char* p = sig.data();
    std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> parsed(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(sig.size())),
                                                                 ECDSA_SIG_free);
    if (!parsed) return std::unexpected(StoreError::windows(0x80090009));
    BN_bn2binpad(ECDSA_SIG_get0_r(parsed.get()), out.data(), static_cast<int>(scalar));
    BN_bn2binpad(ECDSA_SIG_get0_s(parsed.get()), out.data() + scalar, static_cast<int>(scalar));
    return size;
  }

 private:
  Pkey key_;
};

class FolderCertificate final : public StoreCertificate {
 public:
  FolderCertificate(std::vector<std::uint8_t> encoded, fs::path key_path, fs::path ca_folder, fs::path bundle)
      : encoded_(std::move(encoded)), key_path_(std::move(key_path)), ca_folder_(std::move(ca_folder)),
        bundle_(std::move(bundle)) {}

  const std::vector<std::uint8_t>& encoded() const override { return encoded_; }

  StoreResult<std::unique_ptr<StoreKey>> acquire_private_key(bool) const override {
    struct stat st {};
    if (lstat(key_path_.c_str(), &st) != 0) {
      if (errno == ENOENT) return std::unexpected(StoreError::windows(code::crypt_e_no_key_property));
      return std::unexpected(StoreError::windows(code::nte_perm));
    }
    // Someone else's key, or one others may read, is not the user's key.
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
      return std::unexpected(StoreError::windows(code::nte_perm));
    std::ifstream probe(key_path_, std::ios::binary);
    if (!probe) return std::unexpected(StoreError::windows(code::nte_perm));
    auto bytes = read_all(key_path_);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<std::uint8_t> der;
    if (!bytes.empty() && bytes[0] == 0x30) {
      der = bytes;
    } else if (text.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string_view::npos) {
      cleanse(bytes);
      return std::unexpected(StoreError::windows(code::nte_ui_required));  // no prompt service here
    } else if (auto block = pem_block(text, "PRIVATE KEY")) {
      der = std::move(*block);
    }
    cleanse(bytes);
    const unsigned char* p = der.data();
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(
        der.empty() ? nullptr : d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(der.size())),
        PKCS8_PRIV_KEY_INFO_free);
    Pkey key(info ? EVP_PKCS82PKEY(info.get()) : nullptr);
    cleanse(der);
    if (!key) return std::unexpected(StoreError::windows(code::nte_bad_keyset));
    return std::make_unique<FolderKey>(std::move(key));
  }

  std::optional<std::vector<ChainElement>> chain() const override {
    auto self = parse_certificate(encoded_);
    if (!self) return std::nullopt;
    std::vector<Certificate> candidates;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(ca_folder_, ec))
      if (entry.is_regular_file(ec)) files.push_back(entry.path());
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    if (fs::exists(bundle_, ec)) files.push_back(bundle_);
    for (const auto& file : files)
      if (auto loaded = load_certificates(read_all(file)))
        for (auto& c : *loaded) candidates.push_back(std::move(c));
    auto built = build_certificate_chain(*self, candidates);
    std::vector<ChainElement> out;
    for (const Certificate* c : built.certificates)
      out.push_back({c->der, c->issuer.der == c->subject.der && c->is_signed_by(*c)});
    return out;
  }

 private:
  std::vector<std::uint8_t> encoded_;
  fs::path key_path_;
  fs::path ca_folder_;
  fs::path bundle_;
};

class FolderOpenStore final : public OpenStore {
 public:
  FolderOpenStore(fs::path folder, fs::path bundle) : folder_(std::move(folder)), bundle_(std::move(bundle)) {}

  StoreResult<std::vector<std::shared_ptr<const StoreCertificate>>> certificates() override {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_ / "My", ec))
      if (entry.path().extension() == ".crt" && entry.is_regular_file(ec)) files.push_back(entry.path());
    if (ec) return std::unexpected(StoreError::windows(code::file_not_found));
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    std::vector<std::shared_ptr<const StoreCertificate>> out;
    for (const auto& file : files) {
      auto bytes = read_all(file);
      std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      if (bytes.empty() || bytes[0] != 0x30)
        if (auto der = pem_block(text, "CERTIFICATE")) bytes = std::move(*der);
      auto key = file;
      key.replace_extension(".key");
      out.push_back(std::make_shared<FolderCertificate>(std::move(bytes), key, folder_ / "CA", bundle_));
    }
    return out;
  }

 private:
  fs::path folder_;
  fs::path bundle_;
};

class FolderBackend final : public StoreBackend {
 public:
  FolderBackend(fs::path folder, fs::path bundle) : folder_(std::move(folder)), bundle_(std::move(bundle)) {}
  StoreResult<std::unique_ptr<OpenStore>> open_personal_store() override {
    if (!folder_store_available(folder_)) return std::unexpected(StoreError::windows(code::file_not_found));
    return std::make_unique<FolderOpenStore>(folder_, bundle_);
  }

 private:
  fs::path folder_;
  fs::path bundle_;
};

}  // namespace

fs::path default_store_folder() {
  fs::path base;
  if (const char* local = std::getenv("LOCALAPPDATA"); local && *local) {
    base = local;
  } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return base / "PDF Quillora" / "Certificate Store";
}

std::unique_ptr<StoreBackend> folder_store(fs::path folder, fs::path system_bundle) {
  return std::make_unique<FolderBackend>(std::move(folder), std::move(system_bundle));
}

bool folder_store_available(const fs::path& folder) {
  std::error_code ec;
  return !folder.empty() && fs::is_directory(folder / "My", ec);
}

}  // namespace quill::sign::keystore
