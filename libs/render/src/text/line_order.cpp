#include "render/line_order.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "render/limits.hpp"
#include "render/text_order.hpp"
#include "text/unicode_text.hpp"

namespace quill::render {
namespace {

// What a glyph's text contains.
struct TextFacts {
  bool letter = false;
  bool digit = false;
  bool white = false;
  bool non_white = false;
  bool complex = false;
  bool ideographic = false;
  bool right_to_left = false;
  bool right_to_left_letter = false;  // a right-to-left character that is not a digit
};

TextFacts facts_of(std::string_view text) {
  TextFacts f;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = unicode::next_code_point(text, pos);
    const bool numeric = unicode::is_numeric(c);
    const bool white = unicode::is_white_space(c);
    f.letter |= unicode::is_alphabetic(c);
    f.digit |= numeric;
    f.white |= white;
    f.non_white |= !white;
    f.complex |= unicode::is_complex_script(c);
    f.ideographic |= unicode::is_ideographic(c);
    if (unicode::is_right_to_left(c)) {
      f.right_to_left = true;
      if (!numeric) f.right_to_left_letter = true;
    }
  }
  return f;
}

// Ranges grouped by a union-find structure.
class Groups {
 public:
  explicit Groups(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
  std::size_t find(std::size_t a) {
    while (parent_[a] != a) {
      parent_[a] = parent_[parent_[a]];
      a = parent_[a];
    }
    return a;
  }
  void join(std::size_t a, std::size_t b) {
    a = find(a);
    b = find(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<std::size_t> parent_;
};

enum class BidiClass : std::uint8_t { L, R, EN, N };

bool is_number_separator(std::string_view text) {
  return text == "+" || text == "," || text == "-" || text == "." || text == "/" || text == ":" ||
         text == "\u066B" || text == "\u066C";
}

bool is_number_terminator(std::string_view text) {
  if (text.empty()) return false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = unicode::next_code_point(text, pos);
    const bool ok = c == '#' || c == '$' || c == '%' || (c >= 0xA2 && c <= 0xA5) || c == 0xB0 || c == 0x066A ||
                    c == 0x2030 || (c >= 0x20A0 && c <= 0x20CF);
    if (!ok) return false;
  }
  return true;
}

// Reorders a line holding right-to-left script into logical order with a
// reduced form of the bidirectional algorithm; word spaces become items of
// their own so that they travel with the reordering.
void reorder_right_to_left(std::span<const TextWord> glyphs, std::span<const std::size_t> kept,
                           const std::vector<TextFacts>& facts_by_entry, LineOrder& line) {
  struct Item {
    bool space;
    std::size_t entry;  // index into line.order
    BidiClass cls;
  };
  std::vector<Item> items;
  items.reserve(line.order.size() * 2);
  std::size_t r_count = 0;
  std::size_t l_count = 0;
  for (std::size_t e = 0; e < line.order.size(); ++e) {
    if (line.space_before[e]) items.push_back(Item{true, 0, BidiClass::N});
    const TextFacts& f = facts_by_entry[e];
    BidiClass cls = BidiClass::N;
    if (f.right_to_left_letter) cls = BidiClass::R;
    else if (f.digit) cls = BidiClass::EN;
    else if (f.letter) cls = BidiClass::L;
    if (cls == BidiClass::R) ++r_count;
    if (cls == BidiClass::L) ++l_count;
    items.push_back(Item{false, e, cls});
  }
  const auto text_of = [&](const Item& item) -> std::string_view {
    if (item.space) return {};
    return glyphs[kept[line.order[item.entry]]].text;
  };
  const BidiClass paragraph = r_count > l_count ? BidiClass::R : BidiClass::L;
  const std::size_t n = items.size();

  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (items[i - 1].cls == BidiClass::EN && items[i + 1].cls == BidiClass::EN && is_number_separator(text_of(items[i]))) {
      items[i].cls = BidiClass::EN;
    }
  }
  for (std::size_t i = 1; i < n; ++i) {
    if (items[i].cls == BidiClass::N && items[i - 1].cls == BidiClass::EN && is_number_terminator(text_of(items[i]))) {
      items[i].cls = BidiClass::EN;
    }
  }
  for (std::size_t i = n >= 2 ? n - 1 : 0; i-- > 0;) {
    if (items[i].cls == BidiClass::N && items[i + 1].cls == BidiClass::EN && is_number_terminator(text_of(items[i]))) {
      items[i].cls = BidiClass::EN;
    }
  }
  BidiClass strong = paragraph;
  for (Item& item : items) {
    if (item.cls == BidiClass::EN && strong == BidiClass::L) item.cls = BidiClass::L;
    if (item.cls == BidiClass::L || item.cls == BidiClass::R) strong = item.cls;
  }
  const auto side = [&](const Item& item) { return item.cls == BidiClass::L ? BidiClass::L : BidiClass::R; };
  for (std::size_t i = 0; i < n;) {
    if (items[i].cls != BidiClass::N) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < n && items[j].cls == BidiClass::N) ++j;
    const BidiClass before = i == 0 ? paragraph : side(items[i - 1]);
    const BidiClass after = j == n ? paragraph : side(items[j]);
    const BidiClass resolved = before == after ? before : paragraph;
    for (std::size_t k = i; k < j; ++k) items[k].cls = resolved;
    i = j;
  }
  std::vector<int> levels(n);
  int highest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    switch (items[i].cls) {
      case BidiClass::R: levels[i] = 1; break;
      case BidiClass::EN: levels[i] = 2; break;
      default: levels[i] = paragraph == BidiClass::L ? 0 : 2; break;
    }
    highest = std::max(highest, levels[i]);
  }
  std::vector<std::size_t> visual(n);
  std::iota(visual.begin(), visual.end(), 0);
  for (int level = highest; level >= 1; --level) {
    for (std::size_t i = 0; i < n;) {
      if (levels[visual[i]] < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < n && levels[visual[j]] >= level) ++j;
      std::reverse(visual.begin() + static_cast<std::ptrdiff_t>(i), visual.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
  LineOrder out;
  bool after_space = false;
  for (std::size_t v : visual) {
    const Item& item = items[v];
    if (item.space) {
      after_space = true;
      continue;
    }
    out.order.push_back(line.order[item.entry]);
    out.space_before.push_back(out.order.size() > 1 && after_space);
    after_space = false;
  }
  line = std::move(out);
}

}  // namespace

LineOrder order_line(std::span<const TextWord> glyphs, std::span<const std::size_t> kept,
                     std::span<const std::pair<std::size_t, std::size_t>> ranges, float height) {
  const auto box = [&](std::size_t p) -> const Rect& { return glyphs[kept[p]].bounds; };
  const auto x0 = [&](std::size_t p) { return box(p)[0]; };
  const auto x1 = [&](std::size_t p) { return box(p)[2]; };
  const auto w = [&](std::size_t p) { return box(p)[2] - box(p)[0]; };
  const auto h = [&](std::size_t p) { return total_max(box(p)[3] - box(p)[1], 0.1f); };
  const auto by_x0 = [&](std::size_t a, std::size_t b) {
    const auto ka = total_order_key(x0(a));
    const auto kb = total_order_key(x0(b));
    return ka != kb ? ka < kb : a < b;
  };

  // 1. Ranges with some width, and the glyphs of the others.
  std::vector<std::size_t> wide;
  std::vector<std::size_t> narrow;
  for (std::size_t r = 0; r < ranges.size(); ++r) {
    bool is_wide = false;
    for (std::size_t p = ranges[r].first; p < ranges[r].second && !is_wide; ++p) is_wide = w(p) > 0.05f * h(p);
    if (is_wide) {
      wide.push_back(r);
    } else {
      for (std::size_t p = ranges[r].first; p < ranges[r].second; ++p) narrow.push_back(p);
    }
  }

  // 2. The wide glyphs left to right, overlapping texts kept apart.
  std::vector<std::size_t> ordered;
  std::unordered_set<std::size_t> forced;
  if (wide.size() <= 1) {
    if (!wide.empty()) {
      for (std::size_t p = ranges[wide[0]].first; p < ranges[wide[0]].second; ++p) ordered.push_back(p);
    }
    std::sort(ordered.begin(), ordered.end(), by_x0);
  } else {
    struct Listed {
      std::size_t position;
      std::size_t range;  // number among the wide ranges
    };
    std::vector<Listed> list;
    for (std::size_t k = 0; k < wide.size(); ++k) {
      for (std::size_t p = ranges[wide[k]].first; p < ranges[wide[k]].second; ++p) list.push_back({p, k});
    }
    std::sort(list.begin(), list.end(), [&](const Listed& a, const Listed& b) { return by_x0(a.position, b.position); });

    Groups groups(wide.size());
    std::uint64_t budget = line_overlap_budget_per_glyph * static_cast<std::uint64_t>(list.size());
    bool joined = false;
    bool spent = false;
    for (std::size_t i = 0; i < list.size() && !spent; ++i) {
      const std::size_t a = list[i].position;
      for (std::size_t j = i + 1; j < list.size() && x0(list[j].position) < x1(a); ++j) {
        if (budget == 0) {
          spent = true;
          break;
        }
        --budget;
        const std::size_t b = list[j].position;
        if (groups.find(list[i].range) != groups.find(list[j].range) &&
            total_min(x1(a), x1(b)) - x0(b) > 0.25f * total_min(h(a), h(b))) {
          groups.join(list[i].range, list[j].range);
          joined = true;
        }
      }
    }
    if (spent) {
      for (std::size_t k = 1; k < wide.size(); ++k) groups.join(0, k);
    }
    if (!joined && !spent) {
      for (const Listed& l : list) ordered.push_back(l.position);
    } else {
      struct Segment {
        float x0;
        std::size_t position;
        std::vector<std::size_t> glyphs;
      };
      std::vector<Segment> segments;
      std::unordered_map<std::size_t, std::vector<std::size_t>> members;  // root -> wide range numbers
      std::vector<std::size_t> roots;
      for (std::size_t k = 0; k < wide.size(); ++k) {
        const std::size_t root = groups.find(k);
        auto [it, fresh] = members.try_emplace(root);
        if (fresh) roots.push_back(root);
        it->second.push_back(k);
      }
      for (std::size_t root : roots) {
        const std::vector<std::size_t>& group = members[root];
        if (group.size() == 1) {
          const auto& range = ranges[wide[group[0]]];
          for (std::size_t p = range.first; p < range.second; ++p) segments.push_back(Segment{x0(p), p, {p}});
          continue;
        }
        struct RangeGlyphs {
          float x0;
          std::size_t position;
          float x1;
          std::vector<std::size_t> glyphs;
        };
        std::vector<RangeGlyphs> parts;
        for (std::size_t k : group) {
          const auto& range = ranges[wide[k]];
          RangeGlyphs part{0, range.first, 0, {}};
          for (std::size_t p = range.first; p < range.second; ++p) part.glyphs.push_back(p);
          std::sort(part.glyphs.begin(), part.glyphs.end(), by_x0);
          part.x0 = x0(part.glyphs.front());
          part.x1 = x1(part.glyphs.front());
          for (std::size_t p : part.glyphs) part.x1 = total_max(part.x1, x1(p));
          parts.push_back(std::move(part));
        }
        std::sort(parts.begin(), parts.end(), [](const RangeGlyphs& a, const RangeGlyphs& b) {
          const auto ka = total_order_key(a.x0);
          const auto kb = total_order_key(b.x0);
          return ka != kb ? ka < kb : a.position < b.position;
        });
        Segment segment{parts.front().x0, parts.front().position, {}};
        float right = -std::numeric_limits<float>::infinity();
        for (const RangeGlyphs& part : parts) {
          if (part.x0 < right - 0.5f * height) forced.insert(part.glyphs.front());
          segment.glyphs.insert(segment.glyphs.end(), part.glyphs.begin(), part.glyphs.end());
          right = total_max(right, part.x1);
          segment.x0 = total_min(segment.x0, part.x0);
          segment.position = std::min(segment.position, part.position);
        }
        segments.push_back(std::move(segment));
      }
      std::sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) {
        const auto ka = total_order_key(a.x0);
        const auto kb = total_order_key(b.x0);
        return ka != kb ? ka < kb : a.position < b.position;
      });
      for (const Segment& s : segments) ordered.insert(ordered.end(), s.glyphs.begin(), s.glyphs.end());
    }
  }

