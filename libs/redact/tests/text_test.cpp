// Glyphs under marks: removal, the TJ rebuild that keeps the rest in place,
// fonts, vertical writing and hidden text.

#include <gtest/gtest.h>

#include <content/parse.hpp>

#include "redact/text_fonts.hpp"
#include "redact_fixture.hpp"

using namespace redact_test;

namespace {

// Helvetica widths of the standard record (thousandths).
double width_of(char c) {
  return quill::fonts::LoadedFont::standard_helvetica().advance_width(static_cast<unsigned char>(c));
}

std::vector<content::Operation> ops(const std::string& text) { return content::parse(text).operations; }

// The array of the first TJ of the rewritten content.
cos::Array tj_array(const std::string& text) {
  for (const auto& operation : ops(text))
    if (operation.op == "TJ" && !operation.operands.empty() && operation.operands[0].is_array())
      return *operation.operands[0].as_array();
  ADD_FAILURE() << "no TJ in " << text;
  return {};
}

}  // namespace

TEST(TextUnderMarks, TjBecomesTjArrayWithTheRemovedWidth) {
  auto doc = cos::Document::new_empty();
  // "Hello world" at 100 700 in 12 pt; the mark covers "Hello" only.
  double hello = 0;
  for (char c : std::string("Hello")) hello += width_of(c);
  const Rect mark{99, 695, 100 + hello * 12 - 0.5, 715};
  const auto run = rewrite(doc, {"BT /F1 12 Tf 100 700 Td (Hello world) Tj ET"}, {}, {mark});
  EXPECT_EQ(run.report.glyphs_removed, 5u);
  const auto out = ops(piece_text(run));
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[3].op, "TJ");
  const cos::Array& array = *out[3].operands[0].as_array();
  ASSERT_EQ(array.size(), 2u);
  EXPECT_NEAR(*array[0].as_number(), -1000 * hello, 1e-3);
  EXPECT_EQ(array[1].as_string()->bytes, " world");
}

TEST(TextUnderMarks, SpacingIsKeptInTheAdjustment) {
  auto doc = cos::Document::new_empty();
  // Tc 2, Tw 5, size 10: the removed space contributes -(w*10 + 2 + 5) * 100.
  const double x_space = 100 + (width_of('a') * 10 + 2);
  const Rect mark{x_space + 0.5, 690, x_space + width_of(' ') * 10 - 0.3, 720};
  const auto run = rewrite(doc, {"BT /F1 10 Tf 2 Tc 5 Tw 100 700 Td (a b) Tj ET"}, {}, {mark});
  ASSERT_EQ(run.report.glyphs_removed, 1u);
  const cos::Array array = tj_array(piece_text(run));
  ASSERT_EQ(array.size(), 3u);
  EXPECT_EQ(array[0].as_string()->bytes, "a");
  EXPECT_NEAR(*array[1].as_number(), -(width_of(' ') * 10 + 7) * 100, 1e-3);
  EXPECT_EQ(array[2].as_string()->bytes, "b");
}

TEST(TextUnderMarks, RemovedGlyphAfterANumberMergesAndZeroesDrop) {
  auto doc = cos::Document::new_empty();
  const Rect mark{99, 690, 100 + 0.2, 720};  // nothing at 100: the first glyph starts after a shift
  // -100 moves the first glyph right by 1.2 pt; a mark over it.
  const double start = 100 + 1.2;
  const Rect over_a{start + 0.2, 690, start + width_of('A') * 12 - 0.2, 720};
  const auto run = rewrite(doc, {"BT /F1 12 Tf 100 700 Td [-100 (A) 0 (B)] TJ ET"}, {}, {over_a, mark});
  ASSERT_EQ(run.report.glyphs_removed, 1u);
  const cos::Array array = tj_array(piece_text(run));
  ASSERT_EQ(array.size(), 2u);
  EXPECT_NEAR(*array[0].as_number(), -100 - width_of('A') * 1000, 1e-3);
  EXPECT_EQ(array[1].as_string()->bytes, "B");
}

