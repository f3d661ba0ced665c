#pragma once
// Byte values in the stored settings (signature pictures, stamp pictures):
// standard Base64 with padding. Reading is strict, so one text decodes to
// one byte string only: no white space, exact padding, unused bits zero.

#include <cstdint>
#include <expected>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace quill::ui::settings_codec {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

std::string encode_base64(std::string_view bytes);
// The bytes, or the decoder's message.
std::expected<std::string, std::string> decode_base64(std::string_view text);

nlohmann::json bytes_to_base64(std::string_view bytes);
// Fails with "invalid type: expected a string" for other JSON values, else
// with the decoder's message.
std::expected<SharedBytes, std::string> bytes_from_base64(const nlohmann::json& value);

}  // namespace quill::ui::settings_codec
