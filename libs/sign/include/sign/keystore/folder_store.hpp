#pragma once
// The certificate store of this platform: a per-user folder
// "PDF Quillora/Certificate Store/" under LOCALAPPDATA when set, else
// XDG_DATA_HOME (default ~/.local/share). "My/{stem}.crt" (DER or PEM) is a
// certificate, "My/{stem}.key" its PKCS #8 key (DER or PEM), "CA/" holds
// intermediates. The program only reads it. A key file must be the user's
// own regular file without group or other permissions.

#include <filesystem>
#include <memory>

#include "sign/keystore/backend.hpp"

namespace quill::sign::keystore {

// The folder for the current environment; empty when no home is known.
std::filesystem::path default_store_folder();

// Chains are built from CA/ and then the certificates of `system_bundle`
// (issuers only, never trust anchors). Thread-safe: each call reads the
// folder anew.
std::unique_ptr<StoreBackend> folder_store(std::filesystem::path folder,
                                           std::filesystem::path system_bundle = "/etc/ssl/certs/ca-certificates.crt");

// Whether the store is there to be offered (its "My" folder exists).
bool folder_store_available(const std::filesystem::path& folder);

}  // namespace quill::sign::keystore
