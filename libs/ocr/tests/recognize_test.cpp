// Recognition on rendered pages, and the round trip of a scanned page: the
// text layer built from the recognised words makes the page's text readable
// by other PDF tools while the page looks exactly as before.
#include "ocr/recognize.hpp"
#include "ocr/limits.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cos/document.hpp>
#include <cos/writer.hpp>
#include <map>
#include <render/pdf_handle.hpp>
#include <sstream>
#include <thread>

#include "ocr/alphabet.hpp"
#include "ocr/text_layer.hpp"
#include "ocr_fixture.hpp"

namespace {

using namespace quill;
using namespace ocr_fixture;
using cos::Object;

constexpr double page_width = 420;
constexpr double page_height = 200;
constexpr float scan_scale = 300.0f / 72.0f;  // 300 dpi

const std::vector<std::string> page_lines = {
    "Quick brown foxes jump over lazy dogs.",
    "Invoice 2024: total $1,234.56 due (now)",
    "Hello World, and a few more words here",
};

cos::BufferPtr buffer_of(cos::Buffer bytes) { return std::make_shared<const cos::Buffer>(std::move(bytes)); }
std::string text_of(const cos::Buffer& b) { return std::string(b.begin(), b.end()); }

Object name(std::string_view n) { return Object::new_name(n); }

Object rect(double w, double h) { return Object(cos::Array{Object(0), Object(0), Object(w), Object(h)}); }

// A one-page document with the page's content and the resources that
// make_resources builds (adding the objects they refer to).
template <class F>
cos::Buffer one_page_pdf(F make_resources, std::string_view content) {
  auto doc = cos::Document::new_empty();
  cos::Dictionary resources = make_resources(doc);
  const auto pages = *doc.trailer.get_reference("Root");
  const auto pages_ref = doc.get_object(pages.number)->as_dictionary()->get_reference("Pages");
  const std::uint32_t contents = doc.add_object(Object(cos::Stream::new_flate(cos::Dictionary(), content)));
  cos::Dictionary page;
  page.set("Type", name("Page"));
  page.set("Parent", Object(*pages_ref));
  page.set("MediaBox", rect(page_width, page_height));
  page.set("Resources", Object(std::move(resources)));
  page.set("Contents", Object::reference(contents));
  const std::uint32_t page_number = doc.add_dictionary(std::move(page));
  cos::Dictionary tree;
  tree.set("Type", name("Pages"));
  tree.set("Kids", Object(cos::Array{Object::reference(page_number)}));
  tree.set("Count", Object(1));
  doc.set_object(pages_ref->number, 0, Object(std::move(tree)));
  auto bytes = doc.write_full(cos::SaveOptions{});
  EXPECT_TRUE(bytes) << bytes.error().message();
  return bytes ? std::move(*bytes) : cos::Buffer{};
}

cos::Dictionary helvetica() {
  cos::Dictionary font;
  font.set("Type", name("Font"));
  font.set("Subtype", name("Type1"));
  font.set("BaseFont", name("Helvetica"));
  font.set("Encoding", name("WinAnsiEncoding"));
  return font;
}

cos::Buffer text_pdf() {
  std::string content = "BT /F1 18 Tf\n";
  for (std::size_t i = 0; i < page_lines.size(); ++i) {
    content += fmt::format("1 0 0 1 24 {} Tm ({}) Tj\n", 150 - 50 * i, page_lines[i]);
  }
  content += "ET\n";
  const auto resources = [](cos::Document&) {
    cos::Dictionary fonts;
    fonts.set("F1", Object(helvetica()));
    cos::Dictionary r;
    r.set("Font", Object(std::move(fonts)));
    return r;
  };
  return one_page_pdf(resources, content);
}

struct Raster {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

Raster render(const cos::Buffer& pdf, float scale) {
  render::PdfHandle handle(cos::SharedBytes(buffer_of(pdf)), render::HandleOptions{});
  render::RenderRequest request;
  request.scale = scale;
  const render::RenderResult result = handle.render_page(request);
  EXPECT_FALSE(result.error) << *result.error;
  Raster r{std::vector<std::uint8_t>(result.pixels.size() * 4), result.width, result.height};
  std::memcpy(r.rgba.data(), result.pixels.data(), r.rgba.size());
  return r;
}

// The page as a scanner gives it: the raster as an RGB image filling the
// page, no text.
cos::Buffer image_only_pdf(const Raster& raster) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(raster.rgba.size() / 4 * 3);
  for (std::size_t i = 0; i < raster.rgba.size(); i += 4) rgb.insert(rgb.end(), &raster.rgba[i], &raster.rgba[i + 3]);
  cos::Dictionary image;
  image.set("Type", name("XObject"));
  image.set("Subtype", name("Image"));
  image.set("Width", Object(static_cast<std::int64_t>(raster.width)));
  image.set("Height", Object(static_cast<std::int64_t>(raster.height)));
  image.set("ColorSpace", name("DeviceRGB"));
  image.set("BitsPerComponent", Object(8));
  const auto resources = [&](cos::Document& doc) {
    cos::Dictionary xobjects;
    xobjects.set("Scan", Object::reference(doc.add_object(Object(cos::Stream::new_flate(std::move(image), rgb)))));
    cos::Dictionary r;
    r.set("XObject", Object(std::move(xobjects)));
    return r;
  };
  return one_page_pdf(resources, fmt::format("q {} 0 0 {} 0 0 cm /Scan Do Q\n", page_width, page_height));
}

// The recognised words placed in page space: the image fills the page, y up.
std::vector<ocr::PlacedWord> place(const std::vector<ocr::RecognizedLine>& lines, const Raster& raster) {
  const double sx = page_width / raster.width, sy = page_height / raster.height;
  std::vector<ocr::PlacedWord> placed;
  for (const auto& line : lines) {
    for (const ocr::Word& w : line) {
      placed.push_back({w.text,
                        {w.left * sx, page_height - w.bottom * sy},
                        {(w.right - w.left) * sx, 0},
                        {0, (w.bottom - w.top) * sy}});
    }
  }
  return placed;
}

// What the page-additions writer does: the layer appended to the page's
// content, BFHelv registered in its resources, saved as an update.
cos::Buffer add_text_layer(const cos::Buffer& pdf, const std::string& layer) {
  auto doc = cos::Document::load(buffer_of(pdf), cos::SecuritySource::none());
  EXPECT_TRUE(doc) << doc.error().message();
  const auto catalog = doc->get_dictionary(Object(*doc->root_reference()));
  const auto tree = doc->get_dictionary(*catalog->get("Pages"));
  const Object page_ref = tree->get("Kids")->as_array()->at(0);
  cos::Dictionary page = *doc->get_dictionary(page_ref);

  const std::uint32_t layer_number = doc->add_object(Object(cos::Stream::new_flate(cos::Dictionary(), layer)));
  page.set("Contents", Object(cos::Array{page.get("Contents")->clone(), Object::reference(layer_number)}));
  cos::Dictionary resources = *doc->get_dictionary(*page.get("Resources"));
  cos::Dictionary fonts;
  fonts.set("BFHelv", Object(helvetica()));
  resources.set("Font", Object(std::move(fonts)));
  page.set("Resources", Object(std::move(resources)));
  doc->set_object(page_ref.as_reference()->number, page_ref.as_reference()->generation, Object(std::move(page)));
  auto saved = doc->save(cos::SaveOptions{});
  EXPECT_TRUE(saved) << saved.error().message();
  return saved ? std::move(*saved) : cos::Buffer{};
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::optional<std::string> pdftotext(const TempDir& dir, std::string_view name, const cos::Buffer& pdf) {
  const fs::path path = dir.file(name);
  write_file(path, text_of(pdf));
  const auto r = run(fmt::format("pdftotext -enc UTF-8 '{}' -", path.string()));
  if (r.exit_code != 0) return std::nullopt;
  return r.output;
}

class Recognition : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto models = installed_models();
    if (!models) GTEST_SKIP() << "the Tesseract models eng and osd are not installed";
    EnvGuard env("BRIGHTFOLIO_MODELS", models->string());
    auto loaded = ocr::load_engine();
    ASSERT_TRUE(loaded) << loaded.error().message();
    engine_ = std::make_shared<const ocr::Engine>(std::move(*loaded));
  }
  std::shared_ptr<const ocr::Engine> engine_;
};

