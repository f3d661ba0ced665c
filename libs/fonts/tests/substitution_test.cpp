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
  EXPECT_EQ(face_text(japan.substitute), "BIZ UDMincho Regular");
  EXPECT_EQ(japan.reason, fonts::SubstituteReason::ScriptFallback);
}

TEST(Substitution, StandardFaceNames) {
  EXPECT_EQ(fonts::standard_face_name(0), "Helvetica");
  EXPECT_EQ(fonts::standard_face_name(4), "Times-Roman");
  EXPECT_EQ(fonts::standard_face_name(13), "ZapfDingbats");
  EXPECT_EQ(fonts::standard_face_name(14), "");
}

}  // namespace
