#include <gtest/gtest.h>

#include "fixture.hpp"
#include "organize/import_pages.hpp"
#include "organize/insert_from_file.hpp"
#include "organize/outline_import.hpp"
#include "organize/page_copies.hpp"
#include "organize/page_form.hpp"
#include "outline_fixture.hpp"

using namespace quill;

namespace {

std::string text(const cos::Object& object) {
  std::string out;
  object.write(out);
  return out;
}

std::string object_text(const cos::Document& doc, cos::ObjectId id) { return text(*doc.get_object(id.number)); }

cos::Dictionary dict_of(const cos::Document& doc, cos::ObjectId id) { return *doc.get_object(id.number)->as_dictionary(); }

// The page list's /Contents values, as text.
std::vector<std::string> contents(const cos::Document& doc) {
  std::vector<std::string> out;
  auto pages = organize::page_tree_walk(doc).value();
  for (const auto& page : pages) {
    cos::ObjectPtr object = doc.get_object(page.id.number);
    const cos::Object* c = object->as_dictionary()->get("Contents");
    out.push_back(c ? text(*doc.resolve(*c)) : "-");
  }
  return out;
}

// Source: pages 10 (/Contents (p0)), 11 (p1), 12 (p2) under 3, which sits
// under 2 with Resources; links and a field.
cos::Document source_document() {
  return fixture::document_of({
      {1, "<< /Type /Catalog /Pages 2 0 R /Dests << /back [10 0 R /Fit] >> >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 3 /Resources << /Font << /F1 20 0 R /F2 21 0 R >> >> "
          "/MediaBox [0 0 300 400] /Rotate 90 >>"},
      {3, "<< /Type /Pages /Parent 2 0 R /Kids [10 0 R 11 0 R 12 0 R] /Count 3 >>"},
      {10, "<< /Type /Page /Parent 3 0 R /Contents (p0) /Thumb 5 0 R /StructParents 3 "
           "/Resources << /Font << /F1 22 0 R >> >> /Annots [30 0 R 31 0 R << /Subtype /Text /Rect [0 0 1 1] >> null] >>"},
      {11, "<< /Type /Page /Parent 3 0 R /Contents (p1) /Annots [32 0 R 40 0 R] >>"},
      {12, "<< /Type /Page /Parent 3 0 R /Contents (p2) /Annots [33 0 R] >>"},
      {20, "<< /Type /Font /Name /parent1 >>"},
      {21, "<< /Type /Font /Name /parent2 >>"},
      {22, "<< /Type /Font /Name /own >>"},
      {30, "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /Dest [12 0 R /XYZ 1 2 3] /P 10 0 R >>"},
      {31, "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A << /S /GoTo /D (back) >> >>"},
      {32, "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /A << /S /URI /URI (http://x) >> >>"},
      {33, "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] /Dest [11 0 R /Fit] >>"},
      {40, "<< /Type /Annot /Subtype /Widget /Rect [0 0 1 1] /FT /Tx /T (Field) >>"},
  });
}

}  // namespace

