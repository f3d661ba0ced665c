#include <limits>

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "organize/error.hpp"
#include "organize/object_edit.hpp"

using namespace quill;
using organize::Error;

TEST(Error, DisplayTexts) {
  struct Case {
    Error error;
    const char* text;
  } cases[] = {
      {Error::no_page_tree(), "the document has no page tree"},
      {Error::page_out_of_range(0), "page 1 does not exist"},
      {Error::page_out_of_range(std::numeric_limits<std::uint64_t>::max()), "page 18446744073709551615 does not exist"},
      {Error::no_pages_left(), "a document must keep at least one page"},
      {Error::invalid_input("margins must be zero or more"), "margins must be zero or more"},
      {Error::failed("margins must be zero or more"), "margins must be zero or more"},
      {Error::not_a_dictionary({7, 2}), "object 7 2 R is not a dictionary"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.message(), c.text);
  EXPECT_TRUE(Error::invalid_input("x").is<Error::InvalidInput>());
  EXPECT_TRUE(Error::failed("x").is<Error::Failed>());
}

TEST(SetObjectEntry, SetsOneEntryAndKeepsStreamData) {
  auto doc = fixture::document_of({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
      {3, "<< /Length 5 /A 1 >>\nstream\nhello\nendstream"},
      {4, "42"},
  });
  ASSERT_TRUE(organize::set_object_entry(doc, {3, 0}, "A", cos::Object(2)));
  ASSERT_TRUE(organize::set_object_entry(doc, {3, 0}, "B", cos::Object::new_name("X")));
  auto stream = doc.get_object(3);
  ASSERT_TRUE(stream->is_stream());
  EXPECT_EQ(stream->as_stream()->data.view(), "hello");
  const auto& entries = stream->as_stream()->dict.entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].key, "A");  // replaced in place
  EXPECT_TRUE(entries[1].value.eq(cos::Object(2)));
  EXPECT_EQ(entries[2].key, "B");

  auto before = doc.checkpoint();
  for (std::uint32_t n : {4u, 99u}) {
    auto r = organize::set_object_entry(doc, {n, 0}, "A", cos::Object(1));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), fmt::format("object {} 0 R is not a dictionary", n));
  }
  EXPECT_TRUE(before.matches(doc));
}
