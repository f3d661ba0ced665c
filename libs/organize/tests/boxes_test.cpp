#include <cmath>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "organize/boxes.hpp"
#include "organize/page_tree.hpp"

using namespace quill;
using organize::BoxChange;
using organize::PageBox;
using organize::Rect;

namespace {

std::string text_of(const cos::Document& doc, std::uint32_t number, std::string_view key) {
  const cos::Dictionary* d = doc.get_object(number)->dictionary_or_stream_dict();
  const cos::Object* o = d ? d->get(key) : nullptr;
  if (!o) return "<none>";
  cos::Bytes out;
  o->write(out);
  return out;
}

cos::Document one_page(std::string page_entries, std::string root_entries = "") {
  return fixture::document_of({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, fmt::format("<< /Type /Pages /Kids [3 0 R] /Count 1 {} >>", root_entries)},
      {3, fmt::format("<< /Type /Page /Parent 2 0 R {} >>", page_entries)},
      {9, "100"},
  });
}

organize::PageBoxes boxes_of(const cos::Document& doc) {
  auto boxes = organize::page_boxes(doc);
  EXPECT_TRUE(boxes);
  return boxes && !boxes->empty() ? boxes->front() : organize::PageBoxes{};
}

}  // namespace

TEST(PageBoxes, ReadAsAViewerApplies) {
  struct Case {
    const char* page;
    const char* root;
    Rect media, crop, bleed;
  } cases[] = {
      {"/MediaBox [0 0 595 842] /CropBox [-10 -10 700 900]", "", {0, 0, 595, 842}, {0, 0, 595, 842}, {0, 0, 595, 842}},
      {"/MediaBox [0 0 1000 1000] /CropBox [500 800 100 100]", "", {0, 0, 1000, 1000}, {100, 100, 500, 800}, {100, 100, 500, 800}},
      {"/MediaBox [0 0 1 2 3]", "", organize::default_media_box, organize::default_media_box, organize::default_media_box},
      {"/MediaBox [0 0 -1 (x) 2]", "", {-1, 0, 0, 2}, {-1, 0, 0, 2}, {-1, 0, 0, 2}},
      {"/MediaBox [0 9 0 R 50 60]", "", {0, 60, 50, 100}, {0, 60, 50, 100}, {0, 60, 50, 100}},
      {"", "/MediaBox [0 0 200 300] /BleedBox [0 0 10 10]", {0, 0, 200, 300}, {0, 0, 200, 300}, {0, 0, 200, 300}},
      {"/BleedBox [5 5 50 50] /CropBox [1 1 100 100]", "/MediaBox [0 0 200 300]", {0, 0, 200, 300}, {1, 1, 100, 100}, {5, 5, 50, 50}},
      {"/MediaBox [0 0 100 100] /CropBox [200 200 300 300]", "", {0, 0, 100, 100}, {200, 200, 100, 100}, {200, 200, 100, 100}},
  };
  for (const auto& c : cases) {
    auto b = boxes_of(one_page(c.page, c.root));
    EXPECT_EQ(b.media, c.media) << c.page;
    EXPECT_EQ(b.crop, c.crop) << c.page;
    EXPECT_EQ(b.bleed, c.bleed) << c.page;
    EXPECT_EQ(b.trim, c.crop) << c.page;
  }
  auto nan_box = one_page("");
  cos::Dictionary page = nan_box.get_object(3)->as_dictionary()->clone();
  page.set("MediaBox", cos::Object(cos::Array{cos::Object(0), cos::Object(std::nan("")), cos::Object(5), cos::Object(5)}));
  nan_box.set_object(3, 0, cos::Object(page));
  EXPECT_EQ(boxes_of(nan_box).media, organize::default_media_box);
}

