#include <gtest/gtest.h>

#include "fixture.hpp"
#include "organize/document_info.hpp"
#include "organize/extract_pages.hpp"
#include "organize/page_tree.hpp"
#include "organize/xobject_pruning.hpp"

namespace {

using namespace quill;
using fixture::TempDir;
using organize::PageRange;

TEST(SplitRanges, Plans) {
  using V = std::vector<PageRange>;
  EXPECT_EQ(organize::split_ranges(10, organize::SplitEveryN{3}), (V{{0, 3}, {3, 6}, {6, 9}, {9, 10}}));
  EXPECT_EQ(organize::split_ranges(3, organize::SplitEveryN{0}), (V{{0, 1}, {1, 2}, {2, 3}}));
  EXPECT_EQ(organize::split_ranges(10, organize::SplitEveryN{10}), (V{{0, 10}}));
  EXPECT_EQ(organize::split_ranges(36, organize::SplitEveryN{10}), (V{{0, 10}, {10, 20}, {20, 30}, {30, 36}}));
  EXPECT_EQ(organize::split_ranges(10, organize::SplitAtPages{{7, 3, 3, 0, 12}}), (V{{0, 3}, {3, 7}, {7, 10}}));
  EXPECT_EQ(organize::split_ranges(0, organize::SplitEveryN{2}), V{});
  EXPECT_EQ(organize::split_ranges(0, organize::SplitAtPages{{1}}), V{});
  EXPECT_EQ(organize::split_ranges(5, organize::SplitAtPages{{}}), (V{{0, 5}}));
  const std::uint64_t big = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(organize::split_ranges(big, organize::SplitEveryN{big - 1}), (V{{0, big - 1}, {big - 1, big}}));
}

TEST(ExtractPages, OrderRepeatsAndInfo) {
  std::map<std::uint32_t, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R /PageMode /UseOutlines >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 10 10] >>"},
      {3, "<< /Type /Page /Parent 2 0 R /Rotate 90 >>"},
      {4, "<< /Type /Page /Parent 2 0 R /Rotate 180 >>"},
      {5, "<< /Type /Page /Parent 2 0 R /Rotate 270 >>"},
      {6, "<< /Title (  Spaced  ) /Subject (   ) /Creator (c) /Custom (x) >>"},
  };
  auto source = fixture::load_bytes(fixture::pdf_of(objects, "/Info 6 0 R"));
  ASSERT_TRUE(source);
  auto checkpoint = source->checkpoint();
  auto out = organize::extract_pages(*source, {2, 0, 0});
  ASSERT_TRUE(out) << out.error().message();
  auto pages = organize::page_tree_walk(*out);
  ASSERT_TRUE(pages);
  ASSERT_EQ(pages->size(), 3u);
  auto rotation = [&](std::size_t i) { return out->get_object((*pages)[i].id.number)->as_dictionary()->get_integer("Rotate"); };
  EXPECT_EQ(rotation(0), 270);
  EXPECT_EQ(rotation(1), 90);
  EXPECT_NE((*pages)[1].id, (*pages)[2].id);
  EXPECT_EQ(organize::info_text(*out, "Title"), "Spaced");
  EXPECT_EQ(organize::info_text(*out, "Subject"), std::nullopt);
  EXPECT_EQ(organize::info_text(*out, "Creator"), std::nullopt);
  EXPECT_TRUE(organize::custom_properties(*out).empty());
  auto root = out->trailer.get_reference("Root");
  EXPECT_EQ(out->get_object(root->number)->as_dictionary()->get("PageMode"), nullptr);
  EXPECT_TRUE(checkpoint.matches(*source));

  auto bad = organize::extract_pages(*source, {1, 3, 9});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "page 4 does not exist");
  auto empty = organize::extract_pages(*source, {});
  ASSERT_TRUE(empty);
  EXPECT_EQ(organize::page_count(*empty).value_or(9), 0u);
}

