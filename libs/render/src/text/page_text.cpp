#include "render/page_text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/text_order.hpp"
#include "text/unicode_text.hpp"

namespace quill::render {
namespace {

std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t sum = a + b;
  return sum < a ? std::numeric_limits<std::uint32_t>::max() : sum;
}

// Grows `box` to cover `add`; a NaN coordinate of `add` leaves the box's.
void unite(Rect& box, const Rect& add) {
  const auto lower = [](float mine, float theirs) {
    if (std::isnan(theirs)) return mine;
    if (std::isnan(mine)) return theirs;
    return theirs < mine ? theirs : mine;
  };
  const auto upper = [](float mine, float theirs) {
    if (std::isnan(theirs)) return mine;
    if (std::isnan(mine)) return theirs;
    return theirs > mine ? theirs : mine;
  };
  box[0] = lower(box[0], add[0]);
  box[1] = lower(box[1], add[1]);
  box[2] = upper(box[2], add[2]);
  box[3] = upper(box[3], add[3]);
}

// Cross products of the four edges with the point: the point lies in the quad
// when none is NaN, they never disagree in sign, and one is not zero.
bool quad_contains(const Quad& q, float x, float y) {
  bool negative = false;
  bool positive = false;
  for (std::size_t k = 0; k < 4; ++k) {
    const Point2& a = q[k];
    const Point2& b = q[(k + 1) % 4];
    const float cross = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
    if (std::isnan(cross)) return false;
    if (cross < 0) negative = true;
    if (cross > 0) positive = true;
  }
  return (negative || positive) && !(negative && positive);
}

float squared_distance_to_centre(const Quad& q, float x, float y) {
  const float cx = (q[0][0] + q[1][0] + q[2][0] + q[3][0]) / 4.0f;
  const float cy = (q[0][1] + q[1][1] + q[2][1] + q[3][1]) / 4.0f;
  return (x - cx) * (x - cx) + (y - cy) * (y - cy);
}

float axis_distance(float v, float lo, float hi) {
  if (v < lo) return lo - v;
  if (v > hi) return v - hi;
  return 0.0f;
}

}  // namespace

std::string PageText::text_between(std::size_t start, std::size_t end) const {
  std::string out;
  bool first = true;
  std::optional<std::uint32_t> previous_line;
  for (std::size_t i = start; i < end && i < words.size(); ++i) {
    const std::optional<std::uint32_t> line =
        i < word_line.size() ? std::optional<std::uint32_t>(word_line[i]) : std::nullopt;
    if (!first) {
      if (line != previous_line) {
        out += '\n';
      } else if (i < space_before.size() && space_before[i]) {
        out += ' ';
      }
    }
    out += words[i].text;
    previous_line = line;
    first = false;
  }
  return out;
}

std::vector<Rect> PageText::line_rects(std::size_t start, std::size_t end) const {
  std::vector<Rect> rects;
  std::size_t last = 0;
  std::uint32_t line = 0;
  for (std::size_t i = start; i < end && i < words.size() && i < word_line.size(); ++i) {
    if (!rects.empty() && word_line[i] == line && i == last + 1) {
      unite(rects.back(), words[i].bounds);
    } else {
      rects.push_back(words[i].bounds);
      line = word_line[i];
    }
    last = i;
  }
  return rects;
}

std::vector<Rect> PageText::line_rects_for(std::span<const std::size_t> indices) const {
  std::vector<Rect> rects;
  std::size_t last = 0;
  std::uint32_t line = 0;
  for (std::size_t i : indices) {
    if (i >= words.size() || i >= word_line.size()) break;
    if (!rects.empty() && word_line[i] == line && i == last + 1) {
      unite(rects.back(), words[i].bounds);
    } else {
      rects.push_back(words[i].bounds);
      line = word_line[i];
    }
    last = i;
  }
  return rects;
}

std::vector<std::size_t> PageText::words_in_rect(Rect rect) const {
  const float x0 = std::min(rect[0], rect[2]);
  const float x1 = std::max(rect[0], rect[2]);
  const float y0 = std::min(rect[1], rect[3]);
  const float y1 = std::max(rect[1], rect[3]);
  std::vector<std::size_t> inside;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Rect& b = words[i].bounds;
    const float cx = (b[0] + b[2]) / 2.0f;
    const float cy = (b[1] + b[3]) / 2.0f;
    if (cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1) inside.push_back(i);
  }
  return inside;
}

std::optional<std::size_t> PageText::word_at(float x, float y) const {
  std::optional<std::size_t> hit;
  float hit_distance = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!quad_contains(words[i].quad, x, y)) continue;
    const float d = squared_distance_to_centre(words[i].quad, x, y);
    if (!hit || d < hit_distance) {
      hit = i;
      hit_distance = d;
    }
  }
  if (hit) return hit;

  std::optional<std::size_t> best;
  float best_score = 0;
  float best_distance = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Rect& b = words[i].bounds;
    const float score = axis_distance(x, b[0], b[2]) + 3.0f * axis_distance(y, b[1], b[3]);
    const float d = squared_distance_to_centre(words[i].quad, x, y);
    if (!best || total_less(score, best_score) ||
        (total_order_key(score) == total_order_key(best_score) && total_less(d, best_distance))) {
      best = i;
      best_score = score;
      best_distance = d;
    }
  }
  return best;
}