TEST(SetPageBoxes, ChangesAsAsked) {
  struct Case {
    PageBox box;
    BoxChange change;
    const char* page;
    const char* root;
    std::string_view key;
    const char* written;
  } cases[] = {
      {PageBox::CropBox, BoxChange::margins(36, 36, 36, 36), "", "/MediaBox [0 0 612 792]", "CropBox", "[36.0 36.0 576.0 756.0]"},
      {PageBox::CropBox, BoxChange::set_rect(700, 800, -50, -50), "", "/MediaBox [0 0 612 792]", "CropBox", "[0.0 0.0 612.0 792.0]"},
      {PageBox::MediaBox, BoxChange::set_rect(700, 800, -50, -50), "", "/MediaBox [0 0 612 792]", "MediaBox", "[-50.0 -50.0 700.0 800.0]"},
      {PageBox::MediaBox, BoxChange::margins(10, 0, -0.0, 0), "/MediaBox [0 0 100 100]", "", "MediaBox", "[10.0 0.0 100.0 100.0]"},
      {PageBox::TrimBox, BoxChange::remove(), "/MediaBox [0 0 100 100] /TrimBox [1 1 5 5]", "", "TrimBox", "<none>"},
      {PageBox::CropBox, BoxChange::remove(), "/MediaBox [0 0 100 100]", "/CropBox [1 1 50 50]", "CropBox", "[0.0 0.0 100.0 100.0]"},
      {PageBox::ArtBox, BoxChange::remove(), "/MediaBox [0 0 100 100]", "", "ArtBox", "<none>"},
  };
  for (const auto& c : cases) {
    auto doc = one_page(c.page, c.root);
    std::vector<std::uint64_t> first = {0};
    auto r = organize::set_page_boxes(doc, first, c.box, c.change);
    ASSERT_TRUE(r) << r.error().message();
    auto written = text_of(doc, 3, c.key);
    // Reals are written compactly; compare the numbers.
    if (std::string_view(c.written) != "<none>") {
      const cos::Array* a = doc.get_object(3)->as_dictionary()->get(c.key)->as_array();
      ASSERT_EQ(a->size(), 4u);
      std::istringstream expected(std::string(c.written).substr(1));
      for (const auto& e : *a) {
        double v = 0;
        expected >> v;
        EXPECT_TRUE(e.is_real()) << c.written;
        EXPECT_EQ(e.as_number(), v) << c.written;
      }
    } else {
      EXPECT_EQ(written, "<none>");
    }
  }
}

TEST(SetPageBoxes, RefusalsChangeNoPage) {
  auto doc = fixture::document_of({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
      {3, "<< /Type /Page /MediaBox [0 0 612 792] >>"},
      {4, "<< /Type /Page /MediaBox [0 0 300 792] >>"},
  });
  auto before = doc.checkpoint();
  const double nan = std::nan("");
  struct Case {
    std::vector<std::uint64_t> pages;
    PageBox box;
    BoxChange change;
    const char* text;
  } cases[] = {
      {{}, PageBox::MediaBox, BoxChange::remove(), "the media box can't be removed"},
      {{0, 1}, PageBox::CropBox, BoxChange::set_rect(0, 0, nan, 5), "the rectangle is not a number"},
      {{0}, PageBox::CropBox, BoxChange::margins(-1, 0, 0, 0), "margins must be zero or more"},
      {{0}, PageBox::CropBox, BoxChange::margins(0, std::numeric_limits<double>::infinity(), 0, 0), "margins must be zero or more"},
      {{0}, PageBox::CropBox, BoxChange::margins(306, 0, 306, 0), "page 1 would be smaller than a point"},
      {{0, 1}, PageBox::CropBox, BoxChange::margins(150, 0, 150, 0), "page 2 would be smaller than a point"},
      {{0, 1}, PageBox::CropBox, BoxChange::set_rect(0, 0, 400, 0.5), "page 1 would be smaller than a point"},
      {{0, 2}, PageBox::CropBox, BoxChange::margins(1, 1, 1, 1), "page 3 does not exist"},
  };
  for (const auto& c : cases) {
    auto r = organize::set_page_boxes(doc, c.pages, c.box, c.change);
    ASSERT_FALSE(r) << c.text;
    EXPECT_TRUE(r.error().is<organize::Error::InvalidInput>() || r.error().is<organize::Error::PageOutOfRange>());
    EXPECT_EQ(r.error().message(), c.text);
  }
  EXPECT_TRUE(before.matches(doc));
  // No page, no number test.
  EXPECT_TRUE(organize::set_page_boxes(doc, {}, PageBox::CropBox, BoxChange::set_rect(0, 0, nan, 5)));
}

// ---- Against pdfinfo ----

namespace {

// pdfinfo -box: per page, the five boxes in its order.
std::vector<std::array<Rect, 5>> pdfinfo_boxes(const fixture::fs::path& file, std::uint64_t pages) {
  std::vector<std::array<Rect, 5>> out(pages);
  auto text = fixture::run(fmt::format("pdfinfo -box -f 1 -l {} {}", pages, fixture::quoted(file)));
  if (!text) return {};
  std::istringstream in(*text);
  const char* names[] = {"MediaBox:", "CropBox:", "BleedBox:", "TrimBox:", "ArtBox:"};
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string word, name;
    std::uint64_t page = 0;
    fields >> word >> page >> name;
    if (word != "Page" || page == 0 || page > pages) continue;
    for (int k = 0; k < 5; ++k)
      if (name == names[k]) {
        Rect& r = out[page - 1][static_cast<std::size_t>(k)];
        fields >> r.left >> r.bottom >> r.right >> r.top;
      }
  }
  return out;
}