// Four pages sharing one Resources object whose XObject dictionary lists
// four one-pixel images; page k draws image k. With `pattern`, page 2 also
// fills with a tiling pattern that draws Im1 out of the same resources.
std::string shared_images_pdf(bool pattern) {
  std::map<std::uint32_t, std::string> objects;
  objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  std::string kids;
  const char* colours[] = {"FF0000", "00FF00", "0000FF", "FFFF00"};
  for (int k = 0; k < 4; ++k) {
    std::string content = fmt::format("q 100 0 0 100 50 50 cm /Im{} Do Q", k);
    if (pattern && k == 1) content = "/Pattern cs /P1 scn 0 0 40 40 re f " + content;
    objects[3 + k] = fmt::format("<< /Type /Page /Parent 2 0 R /Resources 20 0 R /Contents {} 0 R >>", 10 + k);
    objects[10 + k] = fmt::format("<< /Length {} >>\nstream\n{}\nendstream", content.size(), content);
    objects[30 + k] = fmt::format(
        "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
        "/Filter /ASCIIHexDecode /Length 7 >>\nstream\n{}>\nendstream",
        colours[k]);
    kids += fmt::format("{} 0 R ", 3 + k);
  }
  objects[2] = fmt::format("<< /Type /Pages /Kids [{}] /Count 4 /MediaBox [0 0 200 200] >>", kids);
  objects[21] = "<< /Im0 30 0 R /Im1 31 0 R /Im2 32 0 R /Im3 33 0 R >>";
  if (pattern) {
    objects[20] = "<< /XObject 21 0 R /Pattern << /P1 22 0 R >> >>";
    const std::string cell = "q 20 0 0 20 0 0 cm /Im0 Do Q";
    objects[22] = fmt::format(
        "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 /Resources 20 0 R "
        "/Length {} >>\nstream\n{}\nendstream",
        cell.size(), cell);
  } else {
    objects[20] = "<< /XObject 21 0 R >>";
  }
  return fixture::pdf_of(objects);
}

std::size_t image_count(const cos::Document& doc) {
  std::size_t n = 0;
  for (std::uint32_t number : doc.object_numbers()) {
    cos::ObjectPtr object = doc.get_object(number);
    if (object && object->is_stream() && object->as_stream()->dict.get("Subtype") &&
        object->as_stream()->dict.get("Subtype")->is_name("Image"))
      ++n;
  }
  return n;
}

TEST(PruneXObjects, SharedDictionaryKeepsWhatThePageDraws) {
  auto source = fixture::load_bytes(shared_images_pdf(false));
  ASSERT_TRUE(source);
  auto out = organize::extract_pages(*source, {1});
  ASSERT_TRUE(out);
  auto pages = organize::page_tree_walk(*out);
  ASSERT_TRUE(pages && pages->size() == 1);
  cos::ObjectPtr resources = out->resolve(*(*pages)[0].inherited.get("Resources"));
  cos::ObjectPtr x = out->resolve(*resources->as_dictionary()->get("XObject"));
  ASSERT_EQ(x->as_dictionary()->size(), 1u);
  EXPECT_TRUE(x->as_dictionary()->contains_key("Im1"));

  auto both = organize::extract_pages(*source, {1, 3});
  ASSERT_TRUE(both);
  auto both_pages = organize::page_tree_walk(*both);
  cos::ObjectPtr r2 = both->resolve(*(*both_pages)[0].inherited.get("Resources"));
  EXPECT_EQ(both->resolve(*r2->as_dictionary()->get("XObject"))->as_dictionary()->size(), 2u);
}

TEST(PruneXObjects, PatternDrawnImagesStay) {
  auto source = fixture::load_bytes(shared_images_pdf(true));
  ASSERT_TRUE(source);
  auto out = organize::extract_pages(*source, {1});
  ASSERT_TRUE(out);
  auto pages = organize::page_tree_walk(*out);
  cos::ObjectPtr resources = out->resolve(*(*pages)[0].inherited.get("Resources"));
  cos::ObjectPtr x = out->resolve(*resources->as_dictionary()->get("XObject"));
  EXPECT_TRUE(x->as_dictionary()->contains_key("Im0"));
}

// Forms nested deeply, each drawing the next many times: each form is read
// once, so the run ends at once.
TEST(PruneXObjects, NestedFormsAreReadOnce) {
  std::map<std::uint32_t, std::string> objects;
  objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 10 10] >>";
  std::string draws;
  for (int i = 0; i < 1000; ++i) draws += "/F Do ";
  objects[3] = "<< /Type /Page /Parent 2 0 R /Resources << /XObject << /F 10 0 R /Unused 10 0 R >> >> /Contents 4 0 R >>";
  objects[4] = fmt::format("<< /Length {} >>\nstream\n{}\nendstream", draws.size(), draws);
  for (int level = 0; level < 7; ++level)
    objects[10 + level] = fmt::format(
        "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /F {} 0 R >> >> /Length {} >>\n"
        "stream\n{}\nendstream",
        level == 6 ? 10 : 11 + level, draws.size(), draws);
  auto doc = fixture::document_of(objects);
  ASSERT_TRUE(organize::prune_xobject_dictionaries(doc));
  auto page = doc.get_object(3)->as_dictionary();
  EXPECT_FALSE(page->get("Resources")->as_dictionary()->get("XObject")->as_dictionary()->contains_key("Unused"));
}

