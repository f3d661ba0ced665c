#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "crypt/bytes.hpp"
#include "crypt/encryption_options.hpp"
#include "crypt/encryption_parameters.hpp"
#include "crypt/error.hpp"

namespace quill::crypt {

// What is being encrypted, which picks the crypt filter of a V 4+ file.
struct DataKind {
  struct String {};
  struct Stream {};
  struct EmbeddedFile {};
  // A stream that names its own crypt filter (/Filter /Crypt).
  struct Named {
    Bytes name;
  };

  std::variant<String, Stream, EmbeddedFile, Named> kind;

  DataKind(String k) : kind(k) {}
  DataKind(Stream k) : kind(k) {}
  DataKind(EmbeddedFile k) : kind(k) {}
  DataKind(Named k) : kind(std::move(k)) {}
};

struct Permissions {
  std::uint32_t bits = 0;     // the effective /P bits
  bool owner_access = false;  // opened with the owner password
};

// The Standard security handler of one document: an immutable value, safe to
// share between threads. It holds the file key and possibly the user password;
// neither may be logged, printed or put into a message.
class SecurityHandler {
 public:
  // Checks a password against an encryption dictionary (owner first, then
  // user) and derives the file key. first_id is the first string of the
  // trailer's /ID, empty when there is none; an absent password counts as the
  // empty one. Fails with WrongPassword, or Unsupported for a /Filter other
  // than Standard or a revision outside 2-6, or Malformed for short R5/R6
  // strings.
  static std::expected<SecurityHandler, Error> authenticate(
      const EncryptionParameters& parameters, ByteView first_id,
      std::optional<std::string_view> password);

  // The handler of a new encryption: its parameters are the values of the
  // encryption dictionary to write, its file key encrypts the new file.
  //
  // Precondition: the caller passes a non-empty owner password. With Aes256
  // an empty owner password would let the empty password open the file with
  // owner access; with the other algorithms an empty owner password is
  // replaced by the user password, which then grants owner access to anyone
  // who can open the file. Callers that have none supply a random one.
  static SecurityHandler create(const EncryptionOptions& options, ByteView first_id);

  // Authenticates the same dictionary with a new password; succeeds only when
  // it is the owner password and gives the same file key, else WrongPassword.
  std::expected<SecurityHandler, Error> upgrade_to_owner(ByteView first_id,
                                                         std::string_view password) const;

  // The /P bits, intersected with those in /Perms for R5/R6 when /Perms
  // decrypts to a valid block; owner_access when opened as owner.
  Permissions permissions() const;

  // The method that encrypts data of this kind.
  CryptMethod method_for(const DataKind& kind) const;

  const EncryptionParameters& parameters() const { return parameters_; }
  // Secret.
  const Bytes& file_key() const { return file_key_; }
  // Secret. Known when the owner password opened an R2-R4 file, or for a new
  // RC4 or AES-128 encryption (its PDFDocEncoding bytes, unpadded).
  const std::optional<Bytes>& user_password() const { return user_password_; }
  // True when the password matched only as the user password.
  bool user_only() const { return user_only_; }

 private:
  SecurityHandler(EncryptionParameters parameters, Bytes file_key,
                  std::optional<Bytes> user_password, bool user_only);

  EncryptionParameters parameters_;
  Bytes file_key_;
  std::optional<Bytes> user_password_;
  bool user_only_ = false;
};

}  // namespace quill::crypt
