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

TEST(BuiltinFaces, TableHoldsTheInstalledJapaneseFacesAsTrueType) {
  auto table = fonts::builtin_fonts();
  if (table.empty()) GTEST_SKIP() << "no built-in face in this build";
  std::vector<std::string> rows;
  for (const auto& face : table) {
    rows.push_back(std::string(face.family) + " " + std::string(face.style));
    ASSERT_GE(face.bytes.size(), 12u);
    // sfnt version 1.0: a TrueType file.
    EXPECT_EQ(face.bytes[0], 0x00);
    EXPECT_EQ(face.bytes[1], 0x01);
    EXPECT_EQ(face.bytes[2], 0x00);
    EXPECT_EQ(face.bytes[3], 0x00);
    EXPECT_TRUE(face.has_script("Jpan"));
    EXPECT_TRUE(face.has_script("Latn"));
    EXPECT_FALSE(face.has_script("Arab"));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"BIZ UDPGothic Regular", "BIZ UDPGothic Bold", "BIZ UDMincho Regular"}));
  EXPECT_EQ(table[0].bytes.size(), 4669688u);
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
  EXPECT_TRUE(fonts::builtin_fonts_matching("").empty());
}

TEST(BuiltinFaces, JapaneseOrders) {
  if (fonts::builtin_fonts().empty()) GTEST_SKIP() << "no built-in face in this build";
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
