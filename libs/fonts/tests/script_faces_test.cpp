#include "fonts/script_faces.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fonts/builtin_faces.hpp"

using namespace quill;
using fonts::FallbackScript;

namespace {

bool has_face(std::string_view tag) {
  for (const auto& face : fonts::builtin_fonts()) {
    if (face.has_script(tag)) return true;
  }
  return false;
}

TEST(ScriptFaces, Coverage) {
  for (char32_t c : {U'a', U'\u05D0', U'\u0627', U'\u0E01'}) EXPECT_FALSE(fonts::script_face_covers(FallbackScript::Hebrew, c));
  if (!has_face("Arab") || !has_face("Thai")) GTEST_SKIP() << "this build lacks the Arabic or Thai face";
  EXPECT_TRUE(fonts::script_face_covers(FallbackScript::Arabic, U'\u0627'));
  EXPECT_FALSE(fonts::script_face_covers(FallbackScript::Arabic, U'\u0E01'));
  EXPECT_TRUE(fonts::script_face_covers(FallbackScript::Thai, U'\u0E01'));
  EXPECT_FALSE(fonts::script_face_covers(FallbackScript::Thai, U'\u0627'));
}

TEST(ScriptFaces, HebrewHasNoFace) {
  auto shaped = fonts::shape_with_script_face("\u05E9\u05DC\u05D5\u05DD", true, FallbackScript::Hebrew);
  ASSERT_FALSE(shaped);
  EXPECT_EQ(shaped.error(), fonts::ShapeError::NoFace);
}

std::string joined_in_logical_order(std::vector<fonts::ShapedCluster> clusters) {
  std::sort(clusters.begin(), clusters.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
  std::string out;
  for (const auto& c : clusters) out += c.text;
  return out;
}

TEST(ScriptFaces, ThaiClustersGiveBackTheText) {
  if (!has_face("Thai")) GTEST_SKIP() << "this build lacks the Thai face";
  const std::string text = "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A";  // สวัสดีครับ
  auto shaped = fonts::shape_with_script_face(text, false, FallbackScript::Thai);
  ASSERT_TRUE(shaped);
  ASSERT_FALSE(shaped->empty());
  EXPECT_EQ(joined_in_logical_order(*shaped), text);
  double total = 0;
  for (const auto& c : *shaped) {
    EXPECT_EQ(c.script, FallbackScript::Thai);
    EXPECT_FALSE(c.glyphs.empty());
    for (const auto& g : c.glyphs) EXPECT_NE(g.glyph_id, 0u);
    EXPECT_GE(c.advance, 0.0);
    total += c.advance;
  }
  // Ten characters of a text face: a few ems, not font units.
  EXPECT_GT(total, 1.0);
  EXPECT_LT(total, 10.0);

  auto missing = fonts::shape_with_script_face("\u0E01\u65E5", false, FallbackScript::Thai);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), fonts::ShapeError::MissingGlyph);
}

TEST(ScriptFaces, ArabicRightToLeftJoins) {
  if (!has_face("Arab")) GTEST_SKIP() << "this build lacks the Arabic face";
  const std::string text = "\u0633\u0644\u0627\u0645";  // سلام
  auto shaped = fonts::shape_with_script_face(text, true, FallbackScript::Arabic);
  ASSERT_TRUE(shaped);
  EXPECT_EQ(joined_in_logical_order(*shaped), text);
  // Visual order: the first character's cluster comes last.
  EXPECT_EQ(shaped->back().start, 0u);
  // Joined forms differ from the isolated forms of the same letters.
  auto isolated = fonts::shape_with_script_face("\u0633", true, FallbackScript::Arabic);
  ASSERT_TRUE(isolated);
  EXPECT_NE(shaped->back().glyphs.front().glyph_id, isolated->front().glyphs.front().glyph_id);
}

TEST(ScriptFaces, ConcurrentFirstUseBuildsOneFace) {
  std::vector<std::thread> threads;
  std::atomic<int> covered{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      if (fonts::script_face_covers(FallbackScript::Arabic, U'\u0627')) ++covered;
      auto shaped = fonts::shape_with_script_face("\u0645\u0631\u062D\u0628\u0627", true, FallbackScript::Arabic);
      (void)shaped;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_TRUE(covered == 0 || covered == 8);
}

}  // namespace
