#include "engine/text_recognition.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "engine_fixture.hpp"

namespace quill::engine {
namespace {

render::PageGeometry letter(std::uint16_t rotation) {
  render::PageGeometry page;
  page.box = {0, 0, 612, 792};
  page.rotation = rotation;
  page.view_width = rotation % 180 ? 792 : 612;
  page.view_height = rotation % 180 ? 612 : 792;
  return page;
}

RecognizedLines lines_of(std::vector<std::string> texts, std::vector<std::uint32_t> lines,
                         std::vector<std::uint8_t> breaks) {
  RecognizedLines out;
  float x = 10;
  for (std::string& text : texts) {
    out.fragments.push_back({std::move(text), x, 10, x + 20, 30});
    x += 20;
  }
  out.line_numbers = std::move(lines);
  out.word_breaks = std::move(breaks);
  return out;
}

std::vector<std::string> texts_of(const std::vector<PageWord>& words) {
  std::vector<std::string> out;
  for (const PageWord& word : words) out.push_back(word.text);
  return out;
}

TEST(WordsOnPage, JoinRules) {
  struct Case {
    RecognizedLines lines;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {lines_of({"inter", "national"}, {3, 3}, {0, 0}), {"international"}},
      {lines_of({"inter", "national"}, {3, 3}, {0, 1}), {"inter", "national"}},
      {lines_of({"inter", "national"}, {3, 4}, {0, 0}), {"inter", "national"}},
      {lines_of({"Name", "_____"}, {1, 1}, {0, 0}), {"Name", "_____"}},
      {lines_of({"___", "__"}, {1, 1}, {0, 0}), {"_____"}},
      {lines_of({"ab", "  ", "cd"}, {0, 0, 0}, {0, 0, 0}), {"abcd"}},
      // Beyond the flag and line lists: flag zero, line 0.
      {lines_of({"ab", "cd"}, {0}, {}), {"abcd"}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts_of(words_on_page(c.lines, letter(0))), c.expected);

  auto joined = words_on_page(lines_of({"inter", "national"}, {3, 3}, {0, 0}), letter(0));
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_NEAR(joined[0].x0, 10, 1e-4);
  EXPECT_NEAR(joined[0].x1, 50, 1e-4);
}

TEST(WordsOnPage, BoxesFollowThePageRotation) {
  RecognizedLines lines;
  lines.fragments.push_back({"word", 100, 50, 200, 70});
  auto upright = words_on_page(lines, letter(0));
  ASSERT_EQ(upright.size(), 1u);
  EXPECT_EQ(upright[0], (PageWord{"word", 100, 722, 200, 742}));

  lines.fragments[0] = {"word", 50, 100, 70, 200};
  auto turned = words_on_page(lines, letter(90));
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_NEAR(turned[0].x0, 100, 1e-3);
  EXPECT_NEAR(turned[0].y0, 50, 1e-3);
  EXPECT_NEAR(turned[0].x1, 200, 1e-3);
  EXPECT_NEAR(turned[0].y1, 70, 1e-3);

  render::PageGeometry degenerate = letter(0);
  degenerate.view_width = 0;
  auto huge = words_on_page(lines, degenerate);
  ASSERT_EQ(huge.size(), 1u);
  EXPECT_TRUE(std::isfinite(huge[0].x1));
}

TEST(TextLayerOps, PagesWithoutWordsAreSkipped) {
  std::vector<PageRecognition> results{{0, {}}, {1, {{"a", {1, 2}, {3, 0}, {0, 4}}}}, {2, {}}};
  TextLayerOps ops(results);
  auto first = ops.next();
  ASSERT_TRUE(first);
  const auto& layer = std::get<op::AddTextLayer>(first->value);
  EXPECT_EQ(layer.page, 1u);
  ASSERT_EQ(layer.words.size(), 1u);
  EXPECT_EQ(layer.words[0].text, "a");
  EXPECT_FALSE(ops.next());
}

class EnvGuard {
 public:
  EnvGuard(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvGuard() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::optional<std::filesystem::path> tessdata() {
  for (const char* dir : {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata"}) {
    if (std::filesystem::exists(std::filesystem::path(dir) / "eng.traineddata") &&
        std::filesystem::exists(std::filesystem::path(dir) / "osd.traineddata"))
      return dir;
  }
  return std::nullopt;
}

// One test, because the engine once loaded stays for the process.
TEST(OcrEngine, MissingModelsAreRetriedThenOneEngineIsShared) {
  {
    test::TempDir empty;
    const auto folder = empty / "models";
    std::filesystem::create_directories(folder);
    EnvGuard env("BRIGHTFOLIO_MODELS", folder.string());
    if (!text_recognition_available()) {
      for (int attempt = 0; attempt < 2; ++attempt) {
        auto engine = load_ocr_engine();
        ASSERT_FALSE(engine);
        EXPECT_EQ(engine.error(),
                  "the text recognition models are not installed (reinstall PDF Quillora, or set BRIGHTFOLIO_MODELS "
                  "to the folder that holds them)");
      }
    }
  }
  const auto models = tessdata();
  if (!models) GTEST_SKIP() << "the Tesseract models eng and osd are not installed";
  EnvGuard env("BRIGHTFOLIO_MODELS", models->string());
  EXPECT_TRUE(text_recognition_available());
  std::shared_ptr<const ocr::Engine> a, b;
  std::thread first([&] { a = load_ocr_engine().value_or(nullptr); });
  std::thread second([&] { b = load_ocr_engine().value_or(nullptr); });
  first.join();
  second.join();
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(load_ocr_engine().value_or(nullptr), a);
}

}  // namespace
}  // namespace quill::engine
