#include "render/object_source.hpp"

#include <gtest/gtest.h>

#include "inspect_fixture.hpp"
#include "render/inspect_context.hpp"

using namespace quill;
using test::Reader;

namespace {

class BothReaders : public testing::TestWithParam<Reader> {};

std::vector<std::uint32_t> numbers(const std::vector<cos::ObjectId>& ids) {
  std::vector<std::uint32_t> out;
  for (const auto& id : ids) out.push_back(id.number);
  return out;
}

TEST_P(BothReaders, PageWalkListsPagesOnceInDocumentOrder) {
  struct Case {
    const char* what;
    std::string pages_entry;  // object 2
    std::vector<std::string> more;  // objects 3, 4, ...
    std::vector<std::uint32_t> expected;
  };
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>";
  const std::vector<Case> cases = {
      {"a page listed twice", "<< /Type /Pages /Kids [3 0 R 4 0 R 3 0 R] /Count 3 >>", {page, page}, {3, 4}},
      {"a number among the kids", "<< /Type /Pages /Kids [3 0 R 5 4 0 R] /Count 2 >>", {page, page}, {3, 4}},
      {"a type given by reference", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
       {"<< /Type 5 0 R /Parent 2 0 R >>", page, "/Page"}, {4}},
      {"nested trees", "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 3 >>",
       {"<< /Type /Pages /Kids [4 0 R 6 0 R] >>", page, page, page}, {4, 6, 5}},
  };
  for (const Case& c : cases) {
    test::PdfBuilder b;
    b.add("<< /Type /Catalog /Pages 2 0 R >>");
    b.add(c.pages_entry);
    for (const auto& o : c.more) b.add(o);
    auto source = test::source_of(GetParam(), b.build());
    ASSERT_TRUE(source) << c.what;
    EXPECT_EQ(numbers(source->page_ids()), c.expected) << c.what;
  }
}

TEST_P(BothReaders, DirectPagesDictionaryGivesNoPages) {
  test::PdfBuilder b;
  b.add("<< /Type /Catalog /Pages << /Type /Pages /Kids [2 0 R] /Count 1 >> >>");
  b.add("<< /Type /Page /MediaBox [0 0 10 10] >>");
  auto source = test::source_of(GetParam(), b.build());
  ASSERT_TRUE(source);
  EXPECT_TRUE(source->page_ids().empty());
}

// A chain of Pages nodes with one page at the end, `depth` levels below the
// root.
std::string deep_tree(int depth) {
  test::PdfBuilder b;
  b.add("<< /Type /Catalog /Pages 2 0 R >>");
  for (int level = 0; level < depth; ++level) {
    b.add("<< /Type /Pages /Kids [" + std::to_string(b.next() + 1) + " 0 R] /Count 1 >>");
  }
  b.add("<< /Type /Page /MediaBox [0 0 10 10] >>");
  return b.build();
}

TEST_P(BothReaders, PageTreeDepthLimit) {
  auto at_limit = test::source_of(GetParam(), deep_tree(256));
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->page_ids().size(), 1u);
  auto beyond = test::source_of(GetParam(), deep_tree(257));
  ASSERT_TRUE(beyond);
  EXPECT_TRUE(beyond->page_ids().empty());
}

TEST_P(BothReaders, DereferenceFollows127ReferencesAndNoMore) {
  // Objects 2..129 each refer to the next; object 130 is an integer. From
  // object n the chain takes 131 - n lookups.
  test::PdfBuilder b;
  b.add("<< /Type /Catalog >>");
  for (int n = 2; n <= 129; ++n) b.add(std::to_string(n + 1) + " 0 R");
  b.add("42");
  auto source = test::source_of(GetParam(), b.build());
  ASSERT_TRUE(source);
  auto ok = source->dereference(cos::Object::reference(4));  // 127 lookups
  ASSERT_TRUE(ok) << ok.error().message();
  EXPECT_EQ(ok->object->as_integer(), 42);
  EXPECT_EQ(ok->id, (cos::ObjectId{130, 0}));
  auto too_long = source->dereference(cos::Object::reference(3));  // 128 lookups
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error().kind, render::SourceError::Kind::ReferenceLimit);

  const cos::Object direct(std::int64_t{5});
  auto same = source->dereference(direct);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->object, &direct);
  EXPECT_FALSE(same->id);

  auto missing = source->dereference(cos::Object::reference(999));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, render::SourceError::Kind::NotFound);
  EXPECT_EQ(missing.error().id.number, 999u);
}

