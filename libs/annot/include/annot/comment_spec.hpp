#pragma once
// The creation record of a new comment: its page, kind with geometry, and
// style. Numbers are page-space reals unless said otherwise.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <cos/object.hpp>

#include "annot/colour.hpp"
#include "annot/numbers.hpp"
#include "annot/stamps.hpp"
#include "annot/vocabulary.hpp"

namespace quill::annot {

enum class MarkupStyle : std::uint8_t { Highlight = 0, Underline, StrikeOut, Squiggly };
enum class FillSignMarkKind : std::uint8_t { Check = 0, Cross, Dot, Line };
enum class AttachmentIcon : std::uint8_t { PushPin = 0, Paperclip, Graph, Tag };
enum class OverlayFont : std::uint8_t { Helv = 0, TiRo, Cour };

namespace kinds {

struct Note {
  Point position;  // the icon's top-left corner
  NoteIcon icon = NoteIcon::Note;
};
struct TextMarkup {
  MarkupStyle style = MarkupStyle::Highlight;
  std::vector<Quad> quads;
};
struct Rectangle {
  Box box{};
};
struct Oval {
  Box box{};
};
struct Line {
  Point start;
  Point end;
  LineEnding start_ending = LineEnding::None;
  LineEnding end_ending = LineEnding::None;
};
struct Pencil {
  std::vector<std::vector<Point>> strokes;
};
struct TextBox {
  double font_size = 12;
  Box box{};
};
struct Typewriter {
  double font_size = 12;
  Box box{};
};
struct FillSignMark {
  FillSignMarkKind mark = FillSignMarkKind::Check;
  Box box{};
};
struct InkSignature {
  std::vector<std::vector<Point>> strokes;
};
struct Stamp {
  StandardStamp stamp = 0;
  Box box{};
  std::optional<std::string> by_line;
};
struct TypedSignature {
  Box box{};
  std::vector<std::vector<Point>> outline;
};
struct Picture {
  Box box{};
  cos::ObjectId picture;  // an image or form object already in the document
  double width = 0;       // natural size
  double height = 0;
  bool is_image = true;
  std::string name;
};
struct Redaction {
  double font_size = 0;
  Rgb text_colour{};
  std::uint8_t alignment = 0;  // 0 left, 1 centre, 2 right
  OverlayFont font = OverlayFont::Helv;
  bool repeat = false;
  std::vector<Quad> quads;
  std::string overlay_text;
};
struct Polygon {
  std::vector<Point> points;
  bool cloudy = false;
};
struct PolyLine {
  std::vector<Point> points;
  LineEnding start_ending = LineEnding::None;
  LineEnding end_ending = LineEnding::None;
};
struct Callout {
  Box box{};  // the text box, two corners
  Point knee;
  Point tip;
  LineEnding ending = LineEnding::None;
  double font_size = 12;
};
struct Caret {
  Box box{};
};
struct FileAttachment {
  Point position;
  AttachmentIcon icon = AttachmentIcon::PushPin;
  std::string file_name;
  std::string data;  // the file's bytes
};

}  // namespace kinds

// In this order: the variant index is the kind's code.
using CommentKind =
    std::variant<kinds::Note, kinds::TextMarkup, kinds::Rectangle, kinds::Oval, kinds::Line, kinds::Pencil,
                 kinds::TextBox, kinds::Typewriter, kinds::FillSignMark, kinds::InkSignature, kinds::Stamp,
                 kinds::TypedSignature, kinds::Picture, kinds::Redaction, kinds::Polygon, kinds::PolyLine,
                 kinds::Callout, kinds::Caret, kinds::FileAttachment>;

struct CommentSpec {
  std::uint64_t page = 0;  // zero-based
  CommentKind kind;
  Rgb colour{};
  std::optional<Rgb> fill;
  double opacity = 1;       // clamped to 0..1
  double border_width = 1;  // negative counts as 0
  std::string contents;
  std::string author;  // empty: none
};

}  // namespace quill::annot