TEST(ImportPages, PagesAnnotationsAndInheritance) {
  auto source = source_document();
  auto target = fixture::flat_pages(2);
  std::vector<std::uint64_t> request = {2, 0};
  auto imported = organize::import_pages(target, source, request, 1, false);
  ASSERT_TRUE(imported) << imported.error().message();
  ASSERT_EQ(imported->new_pages.size(), 2u);
  EXPECT_EQ(contents(target), (std::vector<std::string>{"-", "(p2)", "(p0)", "-"}));
  auto p2 = imported->new_pages[0], p0 = imported->new_pages[1];

  const cos::Dictionary page0 = dict_of(target, p0);
  EXPECT_FALSE(page0.contains_key("Thumb"));
  EXPECT_FALSE(page0.contains_key("StructParents"));
  EXPECT_EQ(text(*page0.get("MediaBox")), "[0 0 300 400]");
  EXPECT_EQ(text(*page0.get("Rotate")), "90");
  // The page's own font wins, the parent's other font is added.
  auto fonts = *page0.get("Resources")->as_dictionary()->get("Font")->as_dictionary();
  EXPECT_EQ(object_text(target, *fonts.get_reference("F1")), "<</Type /Font/Name /own>>");
  EXPECT_EQ(object_text(target, *fonts.get_reference("F2")), "<</Type /Font/Name /parent2>>");

  // Annotations: references to new indirect objects, the direct one stored
  // as an object, the null dropped; each bound to its page.
  const cos::Array& annots = *page0.get("Annots")->as_array();
  ASSERT_EQ(annots.size(), 3u);
  for (const auto& a : annots) EXPECT_EQ(*dict_of(target, *a.as_reference()).get_reference("P"), p0);
  EXPECT_EQ(text(*dict_of(target, *annots[0].as_reference()).get("Dest")), fmt::format("[{} /XYZ 1 2 3]", p2.text()));
  // The named destination leads to page 10, which was imported: an explicit array.
  EXPECT_EQ(text(*dict_of(target, *annots[1].as_reference()).get("A")), fmt::format("<</S /GoTo/D [{} /Fit]>>", p0.text()));
  // Page 12's link led to page 11, which stayed behind.
  const cos::Array annots2 = *dict_of(target, p2).get("Annots")->as_array();
  EXPECT_FALSE(dict_of(target, *annots2[0].as_reference()).contains_key("Dest"));
  EXPECT_TRUE(imported->field_renames.empty());
}

TEST(ImportPages, RepeatsPositionsFieldsAndEmptyRequests) {
  auto source = source_document();
  auto target = fixture::flat_pages(1);
  std::vector<std::uint64_t> request = {1, 1};
  auto imported = organize::import_pages(target, source, request, 0, false);
  ASSERT_TRUE(imported) << imported.error().message();
  EXPECT_EQ(contents(target), (std::vector<std::string>{"(p1)", "(p1)", "-"}));
  auto a = imported->new_pages[0], b = imported->new_pages[1];
  EXPECT_NE(a, b);
  const cos::Array first = *dict_of(target, a).get("Annots")->as_array();
  const cos::Array second = *dict_of(target, b).get("Annots")->as_array();
  // The link is copied anew; the widget without a parent field is shared.
  EXPECT_NE(first[0].as_reference()->number, second[0].as_reference()->number);
  EXPECT_EQ(first[1].as_reference()->number, second[1].as_reference()->number);
  // The field joins the form once.
  auto root = target.root_reference().value();
  auto form = target.get_dictionary(*target.get_object(root.number)->as_dictionary()->get("AcroForm")).value();
  EXPECT_EQ(text(*form.get("Fields")), fmt::format("[{}]", first[1].as_reference()->text()));

  // A second import of the same field: renamed.
  auto again = organize::import_pages(target, source, std::vector<std::uint64_t>{1}, 99, false);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->field_renames, (std::vector<organize::FieldNamePair>{{"Field", "Field-1"}}));
  EXPECT_EQ(contents(target).back(), "(p1)");

  auto out_of_range = organize::import_pages(target, source, std::vector<std::uint64_t>{0, 3}, 0, false);
  ASSERT_FALSE(out_of_range);
  EXPECT_EQ(out_of_range.error().message(), "page 4 does not exist");

  auto none = organize::import_pages(target, source, {}, 0, false);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->new_pages.empty());
}