TEST_F(Recognition, ScannedPageGetsATextLayerThatOtherToolsRead) {
  if (!have_tool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  TempDir dir;
  const cos::Buffer original = text_pdf();
  const Raster raster = render(original, scan_scale);
  ASSERT_GT(raster.width, 1000u);

  const cos::Buffer scan = image_only_pdf(raster);
  const auto scan_text = pdftotext(dir, "scan.pdf", scan);
  ASSERT_TRUE(scan_text);
  EXPECT_TRUE(words_of(*scan_text).empty()) << *scan_text;

  const auto lines = ocr::recognize(*engine_, raster.rgba, raster.width, raster.height, 300);
  ASSERT_TRUE(lines) << lines.error().message();
  EXPECT_EQ(lines->size(), page_lines.size());

  const cos::Buffer layered = add_text_layer(scan, ocr::text_layer(place(*lines, raster)));
  const auto layered_text = pdftotext(dir, "layered.pdf", layered);
  ASSERT_TRUE(layered_text);
  const auto original_text = pdftotext(dir, "original.pdf", original);
  ASSERT_TRUE(original_text);

  // At least 90 % of the original words come back, counted as multisets.
  std::map<std::string, int> found;
  for (const auto& w : words_of(*layered_text)) ++found[w];
  const auto expected = words_of(*original_text);
  std::size_t matched = 0;
  for (const auto& w : expected) {
    if (found[w] > 0) --found[w], ++matched;
  }
  EXPECT_GE(matched * 10, expected.size() * 9) << *layered_text;

  // Each line reads back as a line, in order.
  const auto first_line = layered_text->substr(0, layered_text->find('\n'));
  EXPECT_EQ(words_of(first_line).size(), words_of(page_lines[0]).size()) << *layered_text;

  if (have_tool("qpdf")) {
    write_file(dir.file("check.pdf"), text_of(layered));
    const auto check = run(fmt::format("qpdf --check '{}'", dir.file("check.pdf").string()));
    EXPECT_EQ(check.exit_code, 0) << check.output;
  }

  // Render mode 3 draws nothing: the page looks exactly as before.
  const Raster before = render(scan, 1.5f);
  const Raster after = render(layered, 1.5f);
  EXPECT_EQ(before.width, after.width);
  EXPECT_TRUE(before.rgba == after.rgba);
}

TEST_F(Recognition, WordsComeInReadingOrderInsideTheImage) {
  const Raster raster = render(text_pdf(), scan_scale);
  // Given the raster's resolution, Tesseract has nothing to guess (it would
  // say so on standard error).
  testing::internal::CaptureStderr();
  const auto lines = ocr::recognize(*engine_, raster.rgba, raster.width, raster.height, 300);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("resolution"), std::string::npos);
  ASSERT_TRUE(lines) << lines.error().message();
  ASSERT_FALSE(lines->empty());
  const std::u32string_view alphabet = ocr::recognition_alphabet;
  float previous_top = -1;
  for (const auto& line : *lines) {
    ASSERT_FALSE(line.empty());
    EXPECT_GT(line.front().top, previous_top);
    previous_top = line.front().top;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const ocr::Word& w = line[i];
      EXPECT_LT(w.left, w.right);
      EXPECT_LT(w.top, w.bottom);
      EXPECT_GE(w.left, 0);
      EXPECT_LE(w.right, raster.width);
      EXPECT_LE(w.bottom, raster.height);
      if (i > 0) {
        EXPECT_GT(w.left, line[i - 1].right) << w.text;
      }
      // Only characters of the recognition alphabet, no spaces.
      for (unsigned char c : w.text) {
        if (c < 0x80) {
          EXPECT_NE(alphabet.find(c), std::u32string_view::npos) << w.text;
        }
        EXPECT_NE(c, ' ');
      }
    }
  }
  // "(now)" keeps its parentheses.
  EXPECT_EQ(lines->at(1).back().text, "(now)");
}

