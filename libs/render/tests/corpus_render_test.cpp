// Real-world files: rasters against MuPDF's own renderer, encrypted copies,
// and damaged copies that must give each page a raster or an error text.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include <fmt/format.h>

#include "raster_compare.hpp"
#include "render/pdf_handle.hpp"
#include "render/render_service.hpp"
#include "test_pdf.hpp"

using namespace quill;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = QUILL_CORPUS_DIR;

render::RenderRequest whole(std::uint64_t page, float scale) {
  render::RenderRequest r;
  r.page = page;
  r.scale = scale;
  return r;
}

std::vector<render::RenderResult> run_jobs(const std::string& bytes, const std::vector<render::RenderRequest>& jobs,
                                           const std::string* password = nullptr, std::size_t workers = 4) {
  render::HandleOptions options;
  if (password) options.password = std::make_shared<const std::string>(*password);
  render::RenderService service(test::shared(bytes), workers, options, false);
  service.request(jobs);
  std::vector<render::RenderResult> out;
  const auto end = std::chrono::steady_clock::now() + 300s;
  while (out.size() < jobs.size() && std::chrono::steady_clock::now() < end) {
    if (auto r = service.poll()) out.push_back(std::move(*r));
    else std::this_thread::sleep_for(1ms);
  }
  std::vector<render::WorkerThread> handles = std::move(service).into_worker_handles();
  while (render::prune_finished_workers(handles) > 0) std::this_thread::sleep_for(2ms);
  // In request order.
  std::vector<render::RenderResult> ordered;
  for (const auto& job : jobs) {
    for (auto& r : out) {
      if (r.request == job) ordered.push_back(std::move(r));
    }
  }
  return ordered;
}

// Our rasters of page 1 at scales 1 and 2 against `mutool draw` at 72 and
// 144 dpi: the same size within a pixel, and under 0.5 % of the pixels
// different (at least one pixel is allowed on tiny pages, where MuPDF's cached
// image decodes may round one pixel either way). False when mutool itself
// cannot draw the page.
bool expect_like_mutool(const fs::path& pdf, const std::string& bytes, const fs::path& dir,
                        const std::string* password = nullptr, const std::string* mutool_password = nullptr) {
  if (mutool_password == nullptr) mutool_password = password;
  std::vector<test::Rgb24Image> theirs;
  for (float dpi : {72.0f, 144.0f}) {
    auto image = test::mutool_raster(pdf, 1, dpi, dir, mutool_password ? *mutool_password : "");
    if (!image) return false;
    theirs.push_back(std::move(*image));
  }
  const auto results = run_jobs(bytes, {whole(0, 1), whole(0, 2)}, password);
  EXPECT_EQ(results.size(), 2u);
  for (std::size_t i = 0; i < results.size(); ++i) {
    const auto& r = results[i];
    SCOPED_TRACE(fmt::format("{} at scale {}", pdf.filename().string(), r.request.scale));
    EXPECT_FALSE(r.error) << *r.error;
    if (r.error) continue;
    const auto d = test::compare_raster(r, theirs[i]);
    EXPECT_TRUE(d.same_size_within_one) << r.width << "x" << r.height << " against " << theirs[i].width << "x"
                                        << theirs[i].height;
    const double pixels = double(std::min(r.width, theirs[i].width)) * std::min(r.height, theirs[i].height);
    EXPECT_LE(d.differing_fraction * pixels, std::max(1.0, 0.005 * pixels));
  }
  return true;
}

class CorpusRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::have_program("mutool")) GTEST_SKIP() << "mutool is not installed";
    ASSERT_FALSE(dir_.path().empty());
  }
  test::TempDir dir_;
};

