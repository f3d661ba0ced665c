#include "render/page_text_capture.hpp"

#include <gtest/gtest.h>

#include "render/pdf_handle.hpp"
#include "test_pdf.hpp"

using namespace quill;

namespace {

std::string all_text(const render::PageText& t) { return t.text_between(0, t.words.size()); }

TEST(PageTextCapture, ReadsALineOfText) {
  render::PdfHandle handle(test::shared(test::build_pdf({{612, 792, test::page_text(72, 700, "Hello world", 12)}})), {});
  auto text = handle.extract_text(0);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(all_text(*text), "Hello world");
}

}  // namespace
