#include "annot/creation.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include <cos/text_string.hpp>
#include <cos/writer.hpp>

#include "annot/creation_geometry.hpp"
#include "annot/edit_frame.hpp"
#include "annot/redraw.hpp"
#include "annot/rich_text.hpp"
#include "annot/stamps.hpp"
#include "test_doc.hpp"

namespace quill::annot {
namespace {

using testing::make_doc;
using testing::parse;
using testing::text;

cos::Document two_pages(std::string_view rotate = "") {
  auto doc = make_doc({{1, "<< /Type /Catalog /Pages 2 0 R >>"}});
  doc.set_object(2, 0, parse("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 " + std::string(rotate) + " >>"));
  doc.set_object(3, 0, parse("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"));
  doc.set_object(4, 0, parse("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [] >>"));
  return doc;
}

const EditMeta meta{"nm-1", "D:20260101000000Z"};

cos::Dictionary stored(const cos::Document& doc, std::size_t index, std::uint32_t page = 4) {
  const auto entries = page_annotations(doc, page);
  return annotation_dict(doc, entries.at(index).as_reference()->number);
}

std::vector<std::string> keys(const cos::Dictionary& d) {
  std::vector<std::string> out;
  for (const auto& e : d.entries()) out.push_back(e.key);
  return out;
}

CommentSpec spec_of(CommentKind kind) {
  CommentSpec spec;
  spec.page = 1;
  spec.kind = std::move(kind);
  spec.colour = {1, 0, 0};
  spec.contents = "hello";
  spec.author = "Ann";
  return spec;
}

TEST(AddComment, NoteWithPopup) {
  auto doc = two_pages();
  auto spec = spec_of(kinds::Note{{100, 700}, NoteIcon::Comment});
  auto index = add_comment(doc, spec, meta);
  ASSERT_TRUE(index) << index.error().message();
  EXPECT_EQ(*index, 0u);
  const auto note = stored(doc, 0);
  EXPECT_EQ(keys(note), (std::vector<std::string>{"Type", "Subtype", "Rect", "Contents", "T", "M", "CreationDate",
                                                   "NM", "P", "F", "Subj", "C", "Name", "Open", "AP", "Popup"}));
  EXPECT_EQ(text(*note.get("Rect")), "[100 680 120 700]");
  EXPECT_EQ(text(*note.get("F")), "28");
  const auto popup = stored(doc, 1);
  EXPECT_EQ(text(*popup.get("Rect")), "[130 580 330 700]");
  EXPECT_EQ(text(*popup.get("F")), "28");
  EXPECT_TRUE(popup.get("Open")->eq(cos::Object(false)));

  auto second = add_comment(doc, spec_of(kinds::Caret{{0, 0, 20, 10}}), meta);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, 2u);
}

TEST(AddComment, KindEntriesInOrder) {
  auto doc = two_pages();
  auto line = spec_of(kinds::Line{{0, 0}, {100, 0}, LineEnding::None, LineEnding::OpenArrow});
  line.opacity = -0.5;
  line.author = "";
  ASSERT_TRUE(add_comment(doc, line, EditMeta{"", std::nullopt}));
  const auto d = stored(doc, 0);
  EXPECT_EQ(keys(d), (std::vector<std::string>{"Type", "Subtype", "Rect", "Contents", "P", "F", "Subj", "CA", "C",
                                                "L", "LE", "BS", "AP"}));
  EXPECT_EQ(cos::decode_text_string(d.get("Subj")->as_string()->bytes), "Arrow");
  EXPECT_EQ(text(*d.get("CA")), "0");
  EXPECT_EQ(text(*d.get("LE")), "[/None /OpenArrow]");

  auto plain = spec_of(kinds::Line{{0, 0}, {100, 0}, LineEnding::None, LineEnding::None});
  ASSERT_TRUE(add_comment(doc, plain, meta));
  EXPECT_FALSE(stored(doc, 1).contains_key("LE"));

  auto cloud = spec_of(kinds::Polygon{{{0, 0}, {100, 0}, {100, 100}}, true});
  ASSERT_TRUE(add_comment(doc, cloud, meta));
  const auto c = stored(doc, 2);
  EXPECT_EQ(keys(c), (std::vector<std::string>{"Type", "Subtype", "Rect", "Contents", "T", "M", "CreationDate", "NM",
                                                "P", "F", "Subj", "C", "Vertices", "IT", "BE", "BS", "AP"}));
  EXPECT_EQ(text(*c.get("BE")), "<</S /C/I 1>>");

  auto box = spec_of(kinds::TextBox{0, {0, 0, 200, 100}});
  ASSERT_TRUE(add_comment(doc, box, meta));
  EXPECT_EQ(cos::decode_text_string(stored(doc, 3).get("DA")->as_string()->bytes), "1 0 0 rg /Helv 12 Tf");
  box.kind = kinds::TextBox{500, {0, 0, 200, 100}};
  ASSERT_TRUE(add_comment(doc, box, meta));
  EXPECT_EQ(cos::decode_text_string(stored(doc, 4).get("DA")->as_string()->bytes), "1 0 0 rg /Helv 400 Tf");
  box.kind = kinds::TextBox{0.5, {0, 0, 200, 100}};
  ASSERT_TRUE(add_comment(doc, box, meta));
  EXPECT_EQ(cos::decode_text_string(stored(doc, 5).get("DA")->as_string()->bytes), "1 0 0 rg /Helv 1 Tf");

  kinds::Redaction redaction;
  redaction.quads = {{0, 10, 50, 10, 0, 0, 50, 0}};
  ASSERT_TRUE(add_comment(doc, spec_of(redaction), meta));
  const auto r = stored(doc, 6);
  EXPECT_EQ(text(*r.get("IC")), "[0 0 0]");
  EXPECT_FALSE(r.contains_key("DA"));
  EXPECT_FALSE(r.contains_key("Q"));

  kinds::Picture picture{{0, 0, 0.5, 0.5}, {3, 0}, 100, 50, true, "Sig na-ture!"};
  ASSERT_TRUE(add_comment(doc, spec_of(picture), meta));
  const auto p = stored(doc, 7);
  EXPECT_TRUE(p.get("Name")->is_name("BFCustomSignature"));
  EXPECT_FALSE(p.contains_key("BFFillSign"));
  EXPECT_FALSE(p.contains_key("C"));
}

TEST(AddComment, RotatedPageKeys) {
  auto doc = two_pages("/Rotate 90");
  ASSERT_TRUE(add_comment(doc, spec_of(kinds::Typewriter{12, {0, 0, 100, 40}}), meta));
  const auto t = stored(doc, 0);
  EXPECT_EQ(text(*t.get("BFTextRotate")), "90");
  EXPECT_TRUE(t.get("BFFillSign")->eq(cos::Object(true)));
  ASSERT_TRUE(add_comment(doc, spec_of(kinds::Callout{{100, 100, 200, 150}, {50, 120}, {10, 10}, LineEnding::OpenArrow, 12}), meta));
  const auto c = stored(doc, 1);
  EXPECT_FALSE(c.contains_key("BFTextRotate"));
  EXPECT_EQ(text(*c.get("CL")), "[10 10 50 120 100 125]");
  EXPECT_TRUE(c.get("LE")->is_name("OpenArrow"));
  ASSERT_TRUE(add_comment(doc, spec_of(kinds::Stamp{3, {0, 0, 200, 60}, std::nullopt}), meta));
  EXPECT_EQ(text(*stored(doc, 2).get("BFStampRotate")), "90");
  kinds::Picture picture{{0, 0, 50, 50}, {3, 0}, 100, 50, true, "Sig nature"};
  ASSERT_TRUE(add_comment(doc, spec_of(picture), meta));
  EXPECT_EQ(text(*stored(doc, 3).get("BFPictureRotate")), "90");
}

TEST(AddComment, FileAttachment) {
  auto doc = two_pages();
  auto spec = spec_of(kinds::FileAttachment{{10, 100}, AttachmentIcon::Paperclip, "  notes.txt ", "abc"});
  spec.contents = "";
  ASSERT_TRUE(add_comment(doc, spec, meta));
  const auto a = stored(doc, 0);
  EXPECT_EQ(cos::decode_text_string(a.get("Contents")->as_string()->bytes), "notes.txt");
  const auto fs = annotation_dict(doc, a.get("FS")->as_reference()->number);
  EXPECT_EQ(text(*fs.get("F")), "(notes.txt)");
  const auto ef = *fs.get("EF")->as_dictionary();
  const auto file = doc.get_object(ef.get("F")->as_reference()->number);
  EXPECT_EQ(text(*file->as_stream()->dict.get("Params")), "<</Size 3/ModDate (D:20260101000000Z)>>");
}

// Refusals leave every byte of the saved document as it was.
TEST(AddComment, RefusalsLeaveTheDocumentUnchanged) {
  struct Case {
    CommentSpec spec;
    std::string message;
  };
  auto nan_colour = spec_of(kinds::Rectangle{{0, 0, 10, 10}});
  nan_colour.colour[1] = std::nan("");
  kinds::Redaction arrow;
  arrow.quads = {{0, 10, 50, 10, 0, 0, 50, 0}};
  arrow.overlay_text = "a \u2192 b";
  auto far = spec_of(kinds::Rectangle{{0, 0, 1e7, 10}});
  std::vector<Case> cases = {
      {spec_of(kinds::Line{{0, 0}, {0.999, 0}}), "invalid line (too short)"},
      {spec_of(kinds::Polygon{{{0, 0}, {10, 10}}, false}), "invalid polygon (it needs three points)"},
      {far, "invalid rectangle (too small)"},
      {nan_colour, "invalid style"},
      {spec_of(kinds::FileAttachment{{10, 10}, AttachmentIcon::PushPin, "   ", "x"}), "the attached file needs a name"},
      {spec_of(arrow),
       "the standard fonts can't draw \"\u2192\" (U+2192) in the redaction's overlay text; only Western European "
       "characters can be written there for now"},
  };
  auto doc = two_pages();
  ASSERT_TRUE(add_comment(doc, spec_of(kinds::Caret{{0, 0, 20, 10}}), meta));
  const auto before = doc.save(cos::SaveOptions{});
  ASSERT_TRUE(before);
  for (const Case& c : cases) {
    auto result = add_comment(doc, c.spec, meta);
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().message(), c.message);
    const auto after = doc.save(cos::SaveOptions{});
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, *before) << c.message;
  }
  auto out_of_range = spec_of(kinds::Caret{{0, 0, 20, 10}});
  out_of_range.page = 2;
  EXPECT_EQ(add_comment(doc, out_of_range, meta).error().message(), "page 3 does not exist");
}

