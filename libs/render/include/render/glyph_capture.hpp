// The glyph capture: what the text device does with every glyph the page
// interpreter paints and with every marked-content sequence around it. It
// records each glyph's characters and geometry, honours the exclusions of a
// TextCaptureOptions, and gathers the glyphs of a sequence with replacement
// text (/ActualText) so that the sequence reads as that text.
//
// One capture belongs to one page run on one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "render/text_glyph.hpp"

namespace quill::render {

// Content left out of the text. The default leaves nothing out.
struct TextCaptureOptions {
  std::unordered_set<std::uint32_t> excluded_mcids;
  bool exclude_tables = false;  // Table, TBody, THead, TFoot, TR, TH, TD
  bool exclude_code = false;    // Code
  bool exclude_images = false;  // Figure, and invisible text (render mode 3)
};

struct SpanPiece {
  std::string text;
  Rect bounds{};
};

// One finished replacement-text span.
struct ActualTextSpan {
  bool replaced = false;         // a combined glyph carrying `text` was appended
  std::size_t glyph_index = 0;   // that glyph's index; meaningful when `replaced`
  std::string text;              // the replacement text
  std::vector<SpanPiece> pieces;  // the span's glyphs with a printable character
};

enum class GlyphPainting { Fill, Stroke, Invisible, ClipOnly };

// What the interpreter tells about one painted glyph. Matrices are
// [a b c d e f], mapping (x, y) to (a x + c y + e, b x + d y + f).
struct GlyphDrawing {
  bool type3 = false;     // a glyph of a Type 3 font
  bool vertical = false;  // a composite font in vertical writing mode
  std::uint32_t code = 0;
  std::optional<std::string> unicode;  // UTF-8; absent when the glyph has no mapping
  // Thousandths of the text size: the advance the font's widths declare for
  // the code (none when not above 0), the outline's box width (used only when
  // nothing is declared), and for Type 3 the /Widths entry times the
  // FontMatrix's first coefficient times 1000.
  double declared_width = 0;
  double outline_width = 0;
  double type3_width = 0;
  std::array<double, 6> transform{1, 0, 0, 1, 0, 0};        // user space to page display space
  std::array<double, 6> glyph_transform{1, 0, 0, 1, 0, 0};  // glyph space (1000 per text size) to user space
};

class TextCapture {
 public:
  explicit TextCapture(TextCaptureOptions options = {});

  // Interpreter callbacks, in content order.
  void draw_glyph(const GlyphDrawing& glyph, GlyphPainting painting);
  void begin_marked_content(std::string_view tag, std::optional<std::uint32_t> mcid);
  void set_actual_text(std::string_view bytes);
  void end_marked_content();
  // Closes the open replacement-text span, if any.
  void finish_actual_text();

  const std::vector<TextGlyph>& glyphs() const { return glyphs_; }
  const std::vector<ActualTextSpan>& spans() const { return spans_; }
  bool mixed_span() const { return mixed_span_; }
  std::uint64_t depth() const { return depth_; }
  bool span_open() const { return pending_text_.has_value(); }

  // Empties the capture into its results.
  struct Result {
    std::vector<TextGlyph> glyphs;
    std::vector<ActualTextSpan> spans;
    bool mixed_span = false;
  };
  Result take();

 private:
  bool suppressed_ = false;
  std::uint64_t suppression_depth_ = 0;
  std::vector<TextGlyph> glyphs_;
  std::vector<ActualTextSpan> spans_;
  std::optional<std::string> pending_text_;
  std::uint64_t pending_depth_ = 0;
  std::vector<TextGlyph> pending_glyphs_;
  TextCaptureOptions options_;
  std::uint64_t depth_ = 0;
  bool span_lost_glyph_ = false;
  bool mixed_span_ = false;
};

// One glyph covering `glyphs` in the first glyph's frame that reads as `text`;
// none when the list is empty, a glyph runs against or more than about 8.6
// degrees off the first one, an extreme is not finite, or the glyphs spread
// across more than twice the first glyph's height.
std::optional<TextGlyph> combine_glyphs(std::span<const TextGlyph> glyphs, std::string text);

}  // namespace quill::render
