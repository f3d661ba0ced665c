#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cos/document.hpp"
#include "document_fixture.hpp"

using namespace quill;
using cos::Object;

namespace {

// Objects 1..3 in the file, 4 listed free with generation 2.
cos::Document small_file() {
  fixture::PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.object(3, "<< /Length 5 >>\nstream\nhello\nendstream");
  auto at = pdf.table(4);
  pdf.startxref(at);
  auto loaded = cos::Document::load(fixture::buffer_of(pdf.bytes), cos::SecuritySource::none());
  EXPECT_TRUE(loaded.has_value());
  return std::move(*loaded);
}

}  // namespace

TEST(DocumentAddObject, TakesTheNextFreeNumberWithGenerationZero) {
  auto doc = small_file();
  std::uint32_t n = doc.add_object(Object(std::int64_t{42}));
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(doc.generation_of(n), 0u);
  EXPECT_TRUE(doc.get_object(n)->eq(Object(std::int64_t{42})));
  // A number freed in this session is not handed out again.
  doc.overlay.set(5, cos::ObjectSlot::freed(1));
  EXPECT_EQ(doc.add_object(Object(true)), 6u);
  auto numbers = doc.object_numbers();
  EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 2, 3, 4, 6}));
}

TEST(DocumentAddObject, StoresAnyKindOfObject) {
  auto doc = cos::Document::new_empty();
  cos::Dictionary d;
  d.set("Type", Object::new_name("Page"));
  const Object objects[] = {
      Object(),      Object(false), Object(std::int64_t{-7}), Object(2.5), Object::new_string("a(b"),
      Object::new_name("N"), Object(cos::Array{Object(1), Object::reference(2)}), Object(d),
      Object::reference(1), Object(cos::Stream::create(d, std::string_view("data"))),
  };
  std::uint32_t previous = 0;
  for (const auto& o : objects) {
    std::uint32_t n = doc.add_object(o);
    EXPECT_GT(n, previous);
    previous = n;
    auto slot = doc.overlay.find(n);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->as_present(), nullptr);
    EXPECT_EQ(slot->as_present()->generation, 0u);
    EXPECT_TRUE(slot->as_present()->object->eq(o));
  }
}

TEST(DocumentAddObject, DetachesStreamDataFromAForeignBuffer) {
  auto doc = small_file();
  // A stream whose data is a small part of another document's buffer must
  // not keep that whole buffer alive.
  auto foreign = fixture::buffer_of(std::string(1000, 'x') + "payload" + std::string(1000, 'y'));
  cos::Stream s(cos::Dictionary(), cos::SharedBytes(foreign, 1000, 1007));
  std::uint32_t n = doc.add_object(Object(s));
  auto stored = doc.get_object(n);
  ASSERT_TRUE(stored->is_stream());
  EXPECT_EQ(stored->as_stream()->data.view(), "payload");
  EXPECT_NE(stored->as_stream()->data.buffer(), foreign);

  // Data in the document's own file buffer stays where it is.
  auto file_stream = doc.get_object(3);
  ASSERT_TRUE(file_stream->is_stream());
  std::uint32_t m = doc.add_object(*file_stream);
  EXPECT_EQ(doc.get_object(m)->as_stream()->data.buffer(), doc.file);
  EXPECT_EQ(doc.get_object(m)->as_stream()->data.view(), "hello");
}