std::optional<std::pair<std::size_t, std::size_t>> PageText::word_range_at(std::size_t index) const {
  if (index >= words.size()) return std::nullopt;
  // Glued: `right` has a flag that is false, both have the same line (or
  // neither has one), and `joining` holds more than white space.
  const auto glued = [&](std::size_t left, std::size_t right, std::size_t joining) {
    if (right >= space_before.size() || space_before[right]) return false;
    const bool has_left = left < word_line.size();
    const bool has_right = right < word_line.size();
    if (has_left != has_right) return false;
    if (has_left && word_line[left] != word_line[right]) return false;
    return !unicode::trim_white_space(words[joining].text).empty();
  };
  std::size_t first = index;
  while (first > 0 && glued(first - 1, first, first - 1)) --first;
  std::size_t last = index;
  while (last + 1 < words.size() && glued(last, last + 1, last + 1)) ++last;
  return std::pair{first, last};
}

std::string PageText::join_words(std::span<const std::size_t> indices) const {
  std::string out;
  bool first = true;
  std::size_t previous = 0;
  for (std::size_t i : indices) {
    if (i >= words.size()) continue;
    if (!first) {
      const bool flagged = i < space_before.size() && space_before[i];
      if (flagged || i != previous + 1) out += ' ';
    }
    out += words[i].text;
    previous = i;
    first = false;
  }
  return out;
}

std::string PageText::selected_text(std::span<const std::size_t> indices) const {
  struct Group {
    std::uint32_t line = 0;
    std::vector<std::size_t> members;
    Rect box{};
  };
  std::vector<Group> groups;
  bool turned = false;
  for (std::size_t i : indices) {
    if (i >= words.size() || i >= word_line.size()) continue;
    if (std::fabs(words[i].direction[1]) > 0.15f) turned = true;
    if (!groups.empty() && groups.back().line == word_line[i]) {
      groups.back().members.push_back(i);
      unite(groups.back().box, words[i].bounds);
    } else {
      groups.push_back(Group{word_line[i], {i}, words[i].bounds});
    }
  }

  std::string out;
  if (turned) {
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (g > 0) out += '\n';
      out += join_words(groups[g].members);
    }
    return out;
  }

  std::vector<std::size_t> order(groups.size());
  for (std::size_t g = 0; g < order.size(); ++g) order[g] = g;
  const auto centre = [&](std::size_t g) { return (groups[g].box[1] + groups[g].box[3]) / 2.0f; };
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return total_less(centre(a), centre(b)); });

  std::vector<std::vector<std::size_t>> rows;
  float top = 0;
  float bottom = 0;
  for (std::size_t g : order) {
    const float c = centre(g);
    if (!rows.empty() && c >= top && c <= bottom) {
      rows.back().push_back(g);
    } else {
      rows.push_back({g});
      top = groups[g].box[1];
      bottom = groups[g].box[3];
    }
  }

  const auto right_to_left = [&](std::size_t g) {
    for (std::size_t i : groups[g].members) {
      if (unicode::has_right_to_left(words[i].text)) return true;
    }
    return false;
  };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    auto& row = rows[r];
    if (row.size() > 1) {
      const bool reversed = std::all_of(row.begin(), row.end(), right_to_left);
      std::stable_sort(row.begin(), row.end(), [&](std::size_t a, std::size_t b) {
        return reversed ? total_less(groups[b].box[0], groups[a].box[0])
                        : total_less(groups[a].box[0], groups[b].box[0]);
      });
    }
    if (r > 0) out += '\n';
    for (std::size_t k = 0; k < row.size(); ++k) {
      if (k > 0) out += '\t';
      out += join_words(groups[row[k]].members);
    }
  }
  return out;
}

void PageText::append_glyphs(std::vector<TextGlyph>& glyphs, std::vector<bool>& moved,
                             std::span<const std::size_t> indices, std::span<const std::uint32_t> lines,
                             const std::vector<bool>& flags) {
  const std::uint32_t base = word_line.empty() ? 0 : saturating_add(word_line.back(), 1);
  const std::size_t n = std::min({indices.size(), lines.size(), flags.size()});
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = indices[i];
    if (k >= glyphs.size() || k >= moved.size() || moved[k]) continue;
    moved[k] = true;
    TextGlyph& g = glyphs[k];
    words.push_back(TextWord{std::move(g.text), g.bounds, g.quad, g.direction_f32});
    word_line.push_back(saturating_add(base, lines[i]));
    space_before.push_back(flags[i]);
  }
}

}  // namespace quill::render
