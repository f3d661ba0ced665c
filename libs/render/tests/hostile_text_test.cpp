// Pages built to make text extraction run away: the capture must end in
// bounded time and memory, with a clear outcome.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "service/mupdf_base.hpp"
#include "service/page_job.hpp"
#include "service/parsed_document.hpp"
#include "render/limits.hpp"
#include "render/pdf_handle.hpp"
#include "test_pdf.hpp"

using namespace quill;

namespace {

std::string stream_object(const std::string& entries, const std::string& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Forms X0 ... X<levels>: X0 draws `leaf`, every further form draws the one
// below it ten times; the page draws the top one. Objects start at 4.
std::string fan_out_pdf(int levels, const std::string& leaf) {
  std::vector<std::string> objects;
  objects.push_back(stream_object("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /Font << /F1 3 0 R >> >>",
                                  leaf));
  for (int k = 1; k <= levels; ++k) {
    std::string draw;
    for (int i = 0; i < 10; ++i) draw += "/X Do ";
    objects.push_back(stream_object("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /X " +
                                        std::to_string(4 + k - 1) + " 0 R >> >>",
                                    draw));
  }
  test::TestPage page;
  page.content = "/X Do";
  page.resources = "<< /XObject << /X " + std::to_string(4 + levels) + " 0 R >> >>";
  return test::build_pdf({page}, objects);
}

TEST(HostileText, AFanOutOfFormsStopsAtTheGlyphLimitWithAWarning) {
  // 10^7 glyphs drawn; the capture stops after max_page_glyphs of them.
  const std::string pdf = fan_out_pdf(6, "BT /F1 10 Tf 10 50 Td (abcdefghij) Tj ET");
  render::PdfHandle handle(test::shared(pdf), {});
  const render::RenderResult result = handle.render_page(render::text_request(0));
  ASSERT_FALSE(result.error) << *result.error;
  ASSERT_TRUE(result.page_text);
  // The text so far: the one line, its copies dropped as overprinting.
  EXPECT_EQ(result.page_text->text_between(0, result.page_text->words.size()), "abcdefghij");
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_EQ(result.warnings[0], render::InterpreterWarning::ContentIncomplete);

  // A page below the limit gives no warning.
  render::PdfHandle small(test::shared(fan_out_pdf(2, "BT /F1 10 Tf 10 50 Td (abc) Tj ET")), {});
  const render::RenderResult fine = small.render_page(render::text_request(0));
  ASSERT_FALSE(fine.error);
  EXPECT_TRUE(fine.warnings.empty());
  EXPECT_EQ(fine.page_text->text_between(0, fine.page_text->words.size()), "abc");
}

TEST(HostileText, AHundredThousandOverprintedLinesReadOnce) {
  test::TestPage page;
  for (int i = 0; i < 100'000; ++i) page.content += "BT /F1 12 Tf 72 700 Td (Hello world) Tj ET\n";
  render::PdfHandle handle(test::shared(test::build_pdf({page})), {});
  auto text = handle.extract_text(0);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(text->text_between(0, text->words.size()), "Hello world");
}

TEST(HostileText, ACancelledTextJobStopsAndSaysSo) {
  // Forms drawing one another 10^9 times with no text at all: only the
  // cancel flag can end the job early.
  const std::string pdf = fan_out_pdf(9, "0 0 1 1 re f");
  auto base = render::MupdfBase::create();
  ASSERT_TRUE(base);
  auto context = render::InterpreterContext::create(base);
  ASSERT_TRUE(context);
  const cos::SharedBytes bytes = test::shared(pdf);
  auto parsed = render::parse_document(base, bytes, nullptr);
  ASSERT_TRUE(parsed);
  auto warnings = std::make_shared<render::WarningRecord>();
  render::JobSettings settings = render::settings_for_job(render::make_interpreter_settings(nullptr, 0), warnings);
  settings.cancel = render::make_flag(false);
  const render::HandleOptions options;
  const render::RenderRequest request = render::text_request(0);

  render::DocumentLease document = parsed->lease(base, nullptr, nullptr);
  ASSERT_TRUE(document);
  auto job = std::async(std::launch::async,
                        [&] { return render::run_page_job(*context, *document, settings, options, request); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  settings.cancel->raise();
  // Without the cancel the job would run for hours.
  ASSERT_EQ(job.wait_for(std::chrono::minutes(2)), std::future_status::ready);
  const render::PageJobOutput output = job.get();
  ASSERT_TRUE(std::holds_alternative<render::FailedOutput>(output));
  EXPECT_EQ(std::get<render::FailedOutput>(output).message, "page 1 was cancelled");
  EXPECT_FALSE(std::get<render::FailedOutput>(output).crashed);
}

}  // namespace