TEST(CreationRect, KindsAndPadding) {
  EXPECT_TRUE(creation_rect(kinds::Line{{0, 0}, {1, 0}}, 1));
  EXPECT_EQ(*creation_rect(kinds::Line{{0, 0}, {100, 0}, LineEnding::OpenArrow}, 2), (Box{-14, -14, 114, 14}));
  EXPECT_EQ(*creation_rect(kinds::Polygon{{{0, 0}, {10, 0}, {10, 10}}, true}, 0), (Box{-10, -10, 20, 20}));
  EXPECT_EQ(*creation_rect(kinds::Rectangle{{1, 1, 0, 0}}, -5), (Box{0, 0, 1, 1}));
  EXPECT_TRUE(creation_rect(kinds::Picture{{0, 0, 0.5, 0.5}}, 1));
  EXPECT_EQ(creation_rect(kinds::Picture{{0, 0, 0, 10}}, 1).error().message(), "invalid rectangle (empty)");
  EXPECT_EQ(creation_rect(kinds::Polygon{{{0, 0}, {5, 0.5}, {10, 0}}, false}, 1).error().message(),
            "invalid polygon (it needs three points)");
  EXPECT_TRUE(creation_rect(kinds::PolyLine{{{0, 0}, {1, 0}}}, 1));
  EXPECT_EQ(creation_rect(kinds::Pencil{{{}, {}}}, 1).error().message(), "invalid drawing (no points)");
  EXPECT_EQ(creation_rect(kinds::Pencil{{{{0, INFINITY}}}}, 1).error().message(), "invalid drawing (no points)");
  EXPECT_EQ(*creation_rect(kinds::Pencil{{{{5, 5}}}}, 0), (Box{4, 4, 6, 6}));
  EXPECT_EQ(creation_rect(kinds::Caret{{0, 0, 0.5, 10}}, 1).error().message(), "invalid caret");
  EXPECT_EQ(creation_rect(kinds::Note{{1e7, 0}}, 1).error().message(), "invalid position");
}

