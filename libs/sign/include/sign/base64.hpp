#pragma once
// Base64 (RFC 4648, standard alphabet) for digital-ID and certificate files.
// Pure functions.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quill::sign {

// Strict: only the alphabet, whole quanta, padding where the length calls
// for it and zero unused bits. The error is a short description.
std::expected<std::vector<std::uint8_t>, std::string> base64_decode_strict(std::string_view text);

// PEM bodies: tab, line feed, form feed, carriage return, space and "=" are
// skipped; any other character outside the alphabet fails.
std::expected<std::vector<std::uint8_t>, std::string> base64_decode_lenient(std::string_view text);

// Lines of `line_length` characters, each ended by a line feed.
std::string base64_encode_lines(std::span<const std::uint8_t> bytes, std::size_t line_length);

inline bool is_ascii_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

}  // namespace quill::sign
