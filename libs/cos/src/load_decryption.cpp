// The one place where objects parsed from the file's bytes are decrypted.

#include "cos/document.hpp"
#include "cos/encryption.hpp"

namespace quill::cos {

Object Document::decrypt_loaded(Object object, std::uint32_t number, std::uint16_t generation) const {
  // The /Encrypt dictionary's own object is stored in clear.
  if (!security[0] || encrypt_object[0] == number) return object;
  return crypt_object(std::move(object), *security[0], number, generation, CryptMode::Decrypt);
}

}  // namespace quill::cos
