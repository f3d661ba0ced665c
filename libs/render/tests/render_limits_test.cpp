// The bounds on the interpreter: parse time limits, memory budgets, and the
// documents the workers of one parse use.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <fmt/format.h>
#include <chrono>
#include <thread>

#include "render/inspect_document.hpp"
#include "render/limits.hpp"
#include "render/pdf_handle.hpp"
#include "render/render_service.hpp"
#include "service/decrypted_rewrite.hpp"
#include "service/job_hooks.hpp"
#include "service/mupdf_base.hpp"
#include "service/page_job.hpp"
#include "service/parsed_document.hpp"
#include "test_pdf.hpp"

using namespace quill;
using namespace std::chrono_literals;

namespace {

render::RenderRequest whole(std::uint64_t page) {
  render::RenderRequest r;
  r.page = page;
  r.scale = 0.5f;
  return r;
}

std::string pages_pdf(int count) {
  std::vector<test::TestPage> pages;
  for (int i = 0; i < count; ++i) pages.push_back({612, 792, test::page_text(72, 700, "Page")});
  return test::build_pdf(pages);
}

std::size_t finish(render::RenderService& service) {
  std::vector<render::WorkerThread> handles = std::move(service).into_worker_handles();
  while (render::prune_finished_workers(handles) > 0) std::this_thread::sleep_for(1ms);
  return handles.size();
}

// A clock the tests move: while jumping, every reading is an hour after the
// one before, so each deadline has passed by the next reading.
std::atomic<bool> clock_jumped{false};
std::atomic<std::int64_t> clock_hours{0};
std::chrono::steady_clock::time_point test_clock() {
  if (clock_jumped.load()) clock_hours += 1;
  return std::chrono::steady_clock::now() + std::chrono::hours(clock_hours.load());
}

class ClockGuard {
 public:
  ClockGuard() { render::set_deadline_clock(&test_clock); }
  ~ClockGuard() {
    clock_jumped = false;
    render::set_deadline_clock(nullptr);
  }
};

TEST(ParseLimits, AParsePastItsTimeLimitFailsAsAFailedParse) {
  ClockGuard guard;
  const std::string pdf = pages_pdf(2);
  clock_jumped = true;
  render::PdfHandle handle(test::shared(pdf), {});
  EXPECT_FALSE(handle.is_parsed());
  EXPECT_EQ(*handle.render_page(whole(0)).error, "the document could not be parsed");
  auto inspected = render::inspect_document(test::shared(pdf), std::nullopt);
  ASSERT_FALSE(inspected);
  EXPECT_EQ(inspected.error().kind, render::InspectError::Kind::Unreadable);

  render::RenderService service(test::shared(pdf), 2, {}, false);
  service.request({whole(0), whole(1)});
  std::vector<render::RenderResult> results;
  while (results.size() < 2) {
    if (auto r = service.poll()) results.push_back(std::move(*r));
    else std::this_thread::sleep_for(1ms);
  }
  for (const auto& r : results) {
    ASSERT_TRUE(r.error);
    EXPECT_EQ(*r.error, "the document could not be parsed");
  }
  EXPECT_EQ(finish(service), 0u);

  // Within its limit the same file parses.
  clock_jumped = false;
  EXPECT_TRUE(render::PdfHandle(test::shared(pdf), {}).is_parsed());
}

// Workers held inside their jobs until all of them are.
std::atomic<int> held{0};
std::atomic<bool> release_held{false};
void hold_all(const render::RenderRequest&, const render::Flag*, const render::Flag*) {
  held += 1;
  while (!release_held.load()) std::this_thread::sleep_for(1ms);
}

TEST(ParseLimits, WorkersShareOneParseEachInADocumentOfItsOwn) {
  render::set_page_job_hook(&hold_all);
  render::RenderService service(test::shared(pages_pdf(4)), 4, {}, false);
  service.request({whole(0), whole(1), whole(2), whole(3)});
  // All four are inside a page job at once.
  while (held.load() < 4) std::this_thread::sleep_for(1ms);
  std::shared_ptr<render::ParsedDocument> parse = service.pool()->shared_parse.lock()->parse;
  ASSERT_TRUE(parse);
  EXPECT_EQ(parse->document_count(), 4u);
  EXPECT_EQ(service.pool()->counters.parses.load(), 1u);
  release_held = true;
  std::size_t done = 0;
  while (done < 4) {
    if (auto r = service.poll()) {
      EXPECT_FALSE(r->error) << *r->error;
      ++done;
    } else {
      std::this_thread::sleep_for(1ms);
    }
  }
  render::set_page_job_hook(nullptr);
  // Spare documents go when idle; one stays.
  parse->drop_idle(0s);
  EXPECT_EQ(parse->document_count(), 1u);
  EXPECT_EQ(finish(service), 0u);
}

TEST(MemoryBudget, AllocationsStopAtTheLimitAndFreedBytesComeBack) {
  render::MemoryBudget budget(16u * 1024 * 1024);
  fz_alloc_context* alloc = budget.alloc();
  std::vector<void*> blocks;
  std::uint64_t taken = 0;
  for (;;) {
    void* p = alloc->malloc(alloc->user, 4096);
    if (p == nullptr) break;
    blocks.push_back(p);
    taken += 4096;
  }
  EXPECT_LE(taken, budget.limit());
  EXPECT_GE(taken, budget.limit() - 2u * 1024 * 1024);  // one shard's spare at most
  EXPECT_LE(budget.used(), budget.limit());
  // A growth past the limit is refused and leaves the block as it was.
  EXPECT_EQ(alloc->realloc(alloc->user, blocks.back(), 64u * 1024 * 1024), nullptr);
  for (void* p : blocks) alloc->free(alloc->user, p);
  EXPECT_LE(budget.used(), 4u * 1024 * 1024);
  void* again = alloc->malloc(alloc->user, 8u * 1024 * 1024);
  EXPECT_NE(again, nullptr);
  alloc->free(alloc->user, again);
}

std::string stream_object(const std::string& entries, const std::string& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

TEST(MemoryBudget, APagePastTheBudgetFailsAndTheOthersGoOn) {
  // Forms drawing one another: a million fills, whose display list needs far
  // more than the budget.
  std::vector<std::string> forms = {stream_object("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 1 1 re f")};
  for (int k = 1; k <= 6; ++k) {
    std::string draw;
    for (int i = 0; i < 10; ++i) draw += "/X Do ";
    forms.push_back(stream_object("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /X " +
                                      std::to_string(4 + k - 1) + " 0 R >> >>",
                                  draw));
  }
  test::TestPage bomb{612, 792, "/X Do"};
  bomb.resources = "<< /XObject << /X " + std::to_string(4 + 6) + " 0 R >> >>";
  const std::string pdf = test::build_pdf({bomb, {612, 792, test::page_text(72, 700, "Fine")}}, forms);

  auto budget = std::make_shared<render::MemoryBudget>(16u * 1024 * 1024);
  auto base = render::MupdfBase::create(budget, 1024 * 1024);
  ASSERT_TRUE(base);
  auto context = render::InterpreterContext::create(base);
  ASSERT_TRUE(context);
  const cos::SharedBytes bytes = test::shared(pdf);
  auto parsed = render::parse_document(base, bytes, nullptr);
  ASSERT_TRUE(parsed);
  render::DocumentLease document = parsed->lease(base, nullptr, nullptr);
  ASSERT_TRUE(document);
  auto warnings = std::make_shared<render::WarningRecord>();
  const render::JobSettings settings =
      render::settings_for_job(render::make_interpreter_settings(nullptr, 0), warnings);
  const render::HandleOptions options;

  const render::PageJobOutput failed = render::run_page_job(*context, *document, settings, options, whole(0));
  ASSERT_TRUE(std::holds_alternative<render::FailedOutput>(failed));
  EXPECT_TRUE(std::get<render::FailedOutput>(failed).message.starts_with("renderer crashed on page 1: "))
      << std::get<render::FailedOutput>(failed).message;
  EXPECT_LE(budget->used(), budget->limit());

  const render::PageJobOutput fine = render::run_page_job(*context, *document, settings, options, whole(1));
  EXPECT_TRUE(std::holds_alternative<render::RasterOutput>(fine));
}

}  // namespace

namespace {

// The renderer and inspection count the pages a walk of the tree reaches.
TEST(PageCount, TheRendererAndInspectionCountThePagesTheTreeReaches) {
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";
  struct Case {
    const char* name;
    std::vector<std::string> objects;
    std::uint64_t pages;
  };
  const Case cases[] = {
      {"a /Count of billions over one page",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 9999999999 >>", page},
       1},
      {"a subtree that refers back into itself",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", page,
        "<< /Type /Pages /Kids [5 0 R] /Count 1 >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>"},
       1},
      {"two pages",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", page, page},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cos::SharedBytes bytes = test::shared(test::assemble_pdf(c.objects));
    render::PdfHandle handle(bytes, {});
    ASSERT_TRUE(handle.is_parsed());
    EXPECT_EQ(handle.page_count(), c.pages);
    auto inspected = render::inspect_document(bytes, std::nullopt);
    ASSERT_TRUE(inspected);
    EXPECT_EQ(inspected->pages.size(), c.pages);
    // Text of every page ends.
    for (std::uint64_t p = 0; p < handle.page_count(); ++p) EXPECT_TRUE(handle.extract_text(p));
  }
}

}  // namespace

namespace {

// What MuPDF refuses of what our reader opens is shown from a decrypted copy
// made by our writer: the copy renders as the file does.
TEST(Encryption, ADecryptedRewriteRendersAsTheEncryptedFile) {
  if (!test::have_program("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const std::string plain = test::build_pdf({{612, 792, test::page_text(72, 700, "Secret words")}});
  const auto dir = std::filesystem::temp_directory_path() / fmt::format("render-limits-{}", ::getpid());
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(dir / "plain.pdf", std::ios::binary);
    out << plain;
  }
  const std::string command = fmt::format("qpdf --encrypt '' owner 256 -- '{}' '{}'", (dir / "plain.pdf").string(),
                                          (dir / "locked.pdf").string());
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string locked = *test::read_file(dir / "locked.pdf");
  std::filesystem::remove_all(dir);

  EXPECT_FALSE(render::decrypted_rewrite(test::shared(plain), nullptr));
  const std::string wrong = "wrong";
  EXPECT_FALSE(render::decrypted_rewrite(test::shared(locked), &wrong));
  const auto rewrite = render::decrypted_rewrite(test::shared(locked), nullptr);
  ASSERT_TRUE(rewrite);
  const auto span = rewrite->bytes();
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(span.data()), span.size()).find("/Encrypt"),
            std::string_view::npos);

  render::PdfHandle original(test::shared(locked), {});
  render::PdfHandle copy(*rewrite, {});
  const render::RenderResult a = original.render_page(whole(0));
  const render::RenderResult b = copy.render_page(whole(0));
  ASSERT_FALSE(a.error);
  ASSERT_FALSE(b.error);
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_EQ(copy.extract_text(0)->words.size(), original.extract_text(0)->words.size());
}

}  // namespace
