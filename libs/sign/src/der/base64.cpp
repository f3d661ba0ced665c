#include "sign/base64.hpp"

#include <span>

namespace quill::sign {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int value_of(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> base64_decode_strict(std::string_view text) {
  if (text.size() % 4 != 0) return std::unexpected(std::string("length is not a multiple of four"));
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t pos = 0; pos < text.size(); pos += 4) {
    const bool last = pos + 4 == text.size();
    int v[4];
    int padding = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text[pos + i];
      if (c == '=') {
        if (!last || i < 2) return std::unexpected(std::string("misplaced padding"));
        ++padding;
        v[i] = 0;
        continue;
      }
      if (padding) return std::unexpected(std::string("misplaced padding"));
      v[i] = value_of(c);
      if (v[i] < 0) return std::unexpected(std::string("invalid character"));
    }
    const std::uint32_t quantum = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    if ((padding == 1 && (v[2] & 0x03)) || (padding == 2 && (v[1] & 0x0F)))
      return std::unexpected(std::string("non-zero trailing bits"));
    out.push_back(static_cast<std::uint8_t>(quantum >> 16));
    if (padding < 2) out.push_back(static_cast<std::uint8_t>(quantum >> 8));
    if (padding < 1) out.push_back(static_cast<std::uint8_t>(quantum));
  }
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> base64_decode_lenient(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (is_ascii_space(c) || c == '=') continue;
    const int v = value_of(c);
    if (v < 0) return std::unexpected(std::string("invalid character"));
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
    }
  }
  return out;
}

std::string base64_encode_lines(std::span<const std::uint8_t> bytes, std::size_t line_length) {
  std::string encoded;
  encoded.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t q = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) q |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) q |= bytes[i + 2];
    encoded.push_back(ALPHABET[(q >> 18) & 63]);
    encoded.push_back(ALPHABET[(q >> 12) & 63]);
    encoded.push_back(i + 1 < bytes.size() ? ALPHABET[(q >> 6) & 63] : '=');
    encoded.push_back(i + 2 < bytes.size() ? ALPHABET[q & 63] : '=');
  }
  std::string out;
  for (std::size_t pos = 0; pos < encoded.size(); pos += line_length) {
    out.append(encoded, pos, line_length);
    out.push_back('\n');
  }
  return out;
}

}  // namespace quill::sign
