#pragma once
// Colours of comments: reading a colour array (/C, /IC) and the colour
// operator lines of appearance content.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <cos/object.hpp>

namespace quill::annot {

using Rgb = std::array<double, 3>;

struct ColorEntry {
  enum class Kind : std::uint8_t { Absent, Rgb, Invalid };
  Kind kind = Kind::Absent;
  Rgb rgb{};

  // The colour when there is one.
  std::optional<Rgb> colour() const {
    if (kind == Kind::Rgb) return rgb;
    return std::nullopt;
  }
  bool is_invalid() const { return kind == Kind::Invalid; }
};
using Colour = ColorEntry;

// The first entry, unresolved: none or [] Absent; 1, 3 or 4 numbers (gray,
// RGB, CMYK converted) a colour, not clamped; anything else Invalid.
ColorEntry read_color(const cos::Dictionary& dict, std::string_view key);
inline ColorEntry read_colour(const cos::Dictionary& dict, std::string_view key) { return read_color(dict, key); }

// "r g b rg\n" and "r g b RG\n".
std::string fill_color_op(const Rgb& rgb);
std::string stroke_color_op(const Rgb& rgb);
inline std::string fill_colour_operator(const Rgb& rgb) { return fill_color_op(rgb); }
inline std::string stroke_colour_operator(const Rgb& rgb) { return stroke_color_op(rgb); }

}  // namespace quill::annot