  // 3. Zero-width marks after every glyph whose left edge is at or before theirs.
  std::stable_sort(narrow.begin(), narrow.end(),
                   [&](std::size_t a, std::size_t b) { return total_less(x0(a), x0(b)); });
  LineOrder line;
  line.order.reserve(ordered.size() + narrow.size());
  std::size_t next = 0;
  for (std::size_t n : narrow) {
    while (next < ordered.size() && x0(n) >= x0(ordered[next])) line.order.push_back(ordered[next++]);
    line.order.push_back(n);
  }
  while (next < ordered.size()) line.order.push_back(ordered[next++]);

  const std::size_t count = line.order.size();
  std::vector<TextFacts> facts(count);
  bool right_to_left = false;
  for (std::size_t e = 0; e < count; ++e) {
    facts[e] = facts_of(glyphs[kept[line.order[e]]].text);
    right_to_left |= facts[e].right_to_left;
  }
  const auto text_at = [&](std::size_t e) -> const std::string& { return glyphs[kept[line.order[e]]].text; };

  // 4. The line's letter gap, leaving out the gaps inside dot leaders and
  // other rows of five or more equal marks.
  std::vector<float> gaps;
  for (std::size_t e = 1; e < count; ++e) {
    const std::size_t a = e - 1;
    const bool mark = text_at(a) == text_at(e) && !facts[a].letter && !facts[a].digit && !facts[a].white;
    if (mark) {
      std::size_t before = 0;
      while (before < 3 && before < a && text_at(a - before - 1) == text_at(a)) ++before;
      std::size_t after = 0;
      while (after < 3 && e + after + 1 < count && text_at(e + after + 1) == text_at(e)) ++after;
      if (before + after >= 3) continue;
    }
    gaps.push_back(x0(line.order[e]) - x1(line.order[a]));
  }
  float q = 0;
  if (!gaps.empty()) {
    std::sort(gaps.begin(), gaps.end(), [](float a, float b) { return total_less(a, b); });
    q = gaps[gaps.size() / 3];
    if (q < 0) q = 0;
  }
  const float threshold = q + 0.15f * height;

  // 5. Word spaces.
  line.space_before.assign(count, false);
  for (std::size_t e = 1; e < count; ++e) {
    const std::size_t a = e - 1;
    const float gap = x0(line.order[e]) - x1(line.order[a]);
    if ((facts[a].complex || facts[e].complex) && gap < 0.6f * height) continue;
    if (facts[a].ideographic && facts[e].ideographic && gap < 0.5f * height) continue;
    if (!(gap > threshold || forced.contains(line.order[e]))) continue;
    if (!facts[a].non_white || !facts[e].non_white) continue;
    line.space_before[e] = true;
  }

  // 6. Right-to-left lines in logical order.
  if (right_to_left) reorder_right_to_left(glyphs, kept, facts, line);
  return line;
}

}  // namespace quill::render
