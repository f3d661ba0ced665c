#pragma once
// The settings of "Protect with password" and the pure rules on them.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "engine/error.hpp"

namespace quill::engine {

struct ProtectionSettings {
  // 0 RC4 40-bit, 1 RC4 128-bit, 2 AES-128, 3 AES-256.
  std::uint8_t level = 3;
  std::uint8_t printing = 2;  // 0 none, 1 low resolution, 2 high resolution
  std::uint8_t changes = 0;   // 0 none, 1 page assembly, 2 form filling, 3 form filling and comments
  bool copying = false;
  bool accessibility = true;
  // Passed to the encryption: non-zero leaves the metadata stream in clear.
  std::uint8_t option = 0;
};

inline constexpr std::uint8_t aes256_level = 3;

// Refusals as Pdf errors: no password at all, two equal passwords, or a
// non-ASCII password below AES-256.
std::expected<void, Error> check_protection_settings(const std::optional<std::string>& open_password,
                                                     const std::optional<std::string>& permissions_password,
                                                     const ProtectionSettings& settings);

// The /P value: -1 (everything) without a permissions password.
std::int32_t permission_bits(const ProtectionSettings& settings, bool has_permissions_password);

}  // namespace quill::engine