TEST_F(Recognition, BlankPageGivesNoLines) {
  const std::vector<std::uint8_t> white(600 * 400, 255);
  const auto lines = ocr::recognize(*engine_, white, 600, 400);
  ASSERT_TRUE(lines) << lines.error().message();
  EXPECT_TRUE(lines->empty());
}

TEST(RecognitionResolution, TheRasterResolutionWithinTesseractsRange) {
  EXPECT_EQ(ocr::recognition_ppi(0), ocr::assumed_ppi);
  EXPECT_EQ(ocr::recognition_ppi(150), 150u);
  EXPECT_EQ(ocr::recognition_ppi(36), ocr::min_recognition_ppi);
  EXPECT_EQ(ocr::recognition_ppi(10000), ocr::max_recognition_ppi);
}

TEST_F(Recognition, BadImagesFailBeforeRecognition) {
  const std::vector<std::uint8_t> bytes(10, 255);
  EXPECT_EQ(ocr::recognize(*engine_, {}, 10, 10).error().message(), "the image is empty");
  EXPECT_EQ(ocr::recognize(*engine_, bytes, 0, 10).error().message(), "the image is empty");
  EXPECT_TRUE(ocr::recognize(*engine_, bytes, 3, 3).error().is<ocr::OcrError::Recognition>());
}

TEST_F(Recognition, ThreadsShareOneEngine) {
  // Grey, RGB and RGBA of the same page, recognised at the same time, give
  // the same words.
  const Raster raster = render(text_pdf(), scan_scale);
  std::vector<std::uint8_t> grey, rgb;
  for (std::size_t i = 0; i < raster.rgba.size(); i += 4) {
    grey.push_back(raster.rgba[i + 1]);  // black text on white: every channel alike
    rgb.insert(rgb.end(), &raster.rgba[i], &raster.rgba[i + 3]);
  }
  const std::vector<std::uint8_t>* inputs[] = {&raster.rgba, &rgb, &grey, &raster.rgba};
  std::vector<std::expected<std::vector<ocr::RecognizedLine>, ocr::OcrError>> results(std::size(inputs));
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < std::size(inputs); ++i) {
      threads.emplace_back([&, i] { results[i] = ocr::recognize(*engine_, *inputs[i], raster.width, raster.height); });
    }
  }
  ASSERT_TRUE(results[0]) << results[0].error().message();
  for (std::size_t i = 1; i < results.size(); ++i) {
    ASSERT_TRUE(results[i]) << results[i].error().message();
    EXPECT_EQ(*results[i], *results[0]) << "input " << i;
  }
}

}  // namespace
