#pragma once
// The passwords that belong to one state of a document. Secrets: never
// logged or shown.

#include <optional>
#include <string>

namespace quill::engine {

struct DocumentPasswords {
  std::optional<std::string> user;
  std::optional<std::string> owner;
  friend bool operator==(const DocumentPasswords&, const DocumentPasswords&) = default;

  // The password for loading the document's own bytes: the owner password
  // gives every right, the user password is the fallback.
  const std::optional<std::string>& for_loading() const { return owner ? owner : user; }
  // The password the page renderer opens the bytes with: the user password,
  // else the owner password (AES-256 files open with either).
  const std::optional<std::string>& for_rendering() const { return user ? user : owner; }
};

}  // namespace quill::engine
