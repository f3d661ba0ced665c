#include "inspect/number_array.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "service/mupdf_base.hpp"

using namespace quill;

namespace {

TEST(NumberArray, ReadsNumbersAllOrNothing) {
  auto base = render::MupdfBase::create();
  ASSERT_TRUE(base);
  auto context = render::InterpreterContext::create(base);
  ASSERT_TRUE(context);
  fz_context* ctx = context->get();
  // Parsed from text, as a page's dictionary would be.
  pdf_obj* parsed = nullptr;
  const char* source = "<< /QuadPoints [1 2.5] /Bad [1 2.5 /X] /Empty [] /C 3 >>";
  ASSERT_FALSE(render::mupdf_try(ctx, [&] {
    fz_stream* stm = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(source), std::strlen(source));
    pdf_lexbuf buf;
    pdf_lexbuf_init(ctx, &buf, PDF_LEXBUF_SMALL);
    fz_try(ctx) { parsed = pdf_parse_stm_obj(ctx, nullptr, stm, &buf); }
    fz_always(ctx) {
      pdf_lexbuf_fin(ctx, &buf);
      fz_drop_stream(ctx, stm);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
  }));
  ASSERT_NE(parsed, nullptr);
  EXPECT_EQ(render::number_array(ctx, parsed, "QuadPoints"), (std::vector<float>{1.0f, 2.5f}));
  EXPECT_EQ(render::number_array(ctx, parsed, "Bad"), std::nullopt);
  EXPECT_EQ(render::number_array(ctx, parsed, "Empty"), std::vector<float>{});
  EXPECT_EQ(render::number_array(ctx, parsed, "C"), std::nullopt);
  EXPECT_EQ(render::number_array(ctx, parsed, "Missing"), std::nullopt);
  EXPECT_EQ(render::number_array(ctx, nullptr, "C"), std::nullopt);
  render::mupdf_try(ctx, [&] { pdf_drop_obj(ctx, parsed); });
}

}  // namespace
