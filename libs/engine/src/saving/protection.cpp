#include "engine/protection.hpp"

namespace quill::engine {

namespace {

bool plain_ascii(const std::optional<std::string>& text) {
  if (!text) return true;
  for (unsigned char c : *text)
    if (c < 32 || c > 126) return false;
  return true;
}

}  // namespace

std::expected<void, Error> check_protection_settings(const std::optional<std::string>& open_password,
                                                     const std::optional<std::string>& permissions_password,
                                                     const ProtectionSettings& settings) {
  if (!open_password && !permissions_password)
    return std::unexpected(Error::Pdf{"enter a password to open the document, a permissions password, or both"});
  if (open_password && permissions_password && *open_password == *permissions_password)
    return std::unexpected(Error::Pdf{"the open password and the permissions password must be different"});
  if (settings.level != aes256_level && (!plain_ascii(open_password) || !plain_ascii(permissions_password)))
    return std::unexpected(
        Error::Pdf{"this compatibility level supports only plain ASCII passwords; use AES-256 (Acrobat X and later)"});
  return {};
}

std::int32_t permission_bits(const ProtectionSettings& settings, bool has_permissions_password) {
  if (!has_permissions_password) return -1;
  std::int32_t bits = 0;
  if (settings.printing == 1) bits |= 4;
  if (settings.printing == 2) bits |= 2052;
  if (settings.changes == 1) bits |= 1024;
  if (settings.changes == 2) bits |= 256;
  if (settings.changes == 3) bits |= 288;
  if (settings.copying) bits |= 528;
  if (settings.accessibility) bits |= 512;
  return bits;
}

}  // namespace quill::engine
