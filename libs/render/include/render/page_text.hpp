// The extracted text of one page: its units in reading order, the line of
// each and whether a space precedes it. Built once by the text capture, then
// shared read-only: every query below only reads, so any number of threads may
// query one page text at once without locking.
//
// Coordinates are in page display space: points of the page as displayed
// (after /Rotate and /UserUnit), origin at the top-left corner, y downwards.
// Word indices (positions in `words`) are how selections, hits and highlights
// refer to the text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/text_glyph.hpp"

namespace quill::render {

// One unit of page text: the characters of one glyph or of one
// replacement-text span. A word as a reader sees it is a run of units on one
// line with no space flag between them.
struct TextWord {
  std::string text;
  Rect bounds{};  // x0, y0, x1, y1, axis-aligned around the unit
  // Start on the descent line, end on the descent line, end on the ascent
  // line, start on the ascent line; each (x, y).
  Quad quad{};
  std::array<float, 2> direction{1.0f, 0.0f};  // unit vector of the baseline
};

// An occurrence found by find_text: its first unit and one past its last.
struct TextHit {
  std::size_t first = 0;
  std::size_t end = 0;
  friend bool operator==(const TextHit&, const TextHit&) = default;
};

// The three lists always have the same length.
struct PageText {
  std::vector<TextWord> words;
  std::vector<std::uint32_t> word_line;
  std::vector<bool> space_before;  // always false for a line's first unit

  // The units [start, end): a newline between lines, one space before a unit
  // whose flag is set.
  std::string text_between(std::size_t start, std::size_t end) const;
  // Highlight rectangles of the units [start, end), one per run of
  // consecutive units on one line.
  std::vector<Rect> line_rects(std::size_t start, std::size_t end) const;
  // The same for a list of indices in the given order; a gap opens a new
  // rectangle, an index past the end stops the walk.
  std::vector<Rect> line_rects_for(std::span<const std::size_t> indices) const;
  // Units whose box centre lies in the rectangle (corners in any order,
  // borders included), ascending.
  std::vector<std::size_t> words_in_rect(Rect rect) const;
  // The unit under the point, else the nearest one (no distance limit); none
  // for a page without text.
  std::optional<std::size_t> word_at(float x, float y) const;
  // The inclusive range of units a double-click on `index` selects.
  std::optional<std::pair<std::size_t, std::size_t>> word_range_at(std::size_t index) const;
  // A selection's text as copied: rows top to bottom, "\t" between the line
  // groups of a row (right to left for right-to-left rows), "\n" between rows.
  std::string selected_text(std::span<const std::size_t> indices) const;
  // The listed units' texts, one space before a unit whose flag is set or
  // that does not directly follow the previous one.
  std::string join_words(std::span<const std::size_t> indices) const;

  // Every occurrence of `query` (defined in text_search.cpp). Without
  // `case_sensitive` both sides are folded with fold_text_for_search. Runs of
  // white space count as one space; hits never overlap; at most `max_hits`.
  std::vector<TextHit> find_text(std::string_view query, bool case_sensitive, bool whole_words,
                                 std::size_t max_hits) const;

  // Moves glyphs[indices[i]] into `words` with line base + lines[i] (base = one
  // past the last line so far, both sums saturating) and flag flags[i].
  // Indices past the list or already moved (`moved`, one entry per glyph) are
  // skipped.
  void append_glyphs(std::vector<TextGlyph>& glyphs, std::vector<bool>& moved, std::span<const std::size_t> indices,
                     std::span<const std::uint32_t> lines, const std::vector<bool>& flags);
};

}  // namespace quill::render
