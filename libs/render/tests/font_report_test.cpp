#include "render/font_report.hpp"

#include <gtest/gtest.h>

#include "inspect_fixture.hpp"
#include "render/font_selection.hpp"

using namespace quill;

namespace {

// Two pages (3, 4) with font resources `page1` and `page2`; more objects
// from 5 on.
render::DocumentInspection fonts_of(const std::string& page1, const std::string& page2,
                                    const std::vector<std::string>& more) {
  auto b = test::simple_document(2);
  b.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << " + page1 + " >> >> >>");
  b.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << " + page2 + " >> >> >>");
  for (const auto& o : more) b.add(o);
  return test::structure_of(b.build());
}

std::vector<std::string> names(const render::DocumentInspection& report) {
  std::vector<std::string> out;
  for (const auto& f : report.fonts) out.push_back(f.name + (f.subset ? "+" : "") + (f.embedded ? "*" : ""));
  return out;
}

const std::string embedded_descriptor = "<< /Type /FontDescriptor /FontFile2 99 0 R /Flags 32 >>";  // 5

TEST(FontReport, OneEntryPerNameSubtypeAndEmbedding) {
  const auto report = fonts_of(
      "/F1 6 0 R /F2 7 0 R /F3 9 0 R /F4 10 0 R", "/F1 6 0 R /F2 8 0 R /F5 11 0 R /F6 12 0 R /F7 13 0 R",
      {embedded_descriptor,
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",                                        // 6
       "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Calibri /FontDescriptor 5 0 R >>",          // 7
       "<< /Type /Font /Subtype /TrueType /BaseFont /GHIJKL+Calibri /FontDescriptor 5 0 R >>",          // 8
       "<< /Type /Font /Subtype /TrueType /BaseFont /Calibri >>",                                        // 9
       "<< /Type /Font /Subtype /Type3 /FontMatrix [1 0 0 1 0 0] >>",                                    // 10
       "<< /Type /Font /Subtype /TrueType /BaseFont /Calibri /FontDescriptor 5 0 R >>",                 // 11
       "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+ >>",                                           // 12
       "<< /Type /Font /Subtype /Type1 /BaseFont /ab >>"});                                              // 13
  EXPECT_EQ(names(report), (std::vector<std::string>{"(unnamed)*", "ABCDEF+", "Calibri+*", "Calibri", "Helvetica", "ab"}));
  const auto& type3 = report.fonts[0];
  EXPECT_EQ(type3.subtype, "Type3");
  EXPECT_FALSE(type3.reason);
  EXPECT_FALSE(type3.substitute);
}

TEST(FontReport, EncodingsAndUnnamedFonts) {
  const auto report = fonts_of(
      "/F1 5 0 R /F2 6 0 R /F3 8 0 R", "",
      {"<< /Type /Font /Subtype /Type0 /BaseFont /A /Encoding 7 0 R /DescendantFonts [] >>",
       "<< /Type /Font /Subtype /Type0 /BaseFont /B /Encoding /Identity-H >>",
       test::stream_object("/Type /CMap", "cmap"),
       "<< /Type /Font /Subtype /Type1 /BaseFont 9 0 R /Encoding << /Differences [1 /a] >> >>", "/Named"});
  ASSERT_EQ(report.fonts.size(), 3u);
  EXPECT_EQ(report.fonts[0].name, "(unnamed)");
  EXPECT_EQ(report.fonts[0].encoding, "Custom");
  EXPECT_EQ(report.fonts[1].encoding, "Embedded CMap");
  EXPECT_EQ(report.fonts[2].encoding, "Identity-H");
}

TEST(FontReport, ReasonTexts) {
  using R = fonts::SubstituteReason;
  EXPECT_EQ(render::substitution_reason_text(R::Embedded), "");
  EXPECT_EQ(render::substitution_reason_text(R::StandardName),
            "names one of the standard 14 fonts, or a well-known alias of one, whose metrics are exact");
  EXPECT_EQ(render::substitution_reason_text(R::NameHint),
            "not embedded and not a known family, but its name hints at one (Serif, Roman or Mono),"
            + std::string(18, ' ') + "so the nearest standard-14 face was chosen from that hint");
  EXPECT_EQ(render::substitution_reason_text(R::SameFamily),
            "this exact family is available, so no other family was chosen");
  EXPECT_EQ(render::substitution_reason_text(R::ScriptFallback), "substituted by a face for the script the font declares");
  EXPECT_EQ(render::substitution_reason_text(R::NoScriptFace),
            "no licensed face is available for the script this font declares, so nothing is drawn for it rather than "
            "the wrong glyphs");
  EXPECT_EQ(render::substitution_reason_text(R::DescriptorFlags),
            "not embedded and not a known family, so the nearest standard-14 face was chosen by its descriptor flags");
}

// The name of the face the renderer's font selection draws.
std::optional<std::string> renderer_draws(const std::string& name, std::optional<std::string> ordering,
                                          std::uint32_t flags) {
  const auto face = render::renderer_face_for({name, ordering, flags, 0});
  switch (face.kind) {
    case render::RendererFace::Kind::Standard: return std::string(fonts::standard_face_name(face.standard));
    case render::RendererFace::Kind::Builtin:
      return std::string(face.builtin->family) + " " + std::string(face.builtin->style);
    case render::RendererFace::Kind::Default: break;
  }
  return std::nullopt;
}

TEST(FontReport, NamesTheFaceTheRendererDraws) {
  const auto standard = render::font_substitute("Helvetica-Bold", std::nullopt, 0, 0, false);
  EXPECT_EQ(standard.substitute, "Helvetica-Bold");
  EXPECT_EQ(standard.reason, std::string(render::substitution_reason_text(fonts::SubstituteReason::StandardName)));

  const auto flags = render::font_substitute("SomeUnknownFace", std::nullopt, 0x2 | 0x40, 0, false);
  EXPECT_EQ(flags.substitute, "Times-Italic");
  EXPECT_EQ(flags.reason, std::string(render::substitution_reason_text(fonts::SubstituteReason::DescriptorFlags)));

  // Whatever the rules make of these names, the report names the face drawn.
  for (const char* name : {"Georgia", "Arial,Bold", "TimesNewRomanPSMT", "CourierNewPS", "MS-Mincho", "KozGoPro"}) {
    for (auto ordering : {std::optional<std::string>(), std::optional<std::string>("Japan1")}) {
      const auto drawn = renderer_draws(name, ordering, 34);
      if (!drawn) continue;
      EXPECT_EQ(render::font_substitute(name, ordering, 34, 0, false).substitute, drawn) << name;
    }
  }

  const auto japanese = render::font_substitute("MS-Mincho", "Japan1", 0, 0, false);
  if (japanese.substitute) {
    EXPECT_EQ(japanese.reason, std::string(render::substitution_reason_text(fonts::SubstituteReason::ScriptFallback)));
  }
  // A Chinese font is left to MuPDF, which draws it with its own CJK face.
  const auto chinese = render::font_substitute("SimSun", "GB1", 0, 0, false);
  if (chinese.substitute) {
    EXPECT_EQ(chinese.reason, std::string(render::substitution_reason_text(fonts::SubstituteReason::ScriptFallback)));
  } else {
    EXPECT_EQ(chinese.reason, std::string(render::substitution_reason_text(fonts::SubstituteReason::NoScriptFace)));
  }
  const auto embedded = render::font_substitute("Whatever", std::nullopt, 0, 0, true);
  EXPECT_FALSE(embedded.substitute);
  EXPECT_FALSE(embedded.reason);
}

}  // namespace
