#include "sign/store_identities.hpp"

#include <fmt/format.h>

#include "cos/utf8.hpp"
#include "sign/certificate_files.hpp"
#include "sign/ecdsa_signature.hpp"
#include "sign/keystore/folder_store.hpp"
#include "sign/signer_certificate_checks.hpp"
#include "sign/signing_utilities.hpp"

namespace quill::sign {

namespace {

using keystore::StoreError;

std::unexpected<SignError> text_error(std::string text) { return std::unexpected(SignError::signing(std::move(text))); }

std::string hex_digest(ByteView bytes, std::string_view separator) {
  auto digest = digest_bytes(DigestAlgorithm::Sha256, bytes);
  std::string out;
  for (std::size_t i = 0; i < digest.size(); ++i) {
    if (i) out += separator;
    out += fmt::format("{:02x}", digest[i]);
  }
  return out;
}

// UTF-16 without the terminating NUL; unpaired surrogates become U+FFFD.
std::string from_utf16(std::u16string_view text) {
  if (!text.empty() && text.back() == u'\0') text.remove_suffix(1);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = cos::utf8::replacement;
    }
    cos::utf8::append(out, c);
  }
  return out;
}

std::optional<KeyGroup> key_group_of(std::string_view name) {
  if (name == "RSA") return KeyGroup::Rsa;
  if (name == "ECDSA") return KeyGroup::Ecdsa;
  if (name == "ECDH") return KeyGroup::Ecdh;
  return std::nullopt;
}

// Why the key cannot serve the certificate; nothing when it can.
std::optional<std::string> key_mismatch(const keystore::StoreKey& key, const PublicKeyInfo& certificate_key) {
  auto group_text = key.algorithm_group();
  std::optional<KeyGroup> group;
  if (group_text) group = key_group_of(from_utf16(*group_text));
  if (!group) {
    StoreError e = group_text ? StoreError{StoreError::Kind::UnsupportedKeyGroup, 0} : group_text.error();
    return fmt::format("its private key's algorithm couldn't be read: {}", store_error_text(e));
  }
  const bool rsa = std::holds_alternative<RsaKey>(certificate_key);
  const KeyGroup wanted = rsa ? KeyGroup::Rsa : KeyGroup::Ecdsa;
  if (*group != wanted)
    return fmt::format("its certificate holds {} key but the store's private key is {} key", key_group_phrase(wanted),
                       key_group_phrase(*group));
  if (!rsa) {
    const std::uint32_t bits = std::holds_alternative<P256Key>(certificate_key) ? 256 : 384;
    auto length = key.length();
    if (!length) return fmt::format("its private key's size couldn't be read: {}", store_error_text(length.error()));
    if (*length != bits)
      return fmt::format("its certificate holds a P-{} key but the store's private key has {} bits", bits, *length);
  }
  return std::nullopt;
}

PrivateKey store_key(std::shared_ptr<const keystore::StoreCertificate> context, PublicKeyInfo public_key) {
  PrivateKey key;
  key.public_key = public_key;
  key.secret = PrivateKey::Store{[context = std::move(context), public_key = std::move(public_key)](
                                     DigestAlgorithm digest, ByteView data) {
    return sign_with_windows_store_key(*context, public_key, digest, data);
  }};
  return key;
}

std::optional<std::string> first_common_name(const X509Name& name) {
  for (const auto& a : name.attributes)
    if (a.oid == "2.5.4.3") return a.value;
  return std::nullopt;
}

}  // namespace