TEST(DuplicatePages, OrderPositionAndLinks) {
  auto doc = source_document();
  ASSERT_TRUE(organize::duplicate_pages(doc, std::vector<std::uint64_t>{2, 0, 2}));
  EXPECT_EQ(contents(doc), (std::vector<std::string>{"(p0)", "(p1)", "(p2)", "(p0)", "(p2)"}));
  // The copy of page 12 keeps its link to page 11, which is valid here.
  auto pages = organize::page_tree_walk(doc).value();
  const cos::Array annots = *dict_of(doc, pages[4].id).get("Annots")->as_array();
  EXPECT_EQ(text(*dict_of(doc, *annots[0].as_reference()).get("Dest")), "[11 0 R /Fit]");
  // The named destination stays a name.
  const cos::Array annots0 = *dict_of(doc, pages[3].id).get("Annots")->as_array();
  EXPECT_EQ(text(*dict_of(doc, *annots0[1].as_reference()).get("A")), "<</S /GoTo/D (back)>>");

  ASSERT_TRUE(organize::duplicate_pages(doc, std::vector<std::uint64_t>{1}, 0));
  EXPECT_EQ(contents(doc).front(), "(p1)");
  ASSERT_TRUE(organize::duplicate_pages(doc, std::vector<std::uint64_t>{0}, 1000));
  EXPECT_EQ(contents(doc).back(), "(p1)");
  auto before = doc.checkpoint();
  ASSERT_TRUE(organize::duplicate_pages(doc, {}, 1000));
  EXPECT_TRUE(before.matches(doc));
  auto bad = organize::duplicate_pages(doc, std::vector<std::uint64_t>{0, 70});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "page 71 does not exist");
}

TEST(ReplacePages, EntriesCarriedAndRefusals) {
  auto source = source_document();
  auto doc = fixture::document_of({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /CropBox [1 1 9 9] /Rotate 180 /Annots [] "
          "/Contents (old) >>"},
      {4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"},
  });
  auto before = doc.checkpoint();
  auto empty = organize::replace_pages(doc, {}, source, {});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message(), "0 pages can't replace 0");
  EXPECT_TRUE(before.matches(doc));

  ASSERT_TRUE(organize::replace_pages(doc, std::vector<std::uint64_t>{0, 0}, source, std::vector<std::uint64_t>{0, 1}));
  EXPECT_EQ(organize::page_count(doc).value(), 2u);
  const cos::Dictionary page = dict_of(doc, {3, 0});
  EXPECT_EQ(text(*page.get("Contents")), "(p1)");  // the later pair wins
  EXPECT_EQ(text(*page.get("MediaBox")), "[0 0 300 400]");
  EXPECT_EQ(text(*page.get("Rotate")), "90");
  EXPECT_FALSE(page.contains_key("CropBox"));
  EXPECT_TRUE(page.contains_key("Annots"));
  EXPECT_EQ(text(*page.get("Annots")), "[]");
  EXPECT_TRUE(page.get("Resources")->is_dictionary() || page.get("Resources")->is_reference());
}