TEST(RichText, ParagraphsStyleAndEscaping) {
  auto d = *parse("<< /Contents (Hello\\r\\nWorld) >>").as_dictionary();
  rich_text_for_text_box(d);
  const auto rc = cos::decode_text_string(d.get("RC")->as_string()->bytes);
  EXPECT_NE(rc.find("<p dir=\"ltr\">Hello</p><p dir=\"ltr\">World</p></body>"), std::string::npos) << rc;
  EXPECT_EQ(rc.substr(0, 21), "<?xml version=\"1.0\"?>");
  EXPECT_EQ(cos::decode_text_string(d.get("DS")->as_string()->bytes),
            "font: Helvetica 12pt; text-align:left; color:#000000");
  EXPECT_EQ(keys(d), (std::vector<std::string>{"Contents", "DS", "RC"}));
  rich_text_for_text_box(d);
  EXPECT_EQ(keys(d), (std::vector<std::string>{"Contents", "DS", "RC"}));

  EXPECT_EQ(rich_text_paragraph("a < b & c \"q\" 'x'\r\r"), "<p dir=\"ltr\">a &lt; b &amp; c &quot;q&quot; 'x'</p>");
  EXPECT_EQ(rich_text_paragraph("a\x01\x1f\tb"), "<p dir=\"ltr\">a\tb</p>");

  auto styled = *parse("<< /DA (1 0 0 rg /Helv 9.5 Tf) /Q 2 /Contents (x\\n) >>").as_dictionary();
  rich_text_for_text_box(styled);
  EXPECT_EQ(cos::decode_text_string(styled.get("DS")->as_string()->bytes),
            "font: Helvetica 9.5pt; text-align:right; color:#FF0000");
  EXPECT_NE(cos::decode_text_string(styled.get("RC")->as_string()->bytes).find("<p dir=\"ltr\"></p></body>"),
            std::string::npos);
  auto half = *parse("<< /DA (0.5 g) /Q 1.0 >>").as_dictionary();
  rich_text_for_text_box(half);
  EXPECT_EQ(cos::decode_text_string(half.get("DS")->as_string()->bytes),
            "font: Helvetica 12pt; text-align:center; color:#808080");
  auto surrogate = *parse("<< /Contents <FEFF0061D8000062> >>").as_dictionary();
  rich_text_for_text_box(surrogate);
  EXPECT_NE(cos::decode_text_string(surrogate.get("RC")->as_string()->bytes).find(">ab</p>"), std::string::npos);
}

