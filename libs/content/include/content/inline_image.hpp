#pragma once
// Inline images (BI ... ID data EI) inside content streams: the image record,
// the reader that decides where an image's data ends, and the search for its
// closing EI.
//
// The reader is this library's own: no platform content reader is asked
// first, so every image that has its ID is decided by the rules here and is
// counted as such (ParsedContent::fallback_images). Pure functions; any
// thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <cos/object.hpp>

namespace quill::content {

// An inline image as written between BI and EI.
struct InlineImage {
  // The pairs between BI and ID in source order, keys as written (W, H, BPC,
  // CS, F, DP stay abbreviated). A repeated key keeps its first position and
  // the later value.
  cos::Dictionary dictionary;
  // The raw bytes between ID and EI, never decoded here.
  cos::Bytes data;
};

// What reading one inline image gives.
struct InlineImageRead {
  // The image, or nothing when it could not be read (a failed image).
  std::optional<InlineImage> image;
  // Where parsing resumes: just past the image's EI, or the end of the data.
  std::size_t end = 0;
  // True when this library's own rules decided the image's extent.
  bool fallback = false;
};

// Reads the inline image whose BI keyword starts at `bi_offset`;
// `after_bi` is the offset just past it.
InlineImageRead parse_inline_image(std::span<const std::uint8_t> data, std::size_t bi_offset,
                                   std::size_t after_bi);

// One closing EI found by find_inline_image_end.
struct InlineImageEnd {
  std::size_t data_end = 0;  // where the image data ends (a whitespace separator excluded)
  std::size_t after_ei = 0;  // just past EI
  friend bool operator==(const InlineImageEnd&, const InlineImageEnd&) = default;
};

// The first EI at or after `from` that can close an image: "EI" right at
// `from`, or "EI" preceded by whitespace or by `end_marker` (">" or "~>",
// which stays in the data), and followed by the end of the data, whitespace or
// a delimiter. An empty marker means none.
std::optional<InlineImageEnd> find_inline_image_end(std::span<const std::uint8_t> data, std::size_t from,
                                                    std::string_view end_marker = {});

}  // namespace quill::content