TEST(TextUnderMarks, ZeroSizeGlyphsAreJudgedByTheirOriginAndAddNoNumber) {
  auto doc = cos::Document::new_empty();
  const auto run = rewrite(doc, {"BT 100 700 Td (ab) Tj ET"}, {}, {{100, 700, 100, 700}});
  // Both glyphs sit at the origin (size 0); the mark's bounds include it.
  EXPECT_EQ(run.report.glyphs_removed, 2u);
  EXPECT_TRUE(tj_array(piece_text(run)).empty());
}

TEST(TextUnderMarks, ZeroWidthFontIsJudgedByTheOrigin) {
  // Widths all 0 make boxes below 0.01 wide: only glyphs whose origin lies
  // in a mark go.
  auto doc = cos::Document::new_empty();
  const auto font = doc.add_object(cos::Object(cos::Dictionary{}));
  (void)font;
  cos::Dictionary f1;
  f1.set("Type", cos::Object::new_name("Font"));
  f1.set("Subtype", cos::Object::new_name("Type1"));
  f1.set("BaseFont", cos::Object::new_name("Zero"));
  f1.set("FirstChar", cos::Object(65));
  f1.set("LastChar", cos::Object(66));
  f1.set("Widths", cos::Object(cos::Array{cos::Object(0), cos::Object(0)}));
  const auto f1_id = doc.add_object(cos::Object(f1));
  cos::Dictionary fonts;
  fonts.set("F1", cos::Object::reference(f1_id));
  cos::Dictionary resources;
  resources.set("Font", cos::Object(fonts));
  const auto near = rewrite(doc, {"BT /F1 12 Tf 100 700 Td (AB) Tj ET"}, resources, {{99, 699, 101, 701}});
  EXPECT_EQ(near.report.glyphs_removed, 2u);
  const auto away = rewrite(doc, {"BT /F1 12 Tf 100 700 Td (AB) Tj ET"}, resources, {{100.5, 690, 110, 720}});
  EXPECT_EQ(away.report.glyphs_removed, 0u);
}

TEST(TextUnderMarks, VerticalThresholdOfOnePoint) {
  auto doc = cos::Document::new_empty();
  // Helvetica at 12: the box runs from 697 to 710.8; 1.0 pt is the threshold.
  const std::string content = "BT /F1 12 Tf 100 700 Td (H) Tj ET";
  EXPECT_EQ(rewrite(doc, {content}, {}, {{90, 710.3, 120, 720}}).report.glyphs_removed, 0u);
  EXPECT_EQ(rewrite(doc, {content}, {}, {{90, 709.3, 120, 720}}).report.glyphs_removed, 1u);
}

TEST(TextUnderMarks, QuoteOperatorsBecomeExplicitOperations) {
  auto doc = cos::Document::new_empty();
  const Rect mark{0, 0, 612, 792};
  const auto apostrophe = rewrite(doc, {"BT /F1 12 Tf 14 TL 100 700 Td (x) ' ET"}, {}, {mark});
  const auto a = ops(piece_text(apostrophe));
  ASSERT_GE(a.size(), 3u);
  EXPECT_EQ(a[a.size() - 3].op, "T*");
  EXPECT_EQ(a[a.size() - 2].op, "TJ");
  const auto quote = rewrite(doc, {"BT /F1 12 Tf 14 TL 100 700 Td 3 1.5 (x) \" ET"}, {}, {mark});
  const auto q = ops(piece_text(quote));
  ASSERT_GE(q.size(), 6u);
  EXPECT_EQ(q[q.size() - 5].op, "Tw");
  EXPECT_EQ(q[q.size() - 5].operands[0].as_integer(), 3);
  EXPECT_EQ(q[q.size() - 4].op, "Tc");
  EXPECT_EQ(*q[q.size() - 4].operands[0].as_number(), 1.5);
  EXPECT_EQ(q[q.size() - 3].op, "T*");
  EXPECT_EQ(q[q.size() - 2].op, "TJ");
}