TEST(Stamps, NamesAndCodes) {
  for (StandardStamp c = 0; c < standard_stamp_count; ++c) EXPECT_EQ(stamp_code(stamp_name(c)), c);
  EXPECT_EQ(stamp_code("Approved"), 0);
  EXPECT_EQ(stamp_code("BFDynApproved"), 17);
  EXPECT_FALSE(stamp_code("approved"));
  EXPECT_FALSE(stamp_code("BFDraft"));
  EXPECT_FALSE(stamp_code(""));
}

TEST(Stamps, PictureQueries) {
  auto doc = two_pages();
  doc.set_object(4, 0, parse("<< /Type /Page /Annots [10 0 R 11 0 R 12 0 R] >>"));
  doc.set_object(10, 0, parse("<< /Subtype /Stamp /Name /BFCustomSignature /BFPictureImage true /BFPicture 9 0 R /BFPictureRotate 450 >>"));
  doc.set_object(11, 0, parse("<< /Subtype /Stamp /Name /BFCustomSignature /BFPictureImage false /BFPicture 9 0 R /BFPictureRotate -30 >>"));
  doc.set_object(12, 0, parse("<< /Subtype /Stamp /Name /BFCustomInitials /BFPictureImage true /BFPicture << >> /BFPictureRotate 89.5 >>"));
  EXPECT_EQ(*fill_sign_picture(doc, 1, 0), (std::optional<cos::ObjectId>{{9, 0}}));
  EXPECT_EQ(*fill_sign_picture(doc, 1, 1), std::nullopt);
  EXPECT_EQ(*fill_sign_picture(doc, 1, 2), std::nullopt);
  EXPECT_EQ(*comment_picture_rotation(doc, 1, 0), 90);
  EXPECT_EQ(*comment_picture_rotation(doc, 1, 1), 270);
  EXPECT_EQ(*comment_picture_rotation(doc, 1, 2), 0);
  EXPECT_EQ(fill_sign_picture(doc, 3, 0).error().message(), "page 4 does not exist");
  EXPECT_EQ(comment_picture_rotation(doc, 1, 3).error().message(), "there is no comment 3 on page 1");
}

