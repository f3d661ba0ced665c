#include <cstring>
#include <regex>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <ocr/recognize.hpp>
#include <render/pdf_handle.hpp>

#include "engine/text_recognition.hpp"
#include "engine_fixture.hpp"

namespace quill::engine {
namespace {

// A band of a letter page, so that recognition stays quick.
std::string text_page_pdf() {
  const char* lines[] = {"The quick brown fox jumps over the lazy dog", "Pack my box with five dozen liquor jugs",
                         "Sphinx of black quartz judge my vow", "How vexingly quick daft zebras jump"};
  std::string content = "BT /F1 16 Tf 72 700 Td 22 TL";
  for (const char* line : lines) content += fmt::format(" ({}) Tj T*", line);
  content += " ET";
  return test::assemble_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 600 612 792] /Contents 5 0 R /Resources << /Font << /F1 4 0 R >> >> >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  });
}

struct Box {
  double x0, y0, x1, y1;
};

double iou(const Box& a, const Box& b) {
  const double w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
  const double h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
  if (w <= 0 || h <= 0) return 0;
  const double inter = w * h;
  return inter / ((a.x1 - a.x0) * (a.y1 - a.y0) + (b.x1 - b.x0) * (b.y1 - b.y0) - inter);
}

// Recognised at 300 dpi, the words land where pdftotext places the text.
TEST(RecognisedWords, OverlapTheTextOfThePage) {
  if (!test::have_tool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  // An engine of its own: the shared one is left to the loading test.
  const std::filesystem::path tessdata = "/usr/share/tesseract-ocr/5/tessdata";
  if (!std::filesystem::exists(tessdata / "eng.traineddata") || !std::filesystem::exists(tessdata / "osd.traineddata"))
    GTEST_SKIP() << "the Tesseract models eng and osd are not installed";
  auto engine = ocr::build_engine({tessdata / "osd.traineddata", tessdata / "eng.traineddata"});
  ASSERT_TRUE(engine) << engine.error().message();
  test::TempDir dir;
  const std::string pdf = text_page_pdf();
  test::write_file(dir / "page.pdf", pdf);

  render::PdfHandle handle(cos::SharedBytes(test::buffer_of(pdf)), render::HandleOptions{});
  render::RenderRequest request;
  request.scale = 300.0f / 72.0f;
  const render::RenderResult raster = handle.render_page(request);
  ASSERT_FALSE(raster.error);
  std::vector<std::uint8_t> rgba(raster.pixels.size() * 4);
  std::memcpy(rgba.data(), raster.pixels.data(), rgba.size());
  auto recognised = ocr::recognize(*engine, rgba, raster.width, raster.height, 300);
  ASSERT_TRUE(recognised) << recognised.error().message();

  RecognizedLines lines;
  for (std::size_t l = 0; l < recognised->size(); ++l) {
    for (const ocr::Word& word : (*recognised)[l]) {
      lines.fragments.push_back({word.text, word.left / request.scale, word.top / request.scale,
                                 word.right / request.scale, word.bottom / request.scale});
      lines.line_numbers.push_back(static_cast<std::uint32_t>(l));
      lines.word_breaks.push_back(1);
    }
  }
  render::PageGeometry page;
  page.box = {0, 600, 612, 792};
  page.view_width = 612;
  page.view_height = 192;
  const std::vector<PageWord> words = words_on_page(lines, page);
  ASSERT_GE(words.size(), 20u);

  // pdftotext boxes: from the top of the page (y = 792), y down.
  const test::RunResult listed = test::run(fmt::format("pdftotext -bbox {} -", (dir / "page.pdf").string()));
  ASSERT_EQ(listed.status, 0);
  const std::string& html = listed.out;
  std::vector<Box> expected;
  const std::regex word_box(R"re(xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)")re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word_box); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    if (std::stod(m[1]) == 0 && std::stod(m[2]) == 0) continue;  // the page entry
    expected.push_back({std::stod(m[1]), 792 - std::stod(m[4]), std::stod(m[3]), 792 - std::stod(m[2])});
  }
  ASSERT_GE(expected.size(), 30u) << html;
  std::size_t matched = 0;
  for (const PageWord& word : words) {
    const Box box{word.x0, word.y0, word.x1, word.y1};
    for (const Box& other : expected) {
      if (iou(box, other) > 0.5) {
        ++matched;
        break;
      }
    }
  }
  EXPECT_GE(matched * 10, words.size() * 9) << matched << " of " << words.size();
}

}  // namespace
}  // namespace quill::engine
