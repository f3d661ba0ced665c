// Real-world files: every page survives a dry run and a rewrite, and the
// sanitising modes take hidden layers and hidden text out.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "redact/apply.hpp"
#include "redact/marks.hpp"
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

// Every file gets a mark across the top of its first page, applied on a
// copy: it succeeds, leaving nothing under the mark and a file that loads
// again, or it refuses and the original stays as it was.
TEST(Corpus, ApplyingAMarkOnTheFirstPage) {
  if (!fs::exists(corpus())) GTEST_SKIP() << "no corpus";
  const char* only = std::getenv("QUILL_REDACT_CORPUS_ONLY");
  std::size_t applied = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpus())) {
    if (entry.path().extension() != ".pdf") continue;
    if (only != nullptr && entry.path().string().find(only) == std::string::npos) continue;
    auto doc = load_file(entry.path());
    if (!doc) continue;
    auto list = organize::page_tree_walk(*doc);
    if (!list || list->empty()) continue;
    const Rect box = media_box(*doc, (*list)[0]);
    const double w = box[2] - box[0];
    const double h = box[3] - box[1];
    const Rect area{box[0] + w * 0.05, box[1] + h * 0.8, box[0] + w * 0.6, box[1] + h * 0.95};

    cos::Document copy = doc->clone();
    cos::Dictionary mark;
    mark.set("Type", cos::Object::new_name("Annot"));
    mark.set("Subtype", cos::Object::new_name("Redact"));
    mark.set("Rect", cos::Object(cos::Array{cos::Object(area[0]), cos::Object(area[1]), cos::Object(area[2]),
                                            cos::Object(area[3])}));
    mark.set("IC", cos::Object(cos::Array{cos::Object(0), cos::Object(0), cos::Object(0)}));
    mark.set("OverlayText", cos::Object::new_string("(b)(6)"));
    const std::uint32_t number = copy.add_object(cos::Object(std::move(mark)));
    const cos::ObjectId page_id = (*list)[0].id;
    cos::Object page = copy.get_object(page_id.number)->clone();
    cos::Dictionary* page_dict = page.as_dictionary_mut();
    if (page_dict == nullptr) continue;
    cos::Array annots;
    if (const cos::Object* existing = page_dict->get("Annots"))
      if (const cos::ObjectPtr items = copy.resolve(*existing); items->as_array() != nullptr) annots = *items->as_array();
    annots.push_back(cos::Object::reference(number));
    page_dict->set("Annots", cos::Object(std::move(annots)));
    copy.set_object(page_id.number, page_id.generation, std::move(page));
    const cos::DocumentCheckpoint before = copy.checkpoint();

    cos::Document attempt = copy.clone();
    auto report = redact::apply_redactions(attempt);
    if (!report) {
      EXPECT_TRUE(before.matches(copy)) << entry.path();
      continue;
    }
    ++applied;
    EXPECT_TRUE(redact::read_marks(attempt).marks.empty()) << entry.path();
    auto saved = attempt.write_full({});
    ASSERT_TRUE(saved) << entry.path();
    auto reloaded = cos::Document::load(std::make_shared<const cos::Buffer>(std::move(*saved)),
                                        cos::SecuritySource::none());
    ASSERT_TRUE(reloaded) << entry.path();
    auto pages_after = organize::page_tree_walk(*reloaded);
    ASSERT_TRUE(pages_after && !pages_after->empty()) << entry.path();
    // The dry run over the page without its overlay, whose text lies inside the mark.
    const cos::Dictionary first = page_dictionary(*reloaded, (*pages_after)[0].id);
    auto content = redact::page_content_streams(*reloaded, first, 0);
    ASSERT_TRUE(content) << entry.path();
    std::vector<cos::Bytes> pieces;
    for (std::size_t i = 0; i < content->streams.size(); ++i) {
      const cos::ObjectPtr stream = reloaded->resolve(content->streams[i]);
      const cos::Dictionary* dict = stream->dictionary_or_stream_dict();
      if (dict != nullptr && dict->contains_key("BFMark")) continue;
      pieces.push_back(content->pieces[i]);
    }
    redact::ApplyReport scratch;
    redact::RewriteState state({area}, true, scratch);
    const auto result = redact::redact_rewrite_content(*reloaded, state, pieces, page_resources(*reloaded, (*pages_after)[0]),
                                                       redact::GraphicsState::initial());
    EXPECT_EQ(result.found, 0u) << entry.path();
  }
  EXPECT_GT(applied, 0u);
}
