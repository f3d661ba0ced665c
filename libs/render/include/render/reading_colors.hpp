// Reading colours: a high-contrast scheme in which pages render with a chosen
// text colour on a chosen background. Plain values, copied into every handle
// and job.
//
// What the rasteriser does with a scheme: the page background is painted in
// the background colour; text is drawn in the text colour; with `line_art`
// set, filled and stroked paths are recoloured too, black towards the text
// colour and white towards the background colour (by their luminance), so that
// rules and boxes stay visible and white page-filling rectangles become the
// background; with `only_black` set, only black text and paths change and
// every other colour is kept. Images and shadings keep their colours.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "render/hex_colour.hpp"

namespace quill::render {

struct ReadingParams {
  Rgb text{};
  Rgb background{};
  bool only_black = false;
  bool line_art = true;
  friend bool operator==(const ReadingParams&, const ReadingParams&) = default;
};

// No parameters: reading colours are off and pages render in their own
// colours.
struct ReadingColors {
  std::optional<ReadingParams> params;
  friend bool operator==(const ReadingColors&, const ReadingColors&) = default;
};

// The mode names "off", "black-on-white", "white-on-black",
// "yellow-on-black", "green-on-black" and "custom" (with two #rrggbb colours),
// exact and case-sensitive. "off" gives no parameters. Flags not given default
// to only_black false and line_art true.
std::expected<std::optional<ReadingParams>, std::string> parse_reading_mode(
    std::string_view mode, std::optional<std::string_view> text = std::nullopt,
    std::optional<std::string_view> background = std::nullopt, std::optional<bool> only_black = std::nullopt,
    std::optional<bool> line_art = std::nullopt);

// The stored form under the settings key "reading_colors":
// {"params":null} or {"params":{"text":[r,g,b],"background":[r,g,b],
// "only_black":b,"line_art":b}}.
std::string reading_colors_to_json(const ReadingColors& colors);
// Reads the stored form back; all four parameter fields are required.
std::expected<ReadingColors, std::string> reading_colors_from_json(std::string_view json);

}  // namespace quill::render
