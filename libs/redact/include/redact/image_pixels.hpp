#pragma once
// Blanking the pixels of an image XObject that redaction marks cover, in the
// image's own samples, so the hidden part is gone from the file rather than
// painted over. Images this can't rewrite safely are reported, never guessed
// at. Pure function over the given stream; the document is only read.

#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include <content/matrix.hpp>
#include <cos/document.hpp>

namespace quill::redact {

struct PixelRedaction {
  struct Replaced {
    cos::Stream stream;  // Flate, carrying nothing of the original beyond its pixels
  };
  struct Unchanged {};
  struct NotRedactable {};
  std::variant<Replaced, Unchanged, NotRedactable> outcome;
};

// `matrix` maps the image's unit square into the marks' space.
PixelRedaction redact_image_pixels(const cos::Document& document, const cos::Stream& image,
                                   const content::Matrix& matrix, std::span<const content::Rect> marks);

// The colour components of the image's colour space, or nothing for one
// that is not handled here.
std::optional<std::uint64_t> image_components(const cos::Document& document, const cos::Dictionary& image);

bool is_supported_image_filter(std::string_view name);

}  // namespace quill::redact
