// Encrypting objects as they are written.

#include "cos/encryption.hpp"
#include "writer_internal.hpp"

namespace quill::cos::writer_detail {

Object encrypt_for_write(const Document& document, const Object& object, std::uint32_t number,
                         std::uint16_t generation) {
  const crypt::SecurityHandler* handler = writing_handler(document);
  if (!handler) return object;
  // The file's own handler re-encrypts what loading decrypted; a handler
  // chosen by a password change encrypts afresh and drops crypt filters it
  // does not define.
  const CryptMode mode = document.security_changed != 0 ? CryptMode::EncryptNew : CryptMode::EncryptLoaded;
  return crypt_object(object, *handler, number, generation, mode);
}

}  // namespace quill::cos::writer_detail