TEST(PageForm, BoxesRotationAndContent) {
  auto source = fixture::document_of({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Count 5 /MediaBox [0 0 612 792] >>"},
      {3, "<< /Type /Page /Parent 2 0 R /Rotate 90 >>"},
      {4, "<< /Type /Page /Parent 2 0 R /CropBox [300 400 100 100] /Contents [10 0 R null 11 0 R] "
          "/Resources << /Font << /F 12 0 R >> >> >>"},
      {5, "<< /Type /Page /Parent 2 0 R /Rotate -90 /Contents 13 0 R >>"},
      {6, "<< /Type /Page /Parent 2 0 R /CropBox [0 0 0.5 100] >>"},
      {7, "<< /Type /Page /Parent 2 0 R /Rotate 90.5 /MediaBox [0 0 1e999 5] >>"},
      {10, "<< /Length 1 >>\nstream\nq\nendstream"},
      {11, "<< /Length 1 >>\nstream\nQ\nendstream"},
      {12, "<< /Type /Font >>"},
      {13, "<< /Length 4 /Filter /NoSuchFilter >>\nstream\nxxxx\nendstream"},
  });
  cos::Document target = cos::Document::new_empty();
  auto form = organize::page_as_form_xobject(target, source, 0);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->width, 792);
  EXPECT_EQ(form->height, 612);
  const cos::Stream* stream = target.get_object(form->id.number)->as_stream();
  ASSERT_TRUE(stream);
  EXPECT_EQ(text(*stream->dict.get("Matrix")), "[0 -1 1 0 0 612]");
  EXPECT_EQ(text(*stream->dict.get("Resources")), "<<>>");
  EXPECT_TRUE(stream->decode_lenient(1000).value().empty());

  form = organize::page_as_form_xobject(target, source, 1);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->width, 200);
  EXPECT_EQ(form->height, 300);
  stream = target.get_object(form->id.number)->as_stream();
  EXPECT_EQ(text(*stream->dict.get("BBox")), "[100 100 300 400]");
  EXPECT_EQ(text(*stream->dict.get("Matrix")), "[1 0 0 1 -100 -100]");
  auto data = stream->decode_lenient(1000).value();
  EXPECT_EQ(std::string(data.begin(), data.end()), "q\nQ\n");
  auto font = *stream->dict.get("Resources")->as_dictionary()->get("Font")->as_dictionary()->get_reference("F");
  EXPECT_EQ(object_text(target, font), "<</Type /Font>>");

  auto broken = organize::page_as_form_xobject(target, source, 2);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message().rfind("page 3 content: ", 0), 0u) << broken.error().message();
  auto flat = organize::page_as_form_xobject(target, source, 3);
  ASSERT_FALSE(flat);
  EXPECT_EQ(flat.error().message(), "page 4 has no visible area");
  // An infinite media box is no box: the default one is used, and 90.5 counts as 0.
  form = organize::page_as_form_xobject(target, source, 4);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->width, 612);
  EXPECT_EQ(form->height, 792);
  auto missing = organize::page_as_form_xobject(target, source, 5);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "page 6 does not exist");
}

TEST(OutlineImport, ReadAndWrite) {
  // Items: A (open, 2 kids: A1 -> page 10, A2 -> page 11 not imported),
  // B (Count -3, one kid), a Next cycle back to A.
  auto source = fixture::document_of({
      {1, "<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R /Dests << /n [10 0 R /Fit] >> >>"},
      {2, "<< /Type /Pages /Kids [10 0 R 11 0 R] /Count 2 >>"},
      {10, "<< /Type /Page /Parent 2 0 R >>"},
      {11, "<< /Type /Page /Parent 2 0 R >>"},
      {5, "<< /Type /Outlines /First 6 0 R /Last 7 0 R /Count 2 >>"},
      {6, "<< /Title (A) /Parent 5 0 R /Next 7 0 R /First 8 0 R /Last 9 0 R /Count 2 /Dest /n >>"},
      {7, "<< /Title (B) /Parent 5 0 R /Prev 6 0 R /Next 6 0 R /First 12 0 R /Last 12 0 R /Count -3 /C [1 0 0] /F 2 "
          "/A << /S /GoTo /D [11 0 R /Fit] >> >>"},
      {8, "<< /Title (A1) /Parent 6 0 R /Next 9 0 R /Dest [10 0 R /XYZ 0 0 0] >>"},
      {9, "<< /Title (A2) /Parent 6 0 R /Prev 8 0 R /Dest [11 0 R /Fit] >>"},
      {12, "<< /Title (B1) /Parent 7 0 R >>"},
  });
  organize::IdMap pages{{cos::ObjectId{10, 0}, cos::ObjectId{70, 0}}};
  auto items = organize::read_outline_for_import(source, pages);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0].open);
  EXPECT_EQ(text(*items[0].destination), "[70 0 R /Fit]");
  ASSERT_EQ(items[0].children.size(), 2u);
  EXPECT_FALSE(items[0].children[1].destination);
  EXPECT_FALSE(items[1].open);
  EXPECT_FALSE(items[1].destination);
  EXPECT_EQ(text(*items[1].color), "[1 0 0]");

  auto target = fixture::flat_pages(1);
  cos::ObjectId parent{target.add_object(cos::Object(cos::Dictionary())), 0};
  auto written = organize::write_outline_items(target, parent, items);
  ASSERT_TRUE(written);
  EXPECT_EQ(written->count, 2u);
  const cos::Dictionary a = dict_of(target, written->first);
  EXPECT_EQ(text(*a.get("Count")), "2");
  EXPECT_EQ(*a.get_reference("Next"), written->last);
  const cos::Dictionary b = dict_of(target, written->last);
  EXPECT_EQ(text(*b.get("Count")), "-1");
  EXPECT_EQ(*b.get_reference("Prev"), written->first);
  EXPECT_EQ(text(*b.get("F")), "2");

  // The budget cuts depth first.
  organize::ImportContext context = organize::ImportContext::create(source, pages);
  std::uint64_t budget = 2;
  auto cut = organize::read_outline_items(context, cos::ObjectId{6, 0}, 0, budget);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].children.size(), 1u);
}