TEST(TextUnderMarks, DryRunCountsAndChangesNothing) {
  auto doc = cos::Document::new_empty();
  Options options;
  options.dry_run = true;
  const auto run = rewrite(doc, {"BT /F1 12 Tf 100 700 Td (ab) Tj ET 10 0 0 10 100 100 cm BI /W 1 /H 1 /BPC 8 /CS /G ID \x01 EI"},
                           {}, {{95, 95, 130, 720}}, options);
  EXPECT_EQ(run.result.found, 3u);
  EXPECT_EQ(piece_text(run), "<unchanged>");
  EXPECT_EQ(run.report.glyphs_removed, 0u);
  EXPECT_EQ(run.report.images_removed, 0u);
}

TEST(TextUnderMarks, InvisibleTextUnderAMarkGoesAndHiddenTextWhenSanitising) {
  auto doc = cos::Document::new_empty();
  const std::string content = "BT /F1 12 Tf 3 Tr 100 700 Td (ab) Tj ET";
  EXPECT_EQ(rewrite(doc, {content}, {}, {{90, 690, 200, 720}}).report.glyphs_removed, 2u);
  Options sanitise;
  sanitise.hidden_text = true;
  EXPECT_EQ(rewrite(doc, {content}, {}, {}, sanitise).report.glyphs_removed, 2u);
  // Visible text off the page goes; visible text on it stays.
  EXPECT_EQ(rewrite(doc, {"BT /F1 12 Tf 700 700 Td (ab) Tj ET"}, {}, {}, sanitise).report.glyphs_removed, 2u);
  EXPECT_EQ(rewrite(doc, {"BT /F1 12 Tf 100 700 Td (ab) Tj ET"}, {}, {}, sanitise).report.glyphs_removed, 0u);
}

TEST(TextUnderMarks, VerticalFontsAreFlaggedEvenFarFromTheMarks) {
  auto doc = cos::Document::new_empty();
  cos::Dictionary f1;
  f1.set("Type", cos::Object::new_name("Font"));
  f1.set("Subtype", cos::Object::new_name("Type0"));
  f1.set("BaseFont", cos::Object::new_name("X"));
  f1.set("Encoding", cos::Object::new_name("Identity-V"));
  const auto id = doc.add_object(cos::Object(f1));
  EXPECT_TRUE(redact::is_vertical_font(doc, f1));
  cos::Dictionary fonts;
  fonts.set("F1", cos::Object::reference(id));
  cos::Dictionary resources;
  resources.set("Font", cos::Object(fonts));
  const std::string content = "BT /F1 12 Tf 100 700 Td <0001> Tj ET";
  EXPECT_TRUE(rewrite(doc, {content}, resources, {{0, 0, 1, 1}}).result.vertical_text);
  EXPECT_FALSE(rewrite(doc, {content}, resources, {}).result.vertical_text);
  Options dry;
  dry.dry_run = true;
  EXPECT_FALSE(rewrite(doc, {content}, resources, {{0, 0, 1, 1}}, dry).result.vertical_text);

  cos::Dictionary cmap_font = f1;
  cos::Dictionary cmap;
  cmap.set("WMode", cos::Object(1.0));
  cmap_font.set("Encoding", cos::Object::reference(doc.add_object(cos::Object(cos::Stream::create(cmap, "")))));
  EXPECT_TRUE(redact::is_vertical_font(doc, cmap_font));
  cmap_font.set("Subtype", cos::Object::new_name("Type1"));
  EXPECT_FALSE(redact::is_vertical_font(doc, cmap_font));
}

TEST(TextUnderMarks, GraphicsStateFontNeedsExactlyTwoElements) {
  auto doc = cos::Document::new_empty();
  auto resources = dict_of(doc, "<< /ExtGState << /G1 << /Font [null 20] >> /G2 << /Font [null 20 1] >> >> >>");
  // With /G1 the size is 20, so a glyph at 100 700 reaches 718; a mark at
  // 712..720 covers more than a fifth of it vertically only at size 20.
  const Rect mark{90, 712, 200, 730};
  EXPECT_EQ(rewrite(doc, {"BT /F1 12 Tf /G1 gs 100 700 Td (H) Tj ET"}, resources, {mark}).report.glyphs_removed, 1u);
  EXPECT_EQ(rewrite(doc, {"BT /F1 12 Tf /G2 gs 100 700 Td (H) Tj ET"}, resources, {mark}).report.glyphs_removed, 0u);
}