TEST_P(BothReaders, CatalogAndDictionaryErrors) {
  test::PdfBuilder b;
  b.add("<< /Type /Catalog >>");
  b.add("[1 2]");
  b.add(test::stream_object("", "abc"));
  auto source = test::source_of(GetParam(), b.build());
  ASSERT_TRUE(source);
  EXPECT_TRUE(source->catalog());
  auto array = source->get_dictionary({2, 0});
  ASSERT_FALSE(array);
  EXPECT_EQ(array.error().message(), "expected Dictionary, found Array");
  auto stream = source->get_dictionary({3, 0});
  ASSERT_FALSE(stream);
  EXPECT_EQ(stream.error().found, "Stream");
  auto object = source->get_object({3, 0});
  ASSERT_TRUE(object);
  ASSERT_TRUE((*object)->is_stream());
  EXPECT_EQ((*object)->as_stream()->data.view(), "abc");
  EXPECT_FALSE(source->get_object({1, 1})) << "another generation";
}

TEST_P(BothReaders, PageFontsNearestDefinitionWinsAndParentLoopsFail) {
  test::PdfBuilder b;
  b.add("<< /Type /Catalog /Pages 2 0 R >>");
  b.add("<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources 5 0 R >>");
  b.add("<< /Type /Page /Parent 2 0 R /Resources 4 0 R /MediaBox [0 0 10 10] >>");
  b.add("<< /Font << /F1 6 0 R >> >>");
  b.add("<< /Font << /F1 7 0 R /F2 7 0 R >> >>");
  b.add("<< /Type /Font /BaseFont /PageFont >>");
  b.add("<< /Type /Font /BaseFont /ParentFont >>");
  auto source = test::source_of(GetParam(), b.build());
  ASSERT_TRUE(source);
  auto fonts = source->page_fonts({3, 0});
  ASSERT_TRUE(fonts) << fonts.error().message();
  ASSERT_EQ(fonts->size(), 2u);
  EXPECT_EQ(fonts->at("F1")->get_name("BaseFont"), "PageFont");
  EXPECT_EQ(fonts->at("F2")->get_name("BaseFont"), "ParentFont");

  test::PdfBuilder loop;
  loop.add("<< /Type /Catalog /Pages 2 0 R >>");
  loop.add("<< /Type /Pages /Kids [3 0 R] /Count 1 /Parent 3 0 R >>");
  loop.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  auto looped = test::source_of(GetParam(), loop.build());
  ASSERT_TRUE(looped);
  auto failed = looped->page_fonts({3, 0});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, render::SourceError::Kind::ReferenceCycle);
}

TEST_P(BothReaders, InheritedDirectResourcesCount) {
  test::PdfBuilder b;
  b.add("<< /Type /Catalog /Pages 2 0 R >>");
  b.add("<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /Font << /F9 4 0 R >> >> >>");
  b.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  b.add("<< /Type /Font /BaseFont /Inherited >>");
  auto source = test::source_of(GetParam(), b.build());
  ASSERT_TRUE(source);
  auto fonts = source->page_fonts({3, 0});
  ASSERT_TRUE(fonts);
  ASSERT_EQ(fonts->size(), 1u);
  EXPECT_EQ(fonts->at("F9")->get_name("BaseFont"), "Inherited");
}

INSTANTIATE_TEST_SUITE_P(Inspection, BothReaders, testing::Values(Reader::Own, Reader::Mupdf), test::reader_name);

TEST(CosObjectSource, UnreadableObjectIsMissingAndAsksForFallback) {
  test::PdfBuilder b;
  b.add("<< /Type /Catalog /Pages 2 0 R >>");
  b.add("<< /Type /Pages /Kids [] /Count 0 >>");
  b.add("(placeholder)");
  std::string pdf = b.build();
  // Object 3's header is overwritten, so its offset leads to no object.
  const auto at = pdf.find("3 0 obj");
  pdf.replace(at, 7, "% 0 xxx");
  auto source = test::cos_source(pdf);
  ASSERT_TRUE(source);
  EXPECT_FALSE(source->fallback());
  EXPECT_FALSE(source->get_object({3, 0}));
  EXPECT_TRUE(source->fallback());
}

TEST(CosObjectSource, TrailerThatCannotBeConvertedFails) {
  std::string deep = "1";
  for (int i = 0; i < 120; ++i) deep = "[" + deep + "]";
  test::PdfBuilder b;
  b.add("<< /Type /Catalog /Pages 2 0 R >>");
  b.add("<< /Type /Pages /Kids [] /Count 0 >>");
  b.trailer = "/Root 1 0 R /Deep " + deep;
  auto document = cos::Document::load(test::bytes_of(b.build()).buffer(), cos::SecuritySource::none());
  ASSERT_TRUE(document) << document.error().message();
  auto source = render::CosObjectSource::create(std::move(*document));
  ASSERT_FALSE(source);
  EXPECT_EQ(source.error().kind, render::SourceError::Kind::NestingDepth);
}

}  // namespace