TEST(EditFrame, LockingAndReaders) {
  auto doc = two_pages();
  doc.set_object(4, 0, parse("<< /Type /Page /Annots [10 0 R 11 0 R << /Subtype /Square /F 4 >>] >>"));
  doc.set_object(10, 0, parse("<< /Subtype /Square /F 4 /M (old) >>"));
  doc.set_object(11, 0, parse("<< /Subtype /Square >>"));
  ASSERT_TRUE(set_locked(doc, 1, 0, true));
  EXPECT_EQ(text(*annotation_dict(doc, 10).get("F")), "132");
  EXPECT_EQ(text(*annotation_dict(doc, 10).get("M")), "(old)");
  EXPECT_EQ(refuse_locked(doc, {10, 0}).error().message(), "the comment is locked");
  ASSERT_TRUE(set_locked(doc, 1, 0, false));
  EXPECT_EQ(text(*annotation_dict(doc, 10).get("F")), "4");
  ASSERT_TRUE(set_locked(doc, 1, 1, true));
  EXPECT_EQ(text(*annotation_dict(doc, 11).get("F")), "128");
  ASSERT_TRUE(set_locked(doc, 1, 2, true));
  EXPECT_TRUE(page_annotations(doc, 4)[2].is_reference());

  auto d = *parse("<< /A <0000002000> /B /Comment /P [0 0 10] /Q [0 0 10 10 /x] /R 5 0 R /W1 << /W -3 >> /W2 << /S /D >> >>").as_dictionary();
  EXPECT_FALSE(dict_text(doc, d, "A"));
  EXPECT_EQ(dict_text(doc, d, "B"), std::optional<std::string>("Comment"));
  EXPECT_FALSE(dict_points(d, "P"));
  EXPECT_EQ(dict_points(d, "Q")->size(), 2u);
  EXPECT_FALSE(dict_points(d, "R"));
  EXPECT_EQ(border_width(*parse("<< /BS << /W -3 >> >>").as_dictionary()), 0);
  EXPECT_EQ(border_width(*parse("<< /BS << /S /D >> >>").as_dictionary()), 1);
  EXPECT_EQ(border_width(*parse("<< >>").as_dictionary()), 1);
}

TEST(Redraw, RefusesTextTheFontsCannotDrawAndRestores) {
  auto doc = two_pages();
  doc.set_object(10, 0, parse("<< /Subtype /FreeText /Rect [0 0 100 50] /Contents <FEFF2192> /AP << /N 20 0 R >> /M (old) >>"));
  auto refused = refresh_appearance(doc, {10, 0});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "PDF Quillora can't redraw this comment: the standard fonts can't draw \"\u2192\" (U+2192) in the "
            "comment's text, which would then show as ? (the comment was left as it is)");
  auto bell = *parse("<< /Subtype /FreeText /Contents <FEFF0007> /AP << /N 20 0 R >> >>").as_dictionary();
  EXPECT_NE(check_redraw(doc, bell).error().message().find("\"\\u{7}\" (U+0007)"), std::string::npos);
  EXPECT_TRUE(check_redraw(doc, *parse("<< /Subtype /FreeText /Contents <FEFF2192> /AP << /D 1 0 R >> >>").as_dictionary()));
  EXPECT_TRUE(check_redraw(doc, *parse("<< /Subtype /FreeText /Contents <FEFF2192> >>").as_dictionary()));
  EXPECT_TRUE(check_redraw(doc, *parse("<< /Subtype /FreeText /Contents <FEFF2192> /AP << /N 1 0 R >> /BFUndrawn (?) >>").as_dictionary()));

  const auto saved = annotation_dict(doc, 10);
  doc.set_object(10, 0, parse("<< /Subtype /Movie /Rect [1 1 2 2] /M (new) >>"));
  auto failed = refresh_appearance_or_restore(doc, {10, 0}, saved);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(annotation_dict(doc, 10).eq(saved));
}

}  // namespace
}  // namespace quill::annot
