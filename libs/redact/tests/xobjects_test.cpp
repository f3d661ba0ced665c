// Inline images, image and form XObjects under marks.

#include <gtest/gtest.h>

#include <content/parse.hpp>

#include "redact_fixture.hpp"

using namespace redact_test;

namespace {

const std::string gray_image = stream_text(
    "/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 "
    "/Metadata 20 0 R /PieceInfo << /App << /Private 21 0 R >> >> /OPI << /2.0 << >> >>",
    "\x80\x80");

std::map<std::uint32_t, std::string> base_objects() {
  return {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
          {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
          {5, gray_image},
          {6, stream_text("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                          "/BitsPerComponent 8 /Filter /DCTDecode",
                          "jpeg")},
          {20, stream_text("/Type /Metadata /Subtype /XML", "<x:xmpmeta/>")},
          {21, "(private copy)"}};
}

cos::Dictionary xobject_resources(cos::Document& doc, const std::string& entries) {
  return dict_of(doc, "<< /XObject << " + entries + " >> >>");
}

std::vector<std::string> operators(const std::string& text) {
  std::vector<std::string> out;
  for (const auto& operation : content::parse(text).operations) out.push_back(operation.op);
  return out;
}

}  // namespace

TEST(XObjectsUnderMarks, ImagesRemovedOrRedactedUnderFreshNames) {
  auto doc = make_document(base_objects());
  const auto resources = xobject_resources(doc, "/Im1 5 0 R /Im2 5 0 R /J 6 0 R");
  const std::string placed = "q 100 0 0 100 0 0 cm /Im1 Do Q";
  const auto whole = rewrite(doc, {placed}, resources, {{0, 0, 100.005, 100}});
  EXPECT_EQ(whole.report.images_removed, 1u);
  EXPECT_EQ(operators(piece_text(whole)), (std::vector<std::string>{"q", "cm", "Q"}));
  EXPECT_EQ(whole.result.dropped_xobject_names, std::vector<cos::Bytes>{"Im1"});

  const auto half = rewrite(doc, {placed}, resources, {{0, 0, 50, 100}});
  EXPECT_EQ(half.report.images_redacted, 1u);
  ASSERT_EQ(half.result.added_xobjects.size(), 1u);
  EXPECT_EQ(half.result.added_xobjects[0].first, "BFRedacted1");
  EXPECT_NE(piece_text(half).find("/BFRedacted1 Do"), std::string::npos);
  const auto copy = doc.get_object(half.result.added_xobjects[0].second.number);
  ASSERT_TRUE(copy->is_stream());
  // The copy carries nothing that could hold the original picture.
  for (const char* key : {"Metadata", "PieceInfo", "OPI"}) EXPECT_FALSE(copy->as_stream()->dict.contains_key(key)) << key;
  EXPECT_EQ(*copy->as_stream()->decode_strict(), (std::vector<std::uint8_t>{0, 0x80}));

  // A JPEG can't be rewritten: removed whole.
  const auto jpeg = rewrite(doc, {"q 100 0 0 100 0 0 cm /J Do Q"}, resources, {{0, 0, 50, 100}});
  EXPECT_EQ(jpeg.report.images_removed, 1u);
  EXPECT_EQ(piece_text(jpeg).find("Do"), std::string::npos);

  const std::string two = "q 100 0 0 100 0 0 cm /Im1 Do Q q 100 0 0 100 200 0 cm /Im2 Do Q";
  const auto both = rewrite(doc, {two}, resources, {{0, 0, 50, 100}, {200, 0, 250, 100}});
  ASSERT_EQ(both.result.added_xobjects.size(), 2u);
  EXPECT_EQ(both.result.added_xobjects[1].first, "BFRedacted2");
  const auto taken = xobject_resources(doc, "/Im1 5 0 R /Im2 5 0 R /BFRedacted1 5 0 R");
  const auto skip = rewrite(doc, {two}, taken, {{0, 0, 50, 100}, {200, 0, 250, 100}});
  EXPECT_EQ(skip.result.added_xobjects[0].first, "BFRedacted2");
  EXPECT_EQ(skip.result.added_xobjects[1].first, "BFRedacted3");
}

TEST(XObjectsUnderMarks, DryRunCountsImagesInsideAMark) {
  auto doc = make_document(base_objects());
  Options dry;
  dry.dry_run = true;
  const auto resources = xobject_resources(doc, "/Im1 5 0 R");
  EXPECT_EQ(rewrite(doc, {"100 0 0 100 0 0 cm /Im1 Do"}, resources, {{-1, -1, 101, 101}}, dry).result.found, 1u);
  EXPECT_EQ(rewrite(doc, {"100 0 0 100 0 0 cm /Im1 Do"}, resources, {{0, 0, 50, 100}}, dry).result.found, 0u);
}

TEST(XObjectsUnderMarks, InlineImages) {
  auto doc = cos::Document::new_empty();
  const std::string content = "q 10 0 0 10 100 100 cm BI /W 1 /H 1 /BPC 8 /CS /G ID \x07 EI Q";
  EXPECT_EQ(piece_text(rewrite(doc, {content}, {}, {{0, 0, 50, 50}})), "<unchanged>");
  const auto under = rewrite(doc, {content}, {}, {{105, 105, 106, 106}});
  EXPECT_EQ(under.report.images_removed, 1u);
  EXPECT_EQ(operators(piece_text(under)), (std::vector<std::string>{"q", "cm", "Q"}));
  // A truncated image (no EI) can't be delimited: the page is unreadable.
  EXPECT_TRUE(rewrite(doc, {"BI /W 10 /H 10 /BPC 8 /CS /G /F /Fl ID xxxx"}, {}, {{0, 0, 1, 1}}).result.unreadable);
}

TEST(XObjectsUnderMarks, FormsAreCopiedOnlyWhenTheyChange) {
  auto objects = base_objects();
  objects[7] = stream_text("/Type /XObject /Subtype /Form /BBox [0 0 50 50] /Metadata 20 0 R",
                           "BT /F1 12 Tf 10 10 Td (secret) Tj ET");
  objects[8] = stream_text("/Type /XObject /Subtype /Form", "BT /F1 12 Tf 10 10 Td (other) Tj ET");
  auto doc = make_document(objects);
  const auto resources = xobject_resources(doc, "/Fm 7 0 R /Nb 8 0 R");
  // The BBox misses the mark: not entered, even though the mark would
  // cover text drawn outside it.
  EXPECT_EQ(piece_text(rewrite(doc, {"1 0 0 1 300 300 cm /Fm Do"}, resources, {{0, 0, 100, 100}})), "<unchanged>");
  // No BBox, nothing under the marks: walked, kept.
  EXPECT_EQ(piece_text(rewrite(doc, {"/Nb Do"}, resources, {{300, 300, 400, 400}})), "<unchanged>");

  const auto changed = rewrite(doc, {"/Fm Do"}, resources, {{0, 0, 100, 100}});
  EXPECT_EQ(changed.report.forms_replaced, 1u);
  EXPECT_EQ(changed.report.glyphs_removed, 6u);
  ASSERT_EQ(changed.result.replaced_forms.size(), 1u);
  EXPECT_EQ(changed.result.replaced_forms[0].old, (cos::ObjectId{7, 0}));
  const auto copy = doc.get_object(changed.result.replaced_forms[0].create.number);
  ASSERT_TRUE(copy->is_stream());
  EXPECT_FALSE(copy->as_stream()->dict.contains_key("Metadata"));
  const auto data = copy->as_stream()->decode_strict();
  EXPECT_EQ(std::string(data->begin(), data->end()).find("secret"), std::string::npos);
  EXPECT_NE(piece_text(changed).find("/BFRedacted1 Do"), std::string::npos);
  // The original form is untouched.
  EXPECT_NE(doc.get_object(7)->as_stream()->data.view().find("secret"), std::string::npos);
}

TEST(XObjectsUnderMarks, CorruptAndDeeplyNestedForms) {
  auto objects = base_objects();
  objects[7] = stream_text("/Type /XObject /Subtype /Form /Filter /FlateDecode", "not flate data");
  auto doc = make_document(objects);
  const auto resources = xobject_resources(doc, "/Fm 7 0 R");
  const auto removed = rewrite(doc, {"/Fm Do"}, resources, {{0, 0, 100, 100}});
  EXPECT_EQ(removed.report.forms_removed, 1u);
  EXPECT_EQ(operators(piece_text(removed)), std::vector<std::string>{});
  Options dry;
  dry.dry_run = true;
  const auto counted = rewrite(doc, {"/Fm Do"}, resources, {{0, 0, 100, 100}}, dry);
  EXPECT_EQ(counted.result.found, 0u);
  EXPECT_EQ(counted.hidden, 0u);

  // Thirteen forms in one another, none with a BBox, the innermost drawing
  // under the mark.
  auto nested = base_objects();
  std::string chain_resources;
  for (int i = 0; i < 13; ++i) {
    const std::string content = i < 12 ? fmt::format("/F{} Do", i + 1) : "BT /F1 12 Tf 10 10 Td (deep) Tj ET";
    nested[30 + i] = stream_text("/Type /XObject /Subtype /Form /Resources 50 0 R", content);
    chain_resources += fmt::format(" /F{} {} 0 R", i, 30 + i);
  }
  nested[50] = "<< /XObject <<" + chain_resources + " >> >>";
  auto deep = make_document(nested);
  const auto deep_resources = *deep.get_dictionary(cos::Object::reference(50));
  const auto run = rewrite(deep, {"/F0 Do"}, deep_resources, {{0, 0, 100, 100}});
  EXPECT_EQ(run.report.forms_removed, 1u);
  EXPECT_EQ(run.report.forms_replaced, 12u);
  EXPECT_EQ(run.result.replaced_forms.size(), 12u);
  EXPECT_FALSE(run.result.resource_error);
}

TEST(XObjectsUnderMarks, HiddenOptionalContentXObjects) {
  auto objects = base_objects();
  objects[9] = "<< /Type /OCG /Name (h) >>";
  objects[7] = stream_text("/Type /XObject /Subtype /Form /OC 9 0 R", "0 0 1 1 re f");
  auto doc = make_document(objects);
  const auto resources = xobject_resources(doc, "/Fm 7 0 R");
  Options sanitise;
  sanitise.remove_hidden_content = true;
  sanitise.hidden_groups = {{9, 0}};
  const auto run = rewrite(doc, {"/Fm Do /Fm Do"}, resources, {}, sanitise);
  EXPECT_EQ(run.hidden, 2u);
  EXPECT_EQ(operators(piece_text(run)), std::vector<std::string>{});
  // Applying marks never removes for this reason.
  EXPECT_EQ(piece_text(rewrite(doc, {"/Fm Do"}, resources, {{400, 400, 500, 500}})), "<unchanged>");
}

TEST(XObjectsUnderMarks, FormsPaintingFormsManyTimesStayBounded) {
  // Twelve levels, each form painting the next twenty times: walked whole
  // this would be 20^12 forms. The work budget ends it; what is left
  // unread under the mark is removed.
  auto objects = base_objects();
  std::string chain_resources;
  for (int i = 0; i < 12; ++i) {
    std::string content;
    for (int k = 0; k < 20; ++k)
      content += i < 11 ? fmt::format("/F{} Do ", i + 1) : "BT /F1 12 Tf 10 10 Td (deep) Tj ET ";
    objects[30 + i] = stream_text("/Type /XObject /Subtype /Form /Resources 50 0 R", content);
    chain_resources += fmt::format(" /F{} {} 0 R", i, 30 + i);
  }
  objects[50] = "<< /XObject <<" + chain_resources + " >> >>";
  auto doc = make_document(objects);
  const auto resources = *doc.get_dictionary(cos::Object::reference(50));
  const auto run = rewrite(doc, {"/F0 Do"}, resources, {{0, 0, 100, 100}});
  EXPECT_GT(run.report.forms_removed, 0u);
  EXPECT_EQ(run.report.forms_replaced, 0u + run.result.replaced_forms.size());
}

TEST(XObjectsUnderMarks, PixelWorkPerPageIsBounded) {
  // The largest image allowed, painted again and again, each time partly
  // under a mark: past the page's pixel budget (four such images) the copies
  // stop and the image goes whole.
  auto doc = cos::Document::new_empty();
  cos::Dictionary dict = dict_of(doc, "<< /Type /XObject /Subtype /Image /Width 8192 /Height 8192 "
                                      "/ColorSpace /DeviceGray /BitsPerComponent 1 >>");
  const std::string samples(8192 / 8 * 8192, '\xff');
  const auto id = doc.add_object(cos::Object(cos::Stream::new_flate(dict, samples)));
  cos::Dictionary xobjects;
  xobjects.set("Big", cos::Object::reference(id));
  cos::Dictionary resources;
  resources.set("XObject", cos::Object(xobjects));
  std::string content;
  for (int i = 0; i < 6; ++i) content += "q 100 0 0 100 0 0 cm /Big Do Q ";
  const auto run = rewrite(doc, {content}, resources, {{0, 0, 0.01, 0.01}});
  EXPECT_EQ(run.report.images_redacted, 4u);
  EXPECT_EQ(run.report.images_removed, 2u);
}
