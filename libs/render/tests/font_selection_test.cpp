#include "render/font_selection.hpp"

#include <gtest/gtest.h>

#include <fonts/builtin_faces.hpp>

using namespace quill;

namespace {

std::string label(const fonts::BuiltinFont* face) {
  if (face == nullptr) return "default";
  return std::string(face->family) + " " + std::string(face->style);
}

class FontSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    if (fonts::japanese_faces().empty()) GTEST_SKIP() << "no built-in Japanese face in this build";
  }
};

TEST_F(FontSelection, JapaneseFacesByNameWeightAndFlags) {
  struct Case {
    render::FontQuery query;
    const char* face;
  };
  const Case cases[] = {
      {{false, "MS-Mincho", false, 700, false, false}, "BIZ UDMincho Regular"},
      {{false, "ryumin-light", false, 0, false, true}, "BIZ UDMincho Regular"},
      {{false, "KakuGothic-Medium", false, 600, false, false}, "BIZ UDPGothic Bold"},
      {{false, "ABC-KozGoPr6N", false, 500, true, false}, "BIZ UDPGothic Regular"},
      {{false, "HGMaruGothicMPRO", false, 0, false, true}, "BIZ UDPGothic Bold"},
      // A Latin name that happens to contain "min".
      {{false, "Minion-Regular", false, 0, false, false}, "BIZ UDMincho Regular"},
      {{false, std::nullopt, false, 0, false, false}, "BIZ UDPGothic Regular"},
      {{false, "Unknown", false, 0, true, false}, "BIZ UDMincho Regular"},
      // Standard requests and collections go to the default resolver.
      {{true, "Helvetica", false, 0, false, false}, "default"},
      {{false, "MS-Gothic", true, 0, false, false}, "default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query.name.value_or("(none)"));
    EXPECT_EQ(label(render::select_fallback_font(c.query)), c.face);
  }
}

TEST_F(FontSelection, RendererAppliesSubstitutionRulesFirst) {
  using K = render::RendererFace::Kind;
  struct Case {
    render::NonEmbeddedFont font;
    K kind;
    int standard;
    const char* face;
  };
  const Case cases[] = {
      // Substitution rules: standard faces, never a Japanese face.
      {{"Arial", std::nullopt, 0, 0}, K::Standard, 0, "default"},
      {{"ABCDEF+Arial,Bold", std::nullopt, 0, 0}, K::Standard, 1, "default"},
      {{"Verdana", std::nullopt, 0, 0}, K::Standard, 0, "default"},
      {{"Georgia", std::nullopt, 2, 0}, K::Standard, 4, "default"},
      {{"Consolas", std::nullopt, 1, 0}, K::Standard, 8, "default"},
      {{"Minion", std::nullopt, 2 | 0x40000, 700}, K::Standard, 5, "default"},
      // A built-in family by its name.
      {{"BIZUDPGothic-Bold", std::nullopt, 0, 0}, K::Builtin, 0, "BIZ UDPGothic Bold"},
      // Japan1 collections: the Japanese faces by name and weight.
      {{"MS-Mincho", "Japan1", 0, 0}, K::Builtin, 0, "BIZ UDMincho Regular"},
      {{"MS-Gothic", "Japan1", 0, 700}, K::Builtin, 0, "BIZ UDPGothic Bold"},
      {{"Osaka", "Japan1", 2, 0}, K::Builtin, 0, "BIZ UDMincho Regular"},
      // Other collections stay with MuPDF's resolver.
      {{"SimSun", "GB1", 0, 0}, K::Default, 0, "default"},
      {{"Foo", "Identity", 0, 0}, K::Default, 0, "default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font.name);
    const render::RendererFace face = render::renderer_face_for(c.font);
    EXPECT_EQ(face.kind, c.kind);
    if (c.kind == K::Standard) {
      EXPECT_EQ(face.standard, c.standard);
    }
    EXPECT_EQ(label(face.builtin), c.face);
  }
}

TEST(SymbolFaces, OnlyForFontsNamedForThemOrMarkedSymbolic) {
  using K = render::RendererFace::Kind;
  struct Case {
    render::NonEmbeddedFont font;
    bool symbol_face;
  };
  const Case cases[] = {
      {{"Symbol", std::nullopt, 0, 0}, true},
      {{"ABCDEF+SymbolMT", std::nullopt, 32, 0}, true},
      {{"Symbol,Bold", std::nullopt, 0, 0}, true},
      {{"ZapfDingbats", std::nullopt, 0, 0}, true},
      // A name the rules send to Symbol, yet a Latin font: left to MuPDF.
      {{"SegoeUISymbol", std::nullopt, 32, 0}, false},
      {{"SegoeUISymbol", std::nullopt, 0, 0}, false},
      {{"SegoeUISymbol", std::nullopt, 4 | 32, 0}, false},
      // Symbolic and not nonsymbolic: the symbol face stays.
      {{"SegoeUISymbol", std::nullopt, 4, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font.name + " flags " + std::to_string(c.font.flags));
    const render::RendererFace face = render::renderer_face_for(c.font);
    const bool symbol = face.kind == K::Standard && (face.standard == 12 || face.standard == 13);
    EXPECT_EQ(symbol, c.symbol_face);
    if (!c.symbol_face) EXPECT_EQ(face.kind, K::Default);
  }
}

TEST(SubsetTag, Stripped) {
  EXPECT_EQ(render::strip_subset_tag("ABCDEF+Calibri"), "Calibri");
  EXPECT_EQ(render::strip_subset_tag("ABCDEF+"), "");
  EXPECT_EQ(render::strip_subset_tag("ABCDE+Calibri"), "ABCDE+Calibri");
  EXPECT_EQ(render::strip_subset_tag("AbCDEF+Calibri"), "AbCDEF+Calibri");
}

}  // namespace
