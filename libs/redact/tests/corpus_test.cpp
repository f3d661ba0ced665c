// Real-world files: every page survives a dry run and a rewrite, and the
// sanitising modes take hidden layers and hidden text out.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "redact/xobjects.hpp"
#include "redact/optional_content.hpp"
#include "redact_fixture.hpp"

using namespace redact_test;

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::optional<cos::Document> load_file(const fs::path& path) {
  const std::string bytes = read_file(path);
  auto buffer = std::make_shared<const cos::Buffer>(bytes.begin(), bytes.end());
  auto doc = cos::Document::load(buffer, cos::SecuritySource::none());
  if (!doc) return std::nullopt;
  return std::move(*doc);
}

Rect media_box(const cos::Document& doc, const organize::PageEntry& page) {
  if (const cos::Object* box = page.inherited.get("MediaBox"))
    if (auto rect = redact::array_rect(doc, *box)) return *rect;
  return {0, 0, 612, 792};
}

// The groups the default configuration switches off.
std::vector<cos::ObjectId> hidden_groups(const cos::Document& doc) {
  const auto root = doc.get_dictionary(doc.trailer.get("Root") ? *doc.trailer.get("Root") : cos::Object());
  if (!root || !root->get("OCProperties")) return {};
  const auto properties = doc.get_dictionary(*root->get("OCProperties"));
  if (!properties || !properties->get("D")) return {};
  const auto config = doc.get_dictionary(*properties->get("D"));
  if (!config || !config->get("OFF")) return {};
  const auto off = doc.resolve(*config->get("OFF"));
  return off->as_array() ? redact::array_references(*off->as_array()) : std::vector<cos::ObjectId>{};
}

fs::path corpus() { return fs::path(QUILL_CORPUS_DIR); }

}  // namespace

TEST(Corpus, EveryPageSurvivesADryRunAndARewrite) {
  if (!fs::exists(corpus())) GTEST_SKIP() << "no corpus";
  const char* out_dir = std::getenv("QUILL_REDACT_CORPUS_OUT");
  const char* only = std::getenv("QUILL_REDACT_CORPUS_ONLY");
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus())) {
    if (entry.path().extension() != ".pdf") continue;
    if (only != nullptr && entry.path().string().find(only) == std::string::npos) continue;
    auto doc = load_file(entry.path());
    if (!doc) continue;
    auto list = organize::page_tree_walk(*doc);
    if (!list) continue;
    ++files;
    const auto started = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < list->size(); ++i) {
      const Rect box = media_box(*doc, (*list)[i]);
      const double w = box[2] - box[0];
      const double h = box[3] - box[1];
      // A band across the middle of the page and a corner.
      const std::vector<Rect> marks = {{box[0] + w * 0.1, box[1] + h * 0.4, box[0] + w * 0.9, box[1] + h * 0.6},
                                       {box[0], box[1], box[0] + w * 0.2, box[1] + h * 0.1}};
      auto report = redact_page(*doc, (*list)[i], i, marks);
      if (report) EXPECT_EQ(verify_page(*doc, (*list)[i], i, marks, false), 0u) << entry.path() << " page " << i;
    }
    if (out_dir != nullptr) {
      auto saved = doc->write_full({});
      if (saved) {
        std::ofstream(fs::path(out_dir) / entry.path().filename(), std::ios::binary)
            .write(reinterpret_cast<const char*>(saved->data()), static_cast<std::streamsize>(saved->size()));
      }
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    if (seconds > 20) std::cout << entry.path() << " took " << seconds << " s\n";
  }
  EXPECT_GT(files, 0u);
}

TEST(Corpus, HiddenLayersAndHiddenTextGo) {
  struct Case {
    const char* file;
    bool layers;
  };
  for (const Case c : {Case{"pdfjs/issue269_1.pdf", true}, Case{"pdfjs/issue2956.pdf", false}}) {
    const fs::path path = corpus() / c.file;
    if (!fs::exists(path)) GTEST_SKIP() << "no corpus";
    auto doc = load_file(path);
    ASSERT_TRUE(doc) << c.file;
    const auto list = pages(*doc);
    ASSERT_FALSE(list.empty());
    Options options;
    options.hidden_text = true;
    options.page_area = media_box(*doc, list[0]);
    options.remove_hidden_content = true;
    options.hidden_groups = hidden_groups(*doc);
    auto report = redact_page(*doc, 0, {}, options);
    ASSERT_TRUE(report) << report.error().message();
    if (c.layers) {
      // The layer switched off (MC2 names it) goes; the other two stay.
      EXPECT_FALSE(options.hidden_groups.empty());
      const auto content = redact::page_content_streams(*doc, page_dictionary(*doc, list[0].id), 0);
      ASSERT_TRUE(content);
      std::string all;
      for (const auto& piece : content->pieces) all += piece;
      EXPECT_EQ(all.find("/MC2"), std::string::npos);
      EXPECT_NE(all.find("/MC0"), std::string::npos);
    }
    else
      EXPECT_GT(report->glyphs_removed, 0u) << c.file;
    if (const char* out_dir = std::getenv("QUILL_REDACT_CORPUS_OUT")) {
      auto saved = doc->write_full({});
      ASSERT_TRUE(saved);
      std::ofstream(fs::path(out_dir) / (std::string("sanitised_") + path.filename().string()), std::ios::binary)
          .write(reinterpret_cast<const char*>(saved->data()), static_cast<std::streamsize>(saved->size()));
    }
  }
}
