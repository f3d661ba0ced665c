#include "fonts/builtin_faces.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quill;

namespace {

std::vector<std::string> labels(const std::vector<const fonts::BuiltinFont*>& faces) {
  std::vector<std::string> out;
  for (const auto* face : faces) out.push_back(std::string(face->family) + " " + std::string(face->style));
  return out;
}

TEST(BuiltinFaces, TableRowsInOrderWithTheirScripts) {
  auto table = fonts::builtin_fonts();
  if (table.size() < 6 - 1) GTEST_SKIP() << "this build lacks some built-in faces";
  std::vector<std::string> rows;
  for (const auto& face : table) {
    rows.push_back(std::string(face.family) + " " + std::string(face.style));
    ASSERT_GE(face.bytes.size(), 12u);
    // sfnt version 1.0: TrueType outlines.
    EXPECT_EQ(face.bytes[0], 0x00);
    EXPECT_EQ(face.bytes[1], 0x01);
    EXPECT_EQ(face.bytes[2], 0x00);
    EXPECT_EQ(face.bytes[3], 0x00);
    EXPECT_FALSE(face.has_script("Hebr"));
  }
  // Shippori Mincho, the first row, has no Debian package.
  EXPECT_EQ(rows, (std::vector<std::string>{"BIZ UDPGothic Regular", "BIZ UDPGothic Bold", "BIZ UDMincho Regular",
                                            "Noto Sans Arabic Regular", "Noto Sans Thai Regular"}));
  EXPECT_EQ(table[0].bytes.size(), 4669688u);
  EXPECT_TRUE(table[0].has_script("Jpan") && table[0].has_script("Latn"));
  EXPECT_TRUE(table[3].has_script("Arab") && !table[3].has_script("Latn"));
  EXPECT_TRUE(table[4].has_script("Thai"));
}

TEST(BuiltinFaces, DirectFaces) {
  const auto* regular = fonts::inter_regular_face();
  const auto* semibold = fonts::inter_semibold_face();
  const auto* dancing = fonts::dancing_script_face();
  if (!regular || !semibold || !dancing) GTEST_SKIP() << "this build lacks Inter or Dancing Script";
  EXPECT_EQ(regular->family, "Inter");
  EXPECT_EQ(regular->style, "Regular");
  EXPECT_EQ(semibold->style, "SemiBold");
  EXPECT_EQ(dancing->family, "Dancing Script");
  for (const auto* face : {regular, semibold}) {
    EXPECT_TRUE(face->has_script("Latn") && face->has_script("Cyrl") && face->has_script("Grek"));
    ASSERT_GE(face->bytes.size(), 4u);
    EXPECT_EQ(std::string(face->bytes.begin(), face->bytes.begin() + 4), "OTTO");
  }
  // Not table rows: a name match never finds them.
  EXPECT_TRUE(fonts::builtin_fonts_matching("Inter").empty());
}

TEST(BuiltinFaces, FamilyKeyAndMatching) {
  EXPECT_EQ(fonts::font_family_key("ABCDEF+BIZUDPGothic-Bold"), fonts::font_family_key("BIZ UDPGothic Bold"));
  EXPECT_EQ(fonts::font_family_key("A+B+Foo Bar-9"), "foobar9");
  if (fonts::builtin_fonts().empty()) GTEST_SKIP() << "no built-in face in this build";
  EXPECT_EQ(labels(fonts::builtin_fonts_matching("BIZUDPGothic")),
            (std::vector<std::string>{"BIZ UDPGothic Regular", "BIZ UDPGothic Bold"}));
  EXPECT_EQ(labels(fonts::builtin_fonts_matching("ABCDEF+BIZUDPGothic-Bold")),
            (std::vector<std::string>{"BIZ UDPGothic Bold"}));
  EXPECT_TRUE(fonts::builtin_fonts_matching("ShipporiMincho-Regular").empty());
  EXPECT_TRUE(fonts::builtin_fonts_matching("Noto Sans Hebrew").empty());
  EXPECT_EQ(labels(fonts::builtin_fonts_matching("NotoSansArabic-Regular")),
            (std::vector<std::string>{"Noto Sans Arabic Regular"}));
  EXPECT_TRUE(fonts::builtin_fonts_matching("").empty());
}

TEST(BuiltinFaces, JapaneseOrders) {
  if (fonts::builtin_fonts().empty()) GTEST_SKIP() << "no built-in face in this build";
  EXPECT_EQ(labels(fonts::japanese_builtin_fonts()),
            (std::vector<std::string>{"BIZ UDPGothic Regular", "BIZ UDPGothic Bold", "BIZ UDMincho Regular"}));
  EXPECT_EQ(labels(fonts::cjk_builtin_fonts(false)),
            (std::vector<std::string>{"BIZ UDPGothic Regular", "BIZ UDPGothic Bold", "BIZ UDMincho Regular"}));
  EXPECT_EQ(labels(fonts::cjk_builtin_fonts(true)),
            (std::vector<std::string>{"BIZ UDPGothic Regular", "BIZ UDPGothic Bold", "BIZ UDMincho Regular"}));
  EXPECT_EQ(labels(fonts::japanese_faces()),
            (std::vector<std::string>{"BIZ UDPGothic Regular", "BIZ UDPGothic Bold", "BIZ UDMincho Regular"}));
  EXPECT_EQ(labels(fonts::fallback_face_for(true, false)),
            (std::vector<std::string>{"BIZ UDMincho Regular", "BIZ UDPGothic Regular", "BIZ UDPGothic Bold"}));
  EXPECT_EQ(labels(fonts::fallback_face_for(false, false)),
            (std::vector<std::string>{"BIZ UDPGothic Regular", "BIZ UDMincho Regular", "BIZ UDPGothic Bold"}));
  EXPECT_EQ(labels(fonts::fallback_face_for(false, true)),
            (std::vector<std::string>{"BIZ UDPGothic Bold", "BIZ UDPGothic Regular", "BIZ UDMincho Regular"}));
}

}  // namespace