TEST(InsertPagesFromFile, BookmarkPlacement) {
  auto source = fixture::document_of({
      {1, "<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R >>"},
      {2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>"},
      {10, "<< /Type /Page /Parent 2 0 R >>"},
      {5, "<< /Type /Outlines /First 6 0 R /Last 6 0 R /Count 1 >>"},
      {6, "<< /Title (S) /Parent 5 0 R /Dest [10 0 R /Fit] >>"},
  });
  // A target without outline gets one with the new bookmark alone.
  auto plain = fixture::flat_pages(2);
  ASSERT_TRUE(organize::insert_pages_from_file(plain, source, "s.pdf", std::vector<std::uint64_t>{0}, 0, false));
  EXPECT_EQ(outline_fixture::tree_text(plain), "{1}s.pdf{-1}(S)");

  // In front of a bookmark to the target's first page.
  auto doc = outline_fixture::abc(3);
  auto before = outline_fixture::tree_text(doc);
  ASSERT_TRUE(organize::insert_pages_from_file(doc, source, "s.pdf", std::vector<std::uint64_t>{0}, 0, false));
  EXPECT_EQ(outline_fixture::tree_text(doc), "{4}s.pdf{-1}(S),A,B{-2}(B1,B2),C");
  // At the end: last.
  auto end = outline_fixture::abc(3);
  ASSERT_TRUE(organize::insert_pages_from_file(end, source, "s.pdf", std::vector<std::uint64_t>{0}, 99, false));
  EXPECT_EQ(outline_fixture::tree_text(end), "{4}A,B{-2}(B1,B2),C,s.pdf{-1}(S)");
  // No pages: no bookmark.
  auto none = outline_fixture::abc(3);
  ASSERT_TRUE(organize::insert_pages_from_file(none, source, "s.pdf", {}, 0, false));
  EXPECT_EQ(outline_fixture::tree_text(none), before);
}

TEST(OutlineImport, CombinedOutline) {
  auto doc = outline_fixture::abc(3);
  std::vector<organize::OutlineItem> items(2);
  items[0].title = cos::Object::new_string("x");
  items[1].title = cos::Object::new_string("y");
  items[1].open = true;
  items[1].children.resize(1);
  items[1].children[0].title = cos::Object::new_string("z");
  std::vector<organize::CombinedOutlineEntry> entries = {{"One", items, {3, 0}}, {"Two", {}, {4, 0}}};
  ASSERT_TRUE(organize::write_combined_outline(doc, entries));
  EXPECT_EQ(outline_fixture::tree_text(doc), "{2}One{-2}(x,y{1}(z)),Two");
  auto root = doc.root_reference().value();
  auto catalog = doc.get_object(root.number);
  EXPECT_TRUE(catalog->as_dictionary()->get("PageMode")->is_name("UseOutlines"));
  auto first = organize::outline_children_of(doc, organize::outline_root(doc).value()).front();
  EXPECT_EQ(text(*doc.get_object(first.number)->as_dictionary()->get("Dest")), "[3 0 R /Fit]");
  auto before = doc.checkpoint();
  ASSERT_TRUE(organize::write_combined_outline(doc, {}));
  EXPECT_TRUE(before.matches(doc));
}
