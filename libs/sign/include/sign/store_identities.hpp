#pragma once
// Signing identities of the user's certificate store: the listing with a
// reason for every certificate that cannot sign, opening one identity by
// its identifier, and signing through the store's key. Every call reads the
// store anew; calls block while the store works (and, for signing, while it
// prompts).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sign/digital_id_file.hpp"
#include "sign/keystore/backend.hpp"

namespace quill::sign {

struct StoreIdentity {
  DigitalId id;  // pkcs8_der empty; the key signs through the store
  std::shared_ptr<const keystore::StoreCertificate> context;  // empty in the display listing
};

struct SkippedStoreCertificate {
  std::string label;
  std::string fingerprint;  // SHA-256, lower-case pairs separated by spaces
  std::string reason;
  bool no_private_key = false;
};

struct StoreListing {
  std::vector<StoreIdentity> identities;
  std::vector<SkippedStoreCertificate> skipped;
};

std::string store_error_text(const keystore::StoreError& error);

Result<StoreListing> list_windows_store_identities(keystore::StoreBackend& backend);
// The same listing with the store handles released, for display.
Result<StoreListing> list_windows_store_identities_info(keystore::StoreBackend& backend);

// "windows:" + 64 lower-case hexadecimal digits of SHA-256.
std::string windows_store_identity_id(ByteView certificate_der);
inline std::string windows_store_identity_id(const StoreIdentity& identity) {
  return windows_store_identity_id(identity.id.certificate.der);
}

// Lists again; an exact identifier first, else the first common name.
Result<StoreIdentity> open_windows_store_identity(keystore::StoreBackend& backend, std::string_view id);

// The same over the user's own store (keystore::default_store_folder).
Result<StoreListing> list_windows_store_identities();
Result<StoreListing> list_windows_store_identities_info();
Result<StoreIdentity> open_windows_store_identity(std::string_view id);

Result<std::vector<std::uint8_t>> sign_with_windows_store_key(const keystore::StoreCertificate& context,
                                                              const PublicKeyInfo& public_key, DigestAlgorithm digest,
                                                              ByteView data);

}  // namespace quill::sign
