#include "render/line_assembly.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "text/first_pair_merge.hpp"

using namespace quill;

namespace {

struct G {
  std::string text;
  float x0;
  float y0;
  float width = 6;
  float height = 10;
};

std::vector<render::TextWord> glyphs(const std::vector<G>& list) {
  std::vector<render::TextWord> out;
  for (const G& g : list) {
    render::TextWord w;
    w.text = g.text;
    w.bounds = {g.x0, g.y0, g.x0 + g.width, g.y0 + g.height};
    out.push_back(w);
  }
  return out;
}

// A word of equal-width glyphs starting at (x, y).
std::vector<G> word(const std::string& text, float x, float y, float width = 6, float height = 10) {
  std::vector<G> out;
  for (char c : text) {
    out.push_back({std::string(1, c), x, y, width, height});
    x += width;
  }
  return out;
}

std::vector<G> operator+(std::vector<G> a, const std::vector<G>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The layout read back: lines separated by "\n", "|" for a space flag.
std::string read(const std::vector<G>& list) {
  const auto input = glyphs(list);
  const render::TextLayout layout = render::assemble_text_layout(input);
  EXPECT_EQ(layout.order.size(), layout.word_line.size());
  EXPECT_EQ(layout.order.size(), layout.space_before.size());
  std::string out;
  for (std::size_t e = 0; e < layout.order.size(); ++e) {
    if (e > 0 && layout.word_line[e] != layout.word_line[e - 1]) {
      EXPECT_EQ(layout.word_line[e], layout.word_line[e - 1] + 1);
      EXPECT_FALSE(layout.space_before[e]);
      out += '\n';
    }
    if (layout.space_before[e]) out += '|';
    out += input[layout.order[e]].text;
  }
  return out;
}

TEST(LineAssembly, EmptyAndSingleGlyphGroups) {
  const render::TextLayout none = render::assemble_text_layout({});
  EXPECT_TRUE(none.order.empty() && none.word_line.empty() && none.space_before.empty());
  const render::TextLayout one = render::assemble_text_layout(glyphs({{"a", 0, 0}}));
  EXPECT_EQ(one.order, (std::vector<std::size_t>{0}));
  EXPECT_EQ(one.word_line, (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(one.space_before, (std::vector<bool>{false}));
}

TEST(LineAssembly, OverprintedGlyphsAreKeptOnce) {
  // Fake bold: every glyph printed twice in a row, 0.05 points apart.
  EXPECT_EQ(read({{"H", 0, 0}, {"H", 0.05f, 0}, {"i", 6, 0}, {"i", 6.05f, 0}}), "Hi");
  // Printed again five glyphs later: the look-back of four does not reach
  // it, so it stays (as a text laid over the line).
  EXPECT_EQ(read(word("abcde", 0, 0) + word("a", 0, 0)), "abcde|a");
  // Half a glyph height lower is another print, not a copy.
  EXPECT_EQ(read({{"x", 0, 0}, {"x", 0, 5}}).size(), 3u);
}

TEST(LineAssembly, ALineDrawnAgainOverItselfIsDropped) {
  // A short word printed again right after itself: the jump back is small
  // enough to continue the run, so the run restarts at the repeat and the
  // repeated run is dropped.
  EXPECT_EQ(read(word("iiiii", 0, 0, 2.5f) + word("iiiii", 0, 0, 2.5f)), "iiiii");
  // A longer word jumps back further and opens a run of its own.
  EXPECT_EQ(read(word("Hello", 0, 0) + word("Hello", 0.5f, 0.5f)), "Hello");
  // Shifted by half its height it is another line.
  EXPECT_EQ(read(word("Hello", 0, 0) + word("Hello", 0, 5)).size(), 11u);
  // Equal words ten points apart at height 10 are both kept.
  EXPECT_EQ(read(word("ab", 0, 0) + word("ab", 0, 10)), "ab\nab");
}

TEST(LineAssembly, PiecesOfOneLineMergeWhenTheirHeightsAreClose) {
  // The right piece drawn first; same centre, 5 points apart.
  EXPECT_EQ(read(word("cd", 25, -1, 6, 12) + word("ab", 8, 0, 6, 10)), "ab|cd");
  // Heights 10 and 16 stay apart: two lines, the left one first.
  EXPECT_EQ(read(word("cd", 25, -3, 6, 16) + word("ab", 8, 0, 6, 10)), "ab\ncd");
}

TEST(LineAssembly, TheLeftColumnIsReadBeforeAHigherRightColumn) {
  std::vector<G> page;
  page = page + word("r1", 300, 7) + word("r2", 300, 19) + word("r3", 300, 31);
  page = page + word("l1", 72, 10) + word("l2", 72, 22) + word("l3", 72, 34);
  EXPECT_EQ(read(page), "l1\nl2\nl3\nr1\nr2\nr3");
  // Lines top to bottom within a block whatever the drawing order.
  EXPECT_EQ(read(word("b", 0, 12) + word("a", 0, 0) + word("c", 0, 24)), "a\nb\nc");
}

// The plain loop: restart the scan from the first pair after every merge.
template <class CanMerge, class Merge>
void merge_naively(const std::function<std::size_t()>& count, CanMerge can_merge, Merge merge) {
  for (bool again = true; again;) {
    again = false;
    for (std::size_t i = 0; i < count() && !again; ++i) {
      for (std::size_t j = 0; j < count(); ++j) {
        if (j != i && can_merge(i, j)) {
          merge(i, j);
          again = true;
          break;
        }
      }
    }
  }
}

TEST(LineAssembly, FirstPairMergingMatchesTheRestartingLoop) {
  struct Run {
    float x0, x1, centre, height;
    std::vector<int> members;
  };
  // The line assembly's own test: centres, height ratio (one-sided) and gap.
  const auto mergeable = [](const Run& a, const Run& b) {
    const float m = std::min(a.height, b.height);
    return std::fabs(a.centre - b.centre) < 0.3f * m && std::fabs(a.height / b.height - 1.0f) < 0.35f &&
           std::max(a.x0 - b.x1, b.x0 - a.x1) < 1.2f * m;
  };
  std::mt19937 random(20240531);
  std::size_t merges = 0;
  for (int trial = 0; trial < 400; ++trial) {
    std::uniform_int_distribution<int> size(0, 60);
    std::uniform_real_distribution<float> x(0, 300), w(1, 40), c(0, 40), h(5, 14);
    std::vector<Run> start(static_cast<std::size_t>(size(random)));
    int id = 0;
    for (Run& r : start) {
      r.x0 = x(random);
      r.x1 = r.x0 + w(random);
      r.centre = c(random);
      r.height = h(random);
      r.members = {id++};
    }
    const auto run_with = [&](auto strategy) {
      std::vector<Run> runs = start;
      strategy([&] { return runs.size(); }, [&](std::size_t i, std::size_t j) { return mergeable(runs[i], runs[j]); },
               [&](std::size_t i, std::size_t j) {
                 runs[i].x0 = std::min(runs[i].x0, runs[j].x0);
                 runs[i].x1 = std::max(runs[i].x1, runs[j].x1);
                 const float top = std::min(runs[i].centre - runs[i].height / 2, runs[j].centre - runs[j].height / 2);
                 const float bottom =
                     std::max(runs[i].centre + runs[i].height / 2, runs[j].centre + runs[j].height / 2);
                 runs[i].centre = (top + bottom) / 2;
                 runs[i].height = std::max(runs[i].height, runs[j].height);
                 runs[i].members.insert(runs[i].members.end(), runs[j].members.begin(), runs[j].members.end());
                 runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(j));
               });
      return runs;
    };
    const auto fast = run_with([](auto count, auto can, auto merge) {
      std::uint64_t budget = UINT64_MAX;
      render::merge_first_pairs(count, can, merge, budget);
    });
    const auto slow = run_with([](auto count, auto can, auto merge) { merge_naively(count, can, merge); });
    ASSERT_EQ(fast.size(), slow.size()) << trial;
    merges += start.size() - fast.size();
    for (std::size_t k = 0; k < fast.size(); ++k) {
      ASSERT_EQ(fast[k].members, slow[k].members) << trial;
      ASSERT_EQ(fast[k].x0, slow[k].x0);
      ASSERT_EQ(fast[k].height, slow[k].height);
    }
  }
  EXPECT_GT(merges, 2000u);
}

TEST(LineAssembly, ThousandsOfRunsMergeWithoutRescanningEarlierRows) {
  // 1500 separate lines first, then 1500 pieces of one line drawn right to
  // left, each a run of its own that merges with its neighbour. A loop that
  // rescanned every pair after each merge would take cubic time here.
  std::vector<G> page;
  for (int i = 0; i < 1500; ++i) page.push_back({"y", 0, static_cast<float>(i) * 20.0f});
  for (int i = 1500; i-- > 0;) page.push_back({"x", static_cast<float>(i) * 22.0f, -100, 15, 10});
  const render::TextLayout layout = render::assemble_text_layout(glyphs(page));
  ASSERT_EQ(layout.order.size(), 3000u);
  EXPECT_EQ(layout.word_line.back(), 1500u);
  EXPECT_EQ(layout.order[0], 2999u);  // the merged line comes first, left to right
}

TEST(LineAssembly, ManySeparateRunsStayWithinTheWorkBudget) {
  // 60,000 glyphs on one line, each far from the next: every glyph is a run
  // and a block of its own, and no pair merges. Merging, blocks and block
  // order compare pairs; the budget keeps this from taking hours.
  std::vector<G> scattered;
  for (int i = 0; i < 60000; ++i) scattered.push_back({"x", static_cast<float>(i) * 100.0f, 0});
  const render::TextLayout layout = render::assemble_text_layout(glyphs(scattered));
  ASSERT_EQ(layout.order.size(), 60000u);
  // Every glyph is read, each once.
  std::vector<bool> seen(60000, false);
  for (std::size_t i : layout.order) {
    ASSERT_FALSE(seen[i]);
    seen[i] = true;
  }
}

TEST(LineAssembly, TheMergeBudgetStopsMerging) {
  std::vector<int> entries = {0, 1, 2, 3};
  std::uint64_t budget = 1;
  render::merge_first_pairs([&] { return entries.size(); }, [](std::size_t, std::size_t) { return true; },
                            [&](std::size_t, std::size_t j) { entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(j)); },
                            budget);
  EXPECT_EQ(entries.size(), 3u);  // one test, one merge
  EXPECT_EQ(budget, 0u);
}

}  // namespace