TEST_F(CorpusRender, PagesMatchMutoolAtTheSameResolution) {
  std::vector<fs::path> files = {"/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf",
                                 "/usr/share/doc/libtasn1-doc/libtasn1.pdf"};
  if (fs::exists(kCorpus / "sample-files")) {
    for (const auto& entry : fs::recursive_directory_iterator(kCorpus / "sample-files")) {
      if (entry.path().extension() == ".pdf" && entry.path().string().find("password") == std::string::npos) {
        files.push_back(entry.path());
      }
    }
  }
  std::size_t compared = 0;
  for (const fs::path& file : files) {
    auto bytes = test::read_file(file);
    if (!bytes) continue;
    if (expect_like_mutool(file, *bytes, dir_.path())) ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no PDF to compare";

  // A copy rewritten with object streams.
  const fs::path spec = files[0];
  if (test::have_program("qpdf") && fs::exists(spec)) {
    const fs::path streams = dir_.path() / "object-streams.pdf";
    ASSERT_EQ(std::system(fmt::format("qpdf --object-streams=generate '{}' '{}'", spec.string(), streams.string())
                              .c_str()),
              0);
    EXPECT_TRUE(expect_like_mutool(streams, *test::read_file(streams), dir_.path()));
  }
}

TEST_F(CorpusRender, EncryptedCopiesRenderWithTheirPassword) {
  if (!test::have_program("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const fs::path source = "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf";
  if (!fs::exists(source)) GTEST_SKIP() << "no source document";
  const auto plain = run_jobs(*test::read_file(source), {whole(0, 1), whole(1, 1)});
  ASSERT_EQ(plain.size(), 2u);

  const std::pair<const char*, const char*> kinds[] = {
      {"aes256", "--encrypt u o 256 --"},
      {"rc4-128", "--allow-weak-crypto --encrypt u o 128 --use-aes=n --"},
  };
  for (const auto& [name, arguments] : kinds) {
    SCOPED_TRACE(name);
    const fs::path copy = dir_.path() / fmt::format("{}.pdf", name);
    ASSERT_EQ(std::system(fmt::format("qpdf {} '{}' '{}'", arguments, source.string(), copy.string()).c_str()), 0);
    const std::string bytes = *test::read_file(copy);

    const std::string right = "u";
    const auto unlocked = run_jobs(bytes, {whole(0, 1), whole(1, 1)}, &right);
    ASSERT_EQ(unlocked.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      ASSERT_FALSE(unlocked[i].error) << *unlocked[i].error;
      EXPECT_EQ(unlocked[i].pixels, plain[i].pixels);
    }
    const std::string owner = "o";
    const auto as_owner = run_jobs(bytes, {whole(0, 1)}, &owner);
    ASSERT_EQ(as_owner.size(), 1u);
    EXPECT_FALSE(as_owner[0].error);

    const std::string wrong = "wrong";
    for (const std::string* password : {&wrong, static_cast<const std::string*>(nullptr)}) {
      const auto locked = run_jobs(bytes, {whole(0, 1), whole(1, 1), render::text_request(2)}, password);
      ASSERT_EQ(locked.size(), 3u);
      for (const auto& r : locked) {
        ASSERT_TRUE(r.error);
        EXPECT_EQ(*r.error, "the document could not be parsed");
      }
    }
  }
}

// The encrypted files of the corpus, with the passwords its manifest lists.
TEST_F(CorpusRender, EncryptedCorpusFilesOpenWithTheirPasswords) {
  struct File {
    const char* name;
    const char* password;
    const char* prepared;  // what mutool, which lacks SASLprep, must be given
  };
  const File files[] = {
      {"issue15893_reduced.pdf", "test", "test"},
      {"issue6010_1.pdf", "abc", "abc"},
      {"issue6010_2.pdf", "\u00e6\u00f8\u00e5", "\u00e6\u00f8\u00e5"},
      {"issue21579.pdf", "p\u00e4ssw\u00f6rt", "p\u00e4ssw\u00f6rt"},
      {"saslprep-r6.pdf", "S\u00aaSL\u00adprep", "SaSLprep"},
  };
  std::size_t tried = 0;
  for (const auto& [name, password_text, prepared_text] : files) {
    const fs::path file = kCorpus / "pdfjs" / name;
    auto bytes = test::read_file(file);
    if (!bytes) continue;
    ++tried;
    SCOPED_TRACE(name);
    const std::string password = password_text;
    render::HandleOptions options;
    options.password = std::make_shared<const std::string>(password);
    render::PdfHandle handle(test::shared(*bytes), options);
    EXPECT_TRUE(handle.is_parsed());
    const std::string prepared = prepared_text;
    EXPECT_TRUE(expect_like_mutool(file, *bytes, dir_.path(), &password, &prepared));

    options.password = std::make_shared<const std::string>("not the password");
    render::PdfHandle wrong(test::shared(*bytes), options);
    EXPECT_FALSE(wrong.is_parsed());
    EXPECT_EQ(*wrong.render_page(whole(0, 1)).error, "the document could not be parsed");
  }
  if (tried == 0) GTEST_SKIP() << "no encrypted corpus file";
}

TEST(CorpusSweep, EveryFileOpensOrFailsCleanly) {
  if (!fs::exists(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  std::size_t files = 0, parsed = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kCorpus)) {
    if (entry.path().extension() != ".pdf") continue;
    auto bytes = test::read_file(entry.path());
    if (!bytes) continue;
    ++files;
    render::PdfHandle handle(test::shared(*bytes), {});
    if (!handle.is_parsed()) continue;
    ++parsed;
    for (std::uint64_t page = 0; page < std::min<std::uint64_t>(handle.page_count(), 2); ++page) {
      auto r = handle.render_page(whole(page, 0.25f));
      // Every page gives a raster or a message.
      EXPECT_TRUE(r.error ? !r.error->empty() : (!r.pixels.empty() && r.width > 0)) << entry.path();
    }
  }
  EXPECT_GT(parsed, files / 2);
}

// Damaged copies of real files: truncated at random offsets and with random
// bytes changed. Each job ends with a raster or an error text, never a crash
// or a hang past the watchdog.
TEST(CorpusSweep, DamagedCopiesGiveEveryPageARasterOrAnError) {
  if (!fs::exists(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(kCorpus)) {
    if (entry.path().extension() == ".pdf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  // Every file when asked for; a fixed sample otherwise, to keep the run short.
  const bool everything = std::getenv("QUILL_FULL_CORPUS") != nullptr;
  std::mt19937_64 random(20240131);
  std::size_t copies = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!everything && i % 12 != 0) continue;
    auto bytes = test::read_file(files[i]);
    if (!bytes || bytes->size() < 64) continue;
    std::vector<std::string> variants;
    const int each = everything ? 10 : 2;
    for (int k = 0; k < each; ++k) {
      variants.push_back(bytes->substr(0, std::uniform_int_distribution<std::size_t>(1, bytes->size() - 1)(random)));
      std::string flipped = *bytes;
      for (int f = 0; f < 16; ++f) {
        flipped[std::uniform_int_distribution<std::size_t>(0, flipped.size() - 1)(random)] =
            static_cast<char>(random() & 0xFF);
      }
      variants.push_back(std::move(flipped));
    }
    for (const std::string& variant : variants) {
      SCOPED_TRACE(files[i].string());
      const std::vector<render::RenderRequest> jobs = {whole(0, 0.3f), whole(1, 0.3f), render::text_request(0)};
      const auto results = run_jobs(variant, jobs, nullptr, 2);
      ASSERT_EQ(results.size(), jobs.size());
      for (const auto& r : results) {
        if (r.error) {
          EXPECT_FALSE(r.error->empty());
        } else if (!r.request.text) {
          EXPECT_EQ(r.pixels.size(), std::size_t{r.width} * r.height);
          EXPECT_GT(r.width, 0u);
        }
      }
      ++copies;
    }
  }
  EXPECT_GT(copies, 0u);
}

}  // namespace

namespace {

// Workers each in a document of their own give what one document on the
// calling thread gives: the same pixels, errors and texts, page by page.
TEST(CorpusSweep, WorkersGiveWhatOneDocumentGives) {
  if (!fs::exists(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(kCorpus)) {
    if (entry.path().extension() == ".pdf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  const bool everything = std::getenv("QUILL_FULL_CORPUS") != nullptr;
  std::size_t compared = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!everything && i % 8 != 0) continue;
    auto bytes = test::read_file(files[i]);
    if (!bytes) continue;
    SCOPED_TRACE(files[i].string());
    render::PdfHandle handle(test::shared(*bytes), {});
    if (!handle.is_parsed()) continue;
    const std::uint64_t pages = std::min<std::uint64_t>(handle.page_count(), 6);
    std::vector<render::RenderRequest> jobs;
    for (std::uint64_t p = 0; p < pages; ++p) {
      jobs.push_back(whole(p, 0.5f));
      jobs.push_back(render::text_request(p));
    }
    const auto served = run_jobs(*bytes, jobs, nullptr, 4);
    ASSERT_EQ(served.size(), jobs.size());
    const auto texts = render::PdfHandle(test::shared(*bytes), {}).extract_document_text({}, 4);
    ASSERT_EQ(texts.size(), handle.page_count());
    for (std::size_t k = 0; k < jobs.size(); ++k) {
      const render::RenderResult alone = handle.render_page(jobs[k]);
      const render::RenderResult& r = served[k];
      ASSERT_EQ(r.error.has_value(), alone.error.has_value()) << "page " << jobs[k].page + 1;
      if (r.error) {
        EXPECT_EQ(*r.error, *alone.error);
      } else if (!jobs[k].text) {
        EXPECT_EQ(r.width, alone.width);
        EXPECT_EQ(r.height, alone.height);
        EXPECT_TRUE(r.pixels == alone.pixels) << "page " << jobs[k].page + 1;
      } else {
        const auto& a = *r.page_text;
        const auto& b = *alone.page_text;
        EXPECT_EQ(a.text_between(0, a.words.size()), b.text_between(0, b.words.size()));
        const auto& whole_text = texts[jobs[k].page];
        ASSERT_TRUE(whole_text) << whole_text.error();
        EXPECT_EQ(whole_text->text_between(0, whole_text->words.size()), b.text_between(0, b.words.size()));
      }
    }
    ++compared;
  }
  EXPECT_GT(compared, 10u);
}

}  // namespace
