#include "fonts/substitution.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace quill;

namespace {

// "Times-Roman" for a standard face, "family style" for a built-in face,
// "-" for none.
std::string face_text(const fonts::Substitute& s) {
  if (auto* standard = std::get_if<fonts::StandardFace>(&s)) return std::string(fonts::standard_face_name(standard->number));
  if (auto* builtin = std::get_if<const fonts::BuiltinFont*>(&s)) {
    return std::string((*builtin)->family) + " " + std::string((*builtin)->style);
  }
  return "-";
}

TEST(Substitution, Cases) {
  struct Case {
    const char* name;
    std::optional<std::string_view> ordering;
    std::uint32_t flags;
    bool embedded;
    const char* face;
    fonts::SubstituteReason reason;
  };
  using R = fonts::SubstituteReason;
  const Case cases[] = {
      {"Anything", std::nullopt, 0, true, "-", R::Embedded},
      {"Arial,Bold", std::nullopt, 0, false, "Helvetica-Bold", R::StandardName},
      {"Times New Roman", std::nullopt, 2, false, "Times-Roman", R::StandardName},
      {"DejaVuSansMono-Bold", std::nullopt, 0, false, "Courier-Bold", R::NameHint},
      {"LiberationSerif-Italic", std::nullopt, 0, false, "Times-Italic", R::NameHint},
      {"Georgia", std::nullopt, fonts::descriptor_flag_serif, false, "Times-Roman", R::DescriptorFlags},
      {"Consolas", std::nullopt, fonts::descriptor_flag_fixed_pitch | fonts::descriptor_flag_serif, false, "Courier",
       R::DescriptorFlags},
      {"Verdana", std::nullopt, fonts::descriptor_flag_force_bold | fonts::descriptor_flag_italic, false,
       "Helvetica-BoldOblique", R::DescriptorFlags},
      {"Plain", std::nullopt, 0, false, "Helvetica", R::DescriptorFlags},
      {"SimSun", std::string_view("GB1"), 0, false, "-", R::NoScriptFace},
      {"Batang", std::string_view("Korea1"), 0, false, "-", R::NoScriptFace},
      {"MingLiU", std::string_view("CNS1"), 0, false, "-", R::NoScriptFace},
      {"Gulim", std::string_view("KR"), 0, false, "-", R::NoScriptFace},
      // Identity ordering says nothing about the script: the flags decide.
      {"Foo", std::string_view("Identity"), fonts::descriptor_flag_serif, false, "Times-Roman", R::DescriptorFlags},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = fonts::substitution_for(c.name, c.ordering, c.flags, c.embedded);
    EXPECT_EQ(face_text(s.substitute), c.face);
    EXPECT_EQ(s.reason, c.reason);
  }
}

TEST(Substitution, BuiltInFamiliesAndJapan1) {
  if (fonts::builtin_fonts().empty()) GTEST_SKIP() << "no built-in face in this build";
  auto same = fonts::substitution_for("BIZUDPGothic-Bold", std::nullopt, 0, false);
  EXPECT_EQ(face_text(same.substitute), "BIZ UDPGothic Bold");
  EXPECT_EQ(same.reason, fonts::SubstituteReason::SameFamily);

  auto japan = fonts::substitution_for("MS-Mincho", std::string_view("Japan1"), 0, false);
  // Without Shippori Mincho the first row for Japanese stands in.
  EXPECT_EQ(face_text(japan.substitute), "BIZ UDPGothic Regular");
  EXPECT_EQ(japan.reason, fonts::SubstituteReason::ScriptFallback);
}

TEST(Substitution, SubstituteFontNamesWhatStandsIn) {
  using R = fonts::SubstituteReason;
  auto embedded = fonts::substitute_font({"Arial", std::nullopt, 0, true});
  EXPECT_TRUE(std::holds_alternative<fonts::NothingNeeded>(embedded.face));
  EXPECT_EQ(embedded.reason, R::Embedded);

  auto arial = fonts::substitute_font({"Arial,Bold", std::nullopt, 0, false});
  ASSERT_TRUE(std::holds_alternative<fonts::StandardFont>(arial.face));
  EXPECT_EQ(std::get<fonts::StandardFont>(arial.face), fonts::StandardFont::HelveticaBold);
  EXPECT_EQ(arial.reason, R::StandardName);

  auto simsun = fonts::substitute_font({"SimSun", std::string("GB1"), 0, false});
  EXPECT_TRUE(std::holds_alternative<fonts::NoFace>(simsun.face));
  EXPECT_EQ(simsun.reason, R::NoScriptFace);

  auto plain = fonts::substitute_font({"Unhinted", std::nullopt, 0, false});
  EXPECT_EQ(std::get<fonts::StandardFont>(plain.face), fonts::StandardFont::Helvetica);
  EXPECT_EQ(plain.reason, R::DescriptorFlags);

  if (fonts::japanese_builtin_fonts().empty()) return;
  auto mincho = fonts::substitute_font({"MS-Mincho", std::string("Japan1"), 0, false});
  ASSERT_TRUE(std::holds_alternative<const fonts::BuiltinFont*>(mincho.face));
  EXPECT_TRUE(std::get<const fonts::BuiltinFont*>(mincho.face)->has_script("Jpan"));
  EXPECT_EQ(mincho.reason, R::ScriptFallback);
}

TEST(Substitution, StandardFaceNames) {
  EXPECT_EQ(fonts::standard_face_name(0), "Helvetica");
  EXPECT_EQ(fonts::standard_face_name(4), "Times-Roman");
  EXPECT_EQ(fonts::standard_face_name(13), "ZapfDingbats");
  EXPECT_EQ(fonts::standard_face_name(14), "");
}

}  // namespace