std::string store_error_text(const StoreError& error) {
  if (error.kind == StoreError::Kind::InvalidHashLength) return "Invalid hash length";
  if (error.kind == StoreError::Kind::UnsupportedKeyGroup) return "Unsupported key algorithm group";
  const std::uint32_t c = error.code;
  const char* text = nullptr;
  switch (c) {
    case 0x8009000D:
    case 0x80090011:
    case 0x80090016:
      text = "the key is missing from its key store (deleted, or imported under another Windows account)";
      break;
    case 0x80090010: text = "access to the key was denied"; break;
    case 0x80090013:
    case 0x80090014:
    case 0x8009001E:
      text = "its key provider isn't available to CNG (a legacy CryptoAPI-only provider, or its driver isn't installed)";
      break;
    case 0x8009001D:
      text = "its key provider's software failed to load (a smart card or token driver that is missing or broken, or "
             "a 32-bit-only provider)";
      break;
    case 0xC0000225:
      text = "its key provider can't find the key (the smart card or token holding it isn't connected, or its driver "
             "doesn't see the key)";
      break;
    case 0x80090029: text = "its key provider doesn't support the operation"; break;
    case 0x80090030:
    case 0x80090035: text = "the smart card or token isn't available"; break;
    case 0x80090036: text = "the request was cancelled"; break;
    case 0x80090022:
    case 0x8009002E: text = "the key needs a prompt to open"; break;
    case 0x8009200B: text = "the certificate has no private key"; break;
    default:
      if (c >= 0x80100000 && c <= 0x8010FFFF) text = "the smart card isn't available";
  }
  if (!text) return fmt::format("Windows error 0x{:08X}", c);
  return fmt::format("{} (Windows error 0x{:08X})", text, c);
}

std::string windows_store_identity_id(ByteView certificate_der) {
  return "windows:" + hex_digest(certificate_der, "");
}

Result<StoreListing> list_windows_store_identities(keystore::StoreBackend& backend) {
  auto store = backend.open_personal_store();
  if (!store)
    return text_error(
        fmt::format("the Windows Current User Personal store couldn't be opened: {}", store_error_text(store.error())));
  auto certificates = (*store)->certificates();
  if (!certificates)
    return text_error(
        fmt::format("the Windows certificate store couldn't be searched: {}", store_error_text(certificates.error())));
  StoreListing listing;
  for (auto& context : *certificates) {
    const auto& encoded = context->encoded();
    SkippedStoreCertificate skipped{{}, hex_digest(encoded, " "), {}, false};
    auto certificate = parse_certificate(encoded);
    if (!certificate) {
      auto subject = certificate_subject_name(encoded);
      skipped.label = subject ? name_display(*subject) : "(unreadable certificate)";
      skipped.reason = "the certificate can't be read: " + certificate.error().message();
      listing.skipped.push_back(std::move(skipped));
      continue;
    }
    skipped.label = name_display(certificate->subject);
    const auto& public_key = certificate->public_key;
    if (!std::holds_alternative<RsaKey>(public_key) && !std::holds_alternative<P256Key>(public_key) &&
        !std::holds_alternative<P384Key>(public_key)) {
      skipped.reason = fmt::format("its {} key can't sign through PDF Quillora yet (RSA, P-256 and P-384 only)",
                                   key_algorithm_label(public_key));
      listing.skipped.push_back(std::move(skipped));
      continue;
    }
    auto key = context->acquire_private_key(true);
    if (key) {
      auto problem = key_mismatch(**key, public_key);
      key->reset();  // the key handle is held for the checks only
      if (problem) {
        skipped.reason = std::move(*problem);
        listing.skipped.push_back(std::move(skipped));
        continue;
      }
    } else if (key.error().kind == StoreError::Kind::Windows && key.error().code == keystore::code::crypt_e_no_key_property) {
      skipped.reason = "it has no private key in the store";
      skipped.no_private_key = true;
      listing.skipped.push_back(std::move(skipped));
      continue;
    } else if (!(key.error().kind == StoreError::Kind::Windows &&
                 (key.error().code == keystore::code::nte_silent_context ||
                  key.error().code == keystore::code::nte_ui_required))) {
      skipped.reason = "its private key can't be opened: " + store_error_text(key.error());
      listing.skipped.push_back(std::move(skipped));
      continue;
    }
    if (auto problem = signer_certificate_problem(*certificate)) {
      skipped.reason = std::move(*problem);
      listing.skipped.push_back(std::move(skipped));
      continue;
    }
    StoreIdentity identity;
    identity.context = context;
    identity.id.private_key = store_key(context, public_key);
    identity.id.friendly_name = name_display(certificate->subject);
    identity.id.certificate = std::move(*certificate);
    listing.identities.push_back(std::move(identity));
  }
  return listing;
}

