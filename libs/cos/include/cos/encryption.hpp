#pragma once
// Encryption as the document sees it: what unlocks a file when it is opened,
// reading an /Encrypt dictionary into the security handler's parameters, and
// encrypting or decrypting every string and stream of one object.
//
// The operations on a document's security state (Document::init_security,
// set_encryption, remove_encryption, unlock_owner) are declared in
// cos/document.hpp and defined in encryption.cpp.
//
// Secrets: a SecuritySource may hold a password and the handlers hold file
// keys. Nothing here logs, prints or formats them, and no error or warning
// text contains them.
//
// Threads: crypt_object is a pure function of its inputs; handlers are
// immutable and may be shared by any number of threads.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <crypt/encryption_parameters.hpp>
#include <crypt/security_handler.hpp>

#include "cos/object.hpp"

namespace quill::cos {

class Document;

// What opening a file supplies to unlock it. Consulted only when the trailer
// has /Encrypt.
struct SecuritySource {
  // A password typed by the user; absent when none was given (the empty
  // password is then tried, and failing that the load asks for one).
  struct Password {
    std::optional<std::string> password;
  };
  // The handler of an earlier opening of the same file (or of a longer
  // version of it) with the first string of that file's /ID. It is taken
  // only when the dictionary read now and the /ID agree with it exactly.
  struct Reuse {
    Bytes first_id;
    std::shared_ptr<const crypt::SecurityHandler> handler;
  };

  std::variant<Password, Reuse> value = Password{};

  static SecuritySource none() { return {Password{}}; }
  static SecuritySource with_password(std::string password) { return {Password{std::move(password)}}; }
  static SecuritySource reuse(Bytes first_id, std::shared_ptr<const crypt::SecurityHandler> handler) {
    return {Reuse{std::move(first_id), std::move(handler)}};
  }
};

// Which way crypt_object works: decrypting what was loaded, encrypting with
// the handler the file was opened with (security slot 0), or encrypting with
// the handler chosen for saving (slot 1).
enum class CryptMode : std::uint8_t { Decrypt = 0, EncryptLoaded = 1, EncryptNew = 2 };

// The object with every string and stream body encrypted or decrypted with
// the handler under the key of (number, generation). Never fails; the input
// is taken by value and not shared with the result.
//
// Left alone: a signature dictionary's /Contents string (a dictionary without
// /Subtype whose /Type is /Sig or /DocTimeStamp, or without /Type but with a
// String /Contents and an Array /ByteRange), the data of cross-reference
// streams, and the data of /Metadata streams when the handler leaves metadata
// in clear. A Literal string becomes Hex when encrypted. A stream with a
// /Crypt filter uses the crypt filter it names; with EncryptNew a name the
// new handler does not define is removed from /Filter and /DecodeParms.
Object crypt_object(Object object, const crypt::SecurityHandler& handler, std::uint32_t number,
                    std::uint16_t generation, CryptMode mode);

// The bytes of the first entry with this key, a Reference being loaded
// through the document; empty unless the value is a String.
Bytes encrypt_entry_bytes(const Dictionary& entries, const Document& document, std::string_view key);

// The Name elements of an array, in order; other elements are skipped.
std::vector<Bytes> array_names(const Array& elements);

// The bytes of the first element of the trailer's /ID when /ID is a direct
// Array whose first element is a String (possibly empty); else empty.
Bytes trailer_first_id(const Dictionary& trailer);

// The handler's parameters as an /Encrypt dictionary specifies them, with
// references followed through the document and the usual defaults.
crypt::EncryptionParameters read_encryption_parameters(const Dictionary& encrypt, const Document& document);

}  // namespace quill::cos
