#pragma once
// Turning an opened picture or text file into a new PDF, so it can be shown
// and edited like any other document.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <cos/document.hpp>
#include <cos/shared_bytes.hpp>

namespace quill::create {

struct Error {
  std::string text;
  const std::string& message() const { return text; }
};

// Pictures larger than this on a side, or in all, are refused.
inline constexpr std::uint32_t kMaxImageSide = 20000;
inline constexpr std::uint64_t kMaxImagePixels = 200ull * 1000 * 1000;

// A picture file to be made into a page: its name and its bytes.
struct Picture {
  std::string name;
  std::span<const std::uint8_t> bytes;  // borrowed for the call
};

// Points.
struct PageSize {
  double width = 0;
  double height = 0;
};

// One page per picture (PNG or JPEG). Without a page size each page is the
// picture's size at 96 pixels per inch; with one, the picture is fitted into
// the page and centred on it.
std::expected<cos::Document, Error> pdf_from_images(std::span<const Picture> pictures,
                                                    std::optional<PageSize> page_size);
// The text set in Helvetica of the given size on as many pages of the given
// size as it needs, with the title as the document's Title.
std::expected<cos::Document, Error> pdf_from_text(std::string_view title, std::string_view text, double page_width,
                                                  double page_height, double font_size);
// Text file bytes as UTF-8: a UTF-8, UTF-16LE or UTF-16BE byte-order mark is
// honoured and removed; otherwise valid UTF-8 stays as it is, and anything
// else is read as Windows-1252.
std::string decode_text(std::span<const std::uint8_t> bytes);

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
