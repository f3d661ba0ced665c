#pragma once
// Turning an opened picture or text file into a new PDF, so it can be shown
// and edited like any other document.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <cos/shared_bytes.hpp>

namespace quill::create {

struct Error {
  std::string text;
  const std::string& message() const { return text; }
};

// Pictures larger than this on a side, or in all, are refused.
inline constexpr std::uint32_t kMaxImageSide = 20000;
inline constexpr std::uint64_t kMaxImagePixels = 200ull * 1000 * 1000;

// One page per picture (PNG or JPEG), each page the picture's size at 96
// pixels per inch.
std::expected<cos::Buffer, Error> images_to_pdf(std::span<const std::span<const std::uint8_t>> images);
// Letter pages of 11-point Helvetica; the text is UTF-8, and characters the
// font can't show become "?".
std::expected<cos::Buffer, Error> text_to_pdf(std::string_view text);
// Picks the conversion by what detect_input_kind finds; PDFs and unknown
// input are refused.
std::expected<cos::Buffer, Error> convert_input_to_pdf(std::string_view name, std::span<const std::uint8_t> bytes);

}  // namespace quill::create
