#include "render/glyph_grouping.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/group_layout.hpp"

namespace quill::render {
namespace {

constexpr std::size_t no_position = std::numeric_limits<std::size_t>::max();
constexpr double infinity = std::numeric_limits<double>::infinity();

double low(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
double high(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

// More than about 8.6 degrees away from both axes.
bool rotated(const std::array<double, 2>& d) {
  return std::min(std::fabs(d[0]), std::fabs(d[1])) > direction_tolerance;
}

bool agree(const std::array<double, 2>& a, const std::array<double, 2>& b) {
  return a[0] * b[0] + a[1] * b[1] > 0 && std::fabs(a[0] * b[1] - a[1] * b[0]) <= direction_tolerance;
}

// The extent of the glyph's corners across direction (c, s).
struct Across {
  double lo = infinity;
  double hi = -infinity;
};

Across across_extent(const TextGlyph& g, double c, double s) {
  Across a;
  for (const Point2& p : g.quad) {
    const double v = p[1] * c - p[0] * s;
    a.lo = low(a.lo, v);
    a.hi = high(a.hi, v);
  }
  return a;
}

// The start and end edge positions along direction (c, s), nearer first.
std::array<double, 2> edges_along(const TextGlyph& g, double c, double s) {
  const auto along = [&](const Point2& p) { return p[0] * c + p[1] * s; };
  const double start = (along(g.quad[0]) + along(g.quad[3])) / 2;
  const double end = (along(g.quad[1]) + along(g.quad[2])) / 2;
  return {low(start, end), high(start, end)};
}

// The glyph's extent across its own direction.
Across own_extent(const TextGlyph& g) { return across_extent(g, g.direction[0], g.direction[1]); }

// glyph_continues_run with the glyphs' own extents already measured.
bool continues(const TextGlyph& a, const Across& own_a, const TextGlyph& b, const Across& own_b) {
  const double ax = a.direction[0], ay = a.direction[1];
  const double bx = b.direction[0], by = b.direction[1];
  if (!(std::fabs(ax * by - ay * bx) < ax * bx + ay * by)) return false;
  const double ha = own_a.hi - own_a.lo;
  const double hb = own_b.hi - own_b.lo;
  double h = std::isnan(ha) ? hb : std::isnan(hb) ? ha : std::min(ha, hb);
  if (h < 0.1) h = 0.1;
  const Across b_in_a = across_extent(b, ax, ay);
  if (!(std::fabs((own_a.lo + own_a.hi) / 2 - (b_in_a.lo + b_in_a.hi) / 2) < 0.5 * h)) return false;
  const auto [sa, ea] = edges_along(a, ax, ay);
  const double sb = edges_along(b, ax, ay)[0];
  return sb - ea < 3 * h && sb > sa - 2 * h;
}

}  // namespace

bool glyph_continues_run(const TextGlyph& a, const TextGlyph& b) {
  return continues(a, own_extent(a), b, own_extent(b));
}

PageText group_and_assemble(std::vector<TextGlyph> glyphs, float width, float height) {
  PageText page;
  const std::size_t n = glyphs.size();
  if (n == 0) return page;

  // 1. Runs of consecutive glyphs that continue each other.
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  std::size_t start = 0;
  Across previous = own_extent(glyphs[0]);
  for (std::size_t i = 1; i < n; ++i) {
    const Across current = own_extent(glyphs[i]);
    const bool joined = continues(glyphs[i - 1], previous, glyphs[i], current);
    previous = current;
    if (!joined) {
      runs.push_back({start, i});
      start = i;
    }
  }
  runs.push_back({start, n});

  // 2. A run with a rotated glyph whose glyphs do not all share the first
  // one's direction is text set along a curve.
  std::vector<bool> taken(n, false);
  std::vector<SpecialGroup> curved;
  for (const auto& [first, end] : runs) {
    bool any_rotated = false;
    bool all_agree = true;
    for (std::size_t i = first; i < end; ++i) {
      any_rotated |= rotated(glyphs[i].direction);
      all_agree &= agree(glyphs[first].direction, glyphs[i].direction);
    }
    if (!any_rotated || all_agree) continue;
    CurvedRun run;
    for (std::size_t i = first; i < end; ++i) {
      run.glyphs.push_back(i);
      taken[i] = true;
    }
    curved.push_back(std::move(run));
  }

  // 3. Rotated glyphs by direction, the others by quadrant.
  std::vector<SpecialGroup> angled;
  std::array<std::vector<std::size_t>, 4> quadrants;
  for (std::size_t i = 0; i < n; ++i) {
    if (taken[i]) continue;
    const TextGlyph& g = glyphs[i];
    if (!rotated(g.direction)) {
      quadrants[g.quadrant & 3].push_back(i);
      continue;
    }
    bool placed = false;
    for (SpecialGroup& group : angled) {
      auto& d = std::get<DirectionGroup>(group);
      if (agree(d.direction, g.direction)) {
        d.glyphs.push_back(i);
        placed = true;
        break;
      }
    }
    if (!placed) angled.push_back(DirectionGroup{g.direction, {i}});
  }

  // 4, 5. Layouts.
  const std::vector<GroupLayout> quadrant_layouts = layout_quadrant_groups(glyphs, width, height, quadrants);
  std::vector<GroupLayout> specials;
  for (const SpecialGroup& group : curved) layout_glyph_group(glyphs, group, specials);
  for (const SpecialGroup& group : angled) layout_glyph_group(glyphs, group, specials);

  // 6. Where an ordinary reading of the whole page would reach each glyph.
  std::vector<std::size_t> position(n, no_position);
  std::vector<std::size_t> special_key;
  if (!specials.empty()) {
    std::array<std::vector<std::size_t>, 4> all;
    for (std::size_t i = 0; i < n; ++i) all[glyphs[i].quadrant & 3].push_back(i);
    std::size_t next = 0;
    for (const GroupLayout& layout : layout_quadrant_groups(glyphs, width, height, std::move(all))) {
      for (std::size_t i : layout.order) position[i] = next++;
    }
    std::vector<std::pair<std::size_t, std::size_t>> keyed;  // (key, layout)
    for (std::size_t s = 0; s < specials.size(); ++s) {
      std::size_t key = no_position;
      for (std::size_t i : specials[s].order) key = std::min(key, position[i]);
      keyed.push_back({key, s});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GroupLayout> sorted;
    sorted.reserve(specials.size());
    for (const auto& [key, s] : keyed) {
      special_key.push_back(key);
      sorted.push_back(std::move(specials[s]));
    }
    specials = std::move(sorted);
  }

  // 7. Merge: quadrant layouts line by line, special layouts slotted in
  // before the first line that an ordinary reading reaches after them.
  std::vector<bool> moved(n, false);
  page.words.reserve(n);
  page.word_line.reserve(n);
  page.space_before.reserve(n);
  std::size_t queued = 0;
  const auto append_special = [&](const GroupLayout& layout) {
    page.append_glyphs(glyphs, moved, layout.order, layout.word_line, layout.space_before);
  };
  std::vector<std::size_t> line_glyphs;
  std::vector<std::uint32_t> zeros;
  std::vector<bool> flags;
  for (const GroupLayout& layout : quadrant_layouts) {
    for (std::size_t s = 0; s < layout.order.size();) {
      std::size_t e = s + 1;
      while (e < layout.order.size() && layout.word_line[e] == layout.word_line[s]) ++e;
      std::size_t key = no_position;
      for (std::size_t k = s; k < e; ++k) key = std::min(key, position[layout.order[k]]);
      while (queued < specials.size() && special_key[queued] < key) append_special(specials[queued++]);
      line_glyphs.assign(layout.order.begin() + static_cast<std::ptrdiff_t>(s),
                         layout.order.begin() + static_cast<std::ptrdiff_t>(e));
      zeros.assign(e - s, 0);
      flags.assign(layout.space_before.begin() + static_cast<std::ptrdiff_t>(s),
                   layout.space_before.begin() + static_cast<std::ptrdiff_t>(e));
      page.append_glyphs(glyphs, moved, line_glyphs, zeros, flags);
      s = e;
    }
  }
  while (queued < specials.size()) append_special(specials[queued++]);
  return page;
}

}  // namespace quill::render