Result<StoreListing> list_windows_store_identities_info(keystore::StoreBackend& backend) {
  auto listing = list_windows_store_identities(backend);
  if (!listing) return listing;
  for (auto& identity : listing->identities) {
    identity.context.reset();
    identity.id.private_key.secret = PrivateKey::Store{};
  }
  return listing;
}

Result<StoreIdentity> open_windows_store_identity(keystore::StoreBackend& backend, std::string_view id) {
  auto listing = list_windows_store_identities(backend);
  if (!listing) return std::unexpected(listing.error());
  auto& identities = listing->identities;
  // An exact identifier wins over a common name anywhere in the list, so a
  // certificate named after another's identifier cannot stand in for it.
  auto chosen = std::find_if(identities.begin(), identities.end(),
                             [&](const StoreIdentity& i) { return windows_store_identity_id(i) == id; });
  if (chosen == identities.end()) {
    std::string_view name = id;
    if (name.size() >= 8 && name.starts_with("windows:")) name.remove_prefix(8);
    chosen = std::find_if(identities.begin(), identities.end(), [&](const StoreIdentity& i) {
      auto cn = first_common_name(i.id.certificate.subject);
      return cn && *cn == name;
    });
  }
  if (chosen == identities.end()) return text_error(fmt::format("no Windows certificate store identity {}", id));
  StoreIdentity identity = std::move(*chosen);
  if (auto elements = identity.context->chain()) {
    for (std::size_t i = 1; i < elements->size(); ++i) {
      const auto& element = (*elements)[i];
      if (element.self_signed) break;
      if (element.encoded == identity.id.certificate.der) continue;
      if (auto c = parse_certificate(element.encoded)) identity.id.chain.push_back(std::move(*c));
    }
  }
  return identity;
}

Result<StoreListing> list_windows_store_identities() {
  auto backend = keystore::folder_store(keystore::default_store_folder());
  return list_windows_store_identities(*backend);
}

Result<StoreListing> list_windows_store_identities_info() {
  auto backend = keystore::folder_store(keystore::default_store_folder());
  return list_windows_store_identities_info(*backend);
}

Result<StoreIdentity> open_windows_store_identity(std::string_view id) {
  auto backend = keystore::folder_store(keystore::default_store_folder());
  return open_windows_store_identity(*backend, id);
}

Result<std::vector<std::uint8_t>> sign_with_windows_store_key(const keystore::StoreCertificate& context,
                                                              const PublicKeyInfo& public_key, DigestAlgorithm digest,
                                                              ByteView data) {
  const auto hash = digest_bytes(digest, data);
  auto didnt_sign = [](const StoreError& e) {
    return text_error(
        fmt::format("the Windows certificate store didn't sign (key use may have been cancelled): {}", store_error_text(e)));
  };
  // The hash name follows from the length alone; a length without one is
  // refused before the key is opened, so no prompt is shown for nothing.
  std::u16string hash_name;
  switch (hash.size()) {
    case 32: hash_name = u"SHA256"; break;
    case 48: hash_name = u"SHA384"; break;
    case 64: hash_name = u"SHA512"; break;
    default: return didnt_sign({StoreError::Kind::InvalidHashLength, 0});
  }
  auto key = context.acquire_private_key(false);
  if (!key)
    return text_error(fmt::format(
        "the Windows certificate store key couldn't be opened for signing (is the smart card or token connected?): {}",
        store_error_text(key.error())));
  std::optional<std::u16string> padding;
  if (std::holds_alternative<RsaKey>(public_key)) padding = hash_name;
  auto size = (*key)->sign_hash(padding, hash, {});
  if (!size) return didnt_sign(size.error());
  std::vector<std::uint8_t> raw(*size, 0);
  auto written = (*key)->sign_hash(padding, hash, raw);
  if (!written) return didnt_sign(written.error());
  raw.resize(std::min(*written, raw.size()));
  key->reset();
  return encode_store_signature(public_key, raw);
}

}  // namespace quill::sign