::testing::AssertionResult near(const Rect& a, const Rect& b) {
  auto close = [](double x, double y) { return std::fabs(x - y) <= 0.005 + 1e-9; };
  if (close(a.left, b.left) && close(a.bottom, b.bottom) && close(a.right, b.right) && close(a.top, b.top))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << fmt::format("[{} {} {} {}] vs [{} {} {} {}]", a.left, a.bottom, a.right, a.top,
                                                      b.left, b.bottom, b.right, b.top);
}

void expect_pdfinfo_agrees(const cos::Document& doc, const fixture::fs::path& file) {
  auto ours = organize::page_boxes(doc);
  ASSERT_TRUE(ours) << file;
  auto theirs = pdfinfo_boxes(file, ours->size());
  ASSERT_EQ(theirs.size(), ours->size()) << file;
  for (std::size_t p = 0; p < ours->size(); ++p) {
    const auto& o = (*ours)[p];
    const Rect mine[] = {o.media, o.crop, o.bleed, o.trim, o.art};
    for (std::size_t k = 0; k < 5; ++k) EXPECT_TRUE(near(mine[k], theirs[p][k])) << file << " page " << p + 1 << " box " << k;
  }
}

}  // namespace

TEST(PageBoxesAgainstPdfinfo, CorpusFiles) {
  if (!fixture::have_tool("pdfinfo") || !fixture::have_tool("qpdf") || !fixture::fs::exists(fixture::corpus))
    GTEST_SKIP() << "no pdfinfo, qpdf or corpus";
  int compared = 0;
  for (const auto& path : fixture::clean_corpus_files()) {
    if (fixture::run_status(fmt::format("pdfinfo {}", fixture::quoted(path))).status != 0) continue;
    auto doc = fixture::load_path(path);
    ASSERT_TRUE(doc) << path;
    expect_pdfinfo_agrees(*doc, path);
    ++compared;
  }
  EXPECT_GT(compared, 100);
}

TEST(PageBoxesAgainstPdfinfo, OddBoxesWrittenByQpdf) {
  auto source = fixture::corpus / "sample-files/004-pdflatex-4-pages/pdflatex-4-pages.pdf";
  if (!fixture::fs::exists(source) || !fixture::have_tool("pdfinfo") || !fixture::have_tool("qpdf"))
    GTEST_SKIP() << "no sample file, pdfinfo or qpdf";
  fixture::TempDir dir;
  auto json = fixture::run(fmt::format("qpdf --json=2 --json-key=qpdf --json-object=2 {}", fixture::quoted(source)));
  ASSERT_TRUE(json);
  std::size_t at = json->find("\"value\": {");
  ASSERT_NE(at, std::string::npos);
  json->insert(at + 10, R"("/CropBox": [-10, -10, 700, 900], "/TrimBox": [500, 800, 100, 100], "/BleedBox": [1, 2, 3],)");
  fixture::write_file(dir / "update.json", *json);
  ASSERT_TRUE(fixture::run(fmt::format("qpdf {} --update-from-json={} {}", fixture::quoted(source),
                                       fixture::quoted(dir / "update.json"), fixture::quoted(dir / "odd.pdf"))));
  auto doc = fixture::load_path(dir / "odd.pdf");
  ASSERT_TRUE(doc);
  auto boxes = organize::page_boxes(*doc);
  ASSERT_TRUE(boxes);
  EXPECT_TRUE(near((*boxes)[0].crop, {0, 0, 595.276, 841.89}));
  EXPECT_TRUE(near((*boxes)[0].trim, {100, 100, 500, 800}));
  EXPECT_EQ((*boxes)[0].bleed, (*boxes)[0].crop);
  expect_pdfinfo_agrees(*doc, dir / "odd.pdf");
}

TEST(PageBoxesAgainstPdfinfo, CropMarginsOnLibtasn1) {
  auto doc = fixture::load_path(fixture::libtasn1);
  if (!doc || !fixture::have_tool("pdfinfo")) GTEST_SKIP() << "no libtasn1.pdf or pdfinfo";
  std::vector<std::uint64_t> pages = {0, 1, 2};
  ASSERT_TRUE(organize::set_page_boxes(*doc, pages, PageBox::CropBox, BoxChange::margins(36, 36, 36, 36)));
  fixture::TempDir dir;
  ASSERT_TRUE(fixture::save_incremental(*doc, dir / "out.pdf"));
  auto theirs = pdfinfo_boxes(dir / "out.pdf", 4);
  ASSERT_EQ(theirs.size(), 4u);
  for (int p = 0; p < 3; ++p) EXPECT_TRUE(near(theirs[p][1], {36, 36, 576, 756})) << p;
  EXPECT_TRUE(near(theirs[3][1], {0, 0, 612, 792}));
  expect_pdfinfo_agrees(*doc, dir / "out.pdf");
}
