// The whole document's text, page by page on several threads.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "render/pdf_handle.hpp"
#include "test_pdf.hpp"

using namespace quill;

namespace {

std::string words_pdf(int count) {
  std::vector<test::TestPage> pages;
  for (int i = 0; i < count; ++i) {
    pages.push_back({612, 792, test::page_text(72, 700, fmt::format("Page {} of the whole", i + 1)) +
                                   test::page_text(72, 600, fmt::format("line {}", i * 7))});
  }
  return test::build_pdf(pages);
}

std::string all_text(const render::PageText& text) { return text.text_between(0, text.words.size()); }

TEST(DocumentText, EveryPageInOrderAsOnePageAtATimeGivesIt) {
  const cos::SharedBytes bytes = test::shared(words_pdf(37));
  render::PdfHandle one(bytes, {});
  render::PdfHandle many(bytes, {});
  for (std::size_t threads : {1u, 4u, 64u}) {
    SCOPED_TRACE(threads);
    const auto texts = many.extract_document_text({}, threads);
    ASSERT_EQ(texts.size(), 37u);
    for (std::uint64_t page = 0; page < texts.size(); ++page) {
      ASSERT_TRUE(texts[page]) << texts[page].error();
      auto alone = one.extract_text(page);
      ASSERT_TRUE(alone);
      EXPECT_EQ(all_text(*texts[page]), all_text(*alone));
      EXPECT_EQ(texts[page]->words.size(), alone->words.size());
    }
  }
  EXPECT_NE(all_text(*many.extract_document_text({}, 3)[36]).find("Page 37 of the whole"), std::string::npos);
}

TEST(DocumentText, ACancelEndsThePagesUnderWayAndTheRest) {
  // Page 1: forms drawing one another 10^9 times, with no text: only the
  // cancel ends it early.
  std::vector<std::string> forms = {
      "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 12 >>\nstream\n0 0 1 1 re f\nendstream"};
  for (int k = 1; k <= 9; ++k) {
    std::string draw;
    for (int i = 0; i < 10; ++i) draw += "/X Do ";
    forms.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /X " +
                    std::to_string(4 + k - 1) + " 0 R >> >> /Length " + std::to_string(draw.size()) +
                    " >>\nstream\n" + draw + "\nendstream");
  }
  test::TestPage endless{612, 792, "/X Do"};
  endless.resources = "<< /XObject << /X 13 0 R >> >>";
  std::vector<test::TestPage> pages(20, test::TestPage{612, 792, test::page_text(72, 700, "words")});
  pages.insert(pages.begin(), endless);
  render::PdfHandle handle(test::shared(test::build_pdf(pages, forms)), {});
  ASSERT_EQ(handle.page_count(), 21u);

  const render::FlagPtr cancel = render::make_flag(false);
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel->raise();
  });
  // One thread: the other pages wait behind the endless one.
  const auto texts = handle.extract_document_text({}, 1, cancel.get());
  canceller.join();
  ASSERT_EQ(texts.size(), 21u);
  for (std::uint64_t page = 0; page < texts.size(); ++page) {
    ASSERT_FALSE(texts[page]);
    EXPECT_EQ(texts[page].error(), fmt::format("page {} was cancelled", page + 1));
  }
}

}  // namespace
