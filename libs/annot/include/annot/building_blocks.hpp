#pragma once
// Building blocks of comment appearances: the ellipse path, the ten line
// endings, the default-appearance parser of text boxes, the note icons, the
// free-text rotation key and the complete drawing of the standard text
// stamps. Every number goes through fmt_number.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <cos/object.hpp>

#include "annot/colour.hpp"
#include "annot/numbers.hpp"

namespace quill::annot {

// The closed ellipse inscribed in the box, unpainted, one operator a line.
std::string ellipse_path(double x0, double y0, double x1, double y1);

// Appends the ending drawn at end, pointing along the line towards other.
// False (nothing appended) when the name is not UTF-8 or not an ending, or the
// direction is not finite; "None" and a zero-length line append nothing.
bool draw_line_ending(std::string& out, std::string_view name, Point end, Point other, double width);

struct TextAppearance {
  double red = 0;
  double green = 0;
  double blue = 0;
  double font_size = 12;
};

// The text colour and size of a text box's /DA (black and 12 by default).
TextAppearance parse_default_appearance(const cos::Dictionary& dict);
inline TextAppearance parse_da(const cos::Dictionary& dict) { return parse_default_appearance(dict); }

// The 20 x 20 sticky-note icon: "Comment" a speech bubble, anything else a note sheet.
std::string note_icon_content(std::string_view icon_name, const Rgb& colour);
inline std::string note_icon(std::string_view icon_name, const Rgb& colour) {
  return note_icon_content(icon_name, colour);
}

// /BFTextRotate as (degrees 0/90/180/270, quarter turns 0..3).
std::pair<int, int> free_text_rotation(const cos::Dictionary& dict);
inline int text_rotation(const cos::Dictionary& dict) { return free_text_rotation(dict).first; }

// The labels of the 22 standard stamps, by stamp code.
inline constexpr std::array<std::string_view, 22> STAMP_LABELS = {
    "APPROVED",     "COMPLETED",     "CONFIDENTIAL",        "DRAFT",        "FINAL",
    "FOR COMMENT",  "FOR PUBLIC RELEASE", "INFORMATION ONLY", "NOT APPROVED", "NOT FOR PUBLIC RELEASE",
    "PRELIMINARY RESULTS", "VOID",   "ACCEPTED",            "INITIAL HERE", "REJECTED",
    "SIGN HERE",    "WITNESS",       "APPROVED",            "CONFIDENTIAL", "RECEIVED",
    "REVIEWED",     "REVISED"};

// The form of a standard text stamp drawn in the box: frame, label and the
// optional by-line. Below full opacity the content starts with "/GS0 gs"; the
// caller has put /GS0 into the resources. /Font is added to the resources.
cos::Stream text_stamp_appearance(std::uint8_t code, const Box& box, const Rgb& colour,
                                  const std::optional<std::string>& by_line, double opacity,
                                  cos::Dictionary resources);
inline cos::Stream standard_stamp_appearance(std::uint8_t code, const Box& box, const Rgb& colour,
                                             const std::optional<std::string>& by_line, double opacity,
                                             cos::Dictionary resources) {
  return text_stamp_appearance(code, box, colour, by_line, opacity, std::move(resources));
}

}  // namespace quill::annot
