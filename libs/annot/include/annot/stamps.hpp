#pragma once
// The 22 standard stamps (codes 0-11 business, 12-16 sign-here, 17-21
// dynamic), their names both ways, and two queries about Fill & Sign picture
// stamps.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include <cos/document.hpp>

#include "annot/colour.hpp"
#include "annot/error.hpp"

namespace quill::annot {

using StandardStamp = std::uint8_t;
inline constexpr StandardStamp standard_stamp_count = 22;

// The /Name of a code (codes past the list read as the last one).
std::string_view stamp_name(StandardStamp code);
// The code of exactly that name; none for any other.
std::optional<StandardStamp> stamp_code(std::string_view name);
// "Stamp", "Sign Here" or "Dynamic stamp".
std::string_view stamp_subject(StandardStamp code);
// The drawing colour when /C gives none.
Rgb stamp_colour(StandardStamp code);

// The picture of a Fill & Sign signature or initials stamp.
std::expected<std::optional<cos::ObjectId>, AnnotError> fill_sign_picture(const cos::Document& document,
                                                                          std::uint64_t page_index,
                                                                          std::uint64_t comment_index);
inline std::expected<std::optional<cos::ObjectId>, AnnotError> signature_picture(const cos::Document& document,
                                                                                 std::uint64_t page_index,
                                                                                 std::uint64_t comment_index) {
  return fill_sign_picture(document, page_index, comment_index);
}
// A picture stamp's stored orientation: 0, 90, 180 or 270.
std::expected<int, AnnotError> comment_picture_rotation(const cos::Document& document, std::uint64_t page_index,
                                                        std::uint64_t comment_index);
inline std::expected<int, AnnotError> picture_rotation(const cos::Document& document, std::uint64_t page_index,
                                                       std::uint64_t comment_index) {
  return comment_picture_rotation(document, page_index, comment_index);
}

}  // namespace quill::annot
