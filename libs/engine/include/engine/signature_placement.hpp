#pragma once
// Fill & Sign placement: where a signature or initials picture goes for one
// click, and a typed signature as ink strokes. The box starts at the click
// and is centred on it across the writing direction of the page as shown.
// Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <cos/shared_bytes.hpp>
#include <render/page_geometry.hpp>

#include "engine/edit_op.hpp"

namespace quill::engine {

struct SignaturePicture {
  cos::BufferPtr bytes;  // the picture file, already accepted by read_picture
  std::uint32_t width = 0, height = 0;  // pixels
};

// The rectangle of a picture signature at the anchor, or none when the
// anchor or the size is not finite (a 0 x 0 picture included).
std::optional<Rect> signature_preview_rect(std::uint32_t width, std::uint32_t height,
                                           const render::PageGeometry& page, Point anchor, bool initials);

// A Batch "Add signature" / "Add initials" holding one AddImageStamp.
std::optional<EditOp> place_signature_image(const SignaturePicture& picture, std::uint64_t page_index,
                                            const render::PageGeometry& page, Point anchor, bool initials,
                                            std::string author);

inline constexpr std::uint8_t kind_freehand = 11;
inline constexpr std::uint8_t kind_nothing = 255;

struct TypedSignatureStrokes {
  std::uint8_t kind = kind_nothing;
  Rect rect{};
  // Each point (u, v) in 0..1 of the rectangle, u from its left, v from its
  // bottom edge.
  std::vector<std::vector<Point>> strokes;
};

TypedSignatureStrokes typed_signature_strokes(Point anchor, std::string_view text, double height,
                                              std::uint16_t rotation);

}  // namespace quill::engine