TEST(PruneXObjects, UndecodableAndType3KeepWhole) {
  std::map<std::uint32_t, std::string> objects;
  objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 10 10] >>";
  objects[3] =
      "<< /Type /Page /Parent 2 0 R /Resources << /XObject 5 0 R /Font << /T3 6 0 R >> >> /Contents 4 0 R >>";
  objects[4] = "<< /Length 6 >>\nstream\n/A Do \nendstream";
  objects[5] = "<< /A 7 0 R /B 7 0 R >>";
  objects[6] = "<< /Type /Font /Subtype /Type3 /CharProcs << >> >>";
  objects[7] = "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /Length 1 >>\nstream\nx\nendstream";
  auto doc = fixture::document_of(objects);
  ASSERT_TRUE(organize::prune_xobject_dictionaries(doc));
  EXPECT_EQ(doc.get_object(5)->as_dictionary()->size(), 2u);
}

std::string page_texts(const fixture::fs::path& file) {
  return fixture::run("pdftotext -layout " + fixture::quoted(file) + " -").value_or("<pdftotext failed>");
}

TEST(ExtractAgainstTools, LibtasnPagesAndSplit) {
  if (!fixture::have_tool("qpdf") || !fixture::have_tool("pdftotext") || !fixture::have_tool("mutool")) GTEST_SKIP();
  auto source = fixture::load_path(fixture::libtasn1);
  if (!source) GTEST_SKIP() << "libtasn1.pdf is not installed";
  TempDir dir;
  auto checkpoint = source->checkpoint();
  auto out = organize::extract_pages(*source, {2, 0});
  ASSERT_TRUE(out) << out.error().message();
  ASSERT_TRUE(fixture::save_full(*out, dir / "out.pdf"));
  ASSERT_TRUE(fixture::run(fmt::format("qpdf --empty --pages {} 3,1 -- {}", fixture::quoted(fixture::libtasn1),
                                       fixture::quoted(dir / "exp.pdf"))));
  EXPECT_EQ(page_texts(dir / "out.pdf"), page_texts(dir / "exp.pdf"));
  EXPECT_EQ(fixture::run_status("qpdf --check " + fixture::quoted(dir / "out.pdf")).status, 0);
  auto custom = fixture::run("pdfinfo -custom " + fixture::quoted(dir / "out.pdf"));
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->find("PTEX.Fullbanner"), std::string::npos);
  EXPECT_EQ(fixture::run("mutool show " + fixture::quoted(dir / "out.pdf") + " outline"), "");
  EXPECT_TRUE(checkpoint.matches(*source));

  std::string joined;
  std::vector<std::string> counts;
  for (auto [start, end] : organize::split_ranges(36, organize::SplitEveryN{10})) {
    std::vector<std::uint64_t> indices;
    for (auto i = start; i < end; ++i) indices.push_back(i);
    auto part = organize::extract_pages(*source, indices);
    ASSERT_TRUE(part);
    auto path = dir / fmt::format("part{}.pdf", start);
    ASSERT_TRUE(fixture::save_full(*part, path));
    EXPECT_EQ(fixture::run_status("qpdf --check " + fixture::quoted(path)).status, 0);
    counts.push_back(fixture::run("qpdf --show-npages " + fixture::quoted(path)).value_or(""));
    joined += page_texts(path);
  }
  EXPECT_EQ(counts, (std::vector<std::string>{"10\n", "10\n", "10\n", "6\n"}));
  EXPECT_EQ(joined, page_texts(fixture::libtasn1));
}

TEST(ExtractAgainstTools, PrunedImagesRenderAsBefore) {
  if (!fixture::have_tool("mutool")) GTEST_SKIP();
  for (bool pattern : {false, true}) {
    TempDir dir;
    fixture::write_file(dir / "in.pdf", shared_images_pdf(pattern));
    auto source = fixture::load_path(dir / "in.pdf");
    ASSERT_TRUE(source);
    auto out = organize::extract_pages(*source, {1});
    ASSERT_TRUE(out);
    ASSERT_TRUE(fixture::save_full(*out, dir / "out.pdf"));
    if (!pattern) EXPECT_EQ(image_count(*fixture::load_path(dir / "out.pdf")), 1u);
    auto info = fixture::run("mutool info -I " + fixture::quoted(dir / "out.pdf"));
    ASSERT_TRUE(info);
    ASSERT_TRUE(fixture::run(fmt::format("mutool draw -q -r 36 -o {} {} 2", fixture::quoted(dir / "a.pnm"),
                                         fixture::quoted(dir / "in.pdf"))));
    ASSERT_TRUE(fixture::run(fmt::format("mutool draw -q -r 36 -o {} {} 1", fixture::quoted(dir / "b.pnm"),
                                         fixture::quoted(dir / "out.pdf"))));
    EXPECT_EQ(fixture::read_file(dir / "a.pnm"), fixture::read_file(dir / "b.pnm")) << "pattern " << pattern;
    EXPECT_EQ(fixture::run_status("qpdf --check " + fixture::quoted(dir / "out.pdf")).status, 0);
  }
}

}  // namespace
