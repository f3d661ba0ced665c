#include <functional>

#include <gtest/gtest.h>

#include "cos/document.hpp"
#include "document_fixture.hpp"

using namespace quill;
using cos::Object;
using fixture::open_xref;
using fixture::PdfText;
using fixture::row;

namespace {

constexpr std::uint32_t max_number = 4294967295u;

// A file whose index lists 1..9 (4 free), with the allocation hint the
// loader derives from the highest number and /Size.
cos::Document nine_objects(std::uint32_t size) {
  PdfText pdf;
  for (std::uint32_t n = 1; n <= 9; ++n)
    if (n != 4) pdf.object(n, fmt::format("{}", n));
  auto at = pdf.table(10);
  pdf.bytes.replace(pdf.bytes.find("/Size 10"), 8, fmt::format("/Size {:2}", size));
  pdf.startxref(at);
  auto o = open_xref(pdf.bytes);
  EXPECT_FALSE(o.error);
  o.document.next_number_hint = std::max<std::uint32_t>(10, size);
  return std::move(o.document);
}

}  // namespace

TEST(DocumentChanges, NewNumbersFollowTheHint) {
  auto doc = nine_objects(10);
  EXPECT_EQ(doc.add_dictionary(cos::Dictionary()), 10u);
  EXPECT_EQ(doc.add_object(Object(1)), 11u);
  // Asking twice without storing still gives different numbers.
  EXPECT_EQ(doc.next_free_object_number(), 12u);
  EXPECT_EQ(doc.next_free_object_number(), 13u);

  auto sized = nine_objects(20);
  EXPECT_EQ(sized.add_object(Object(1)), 20u);

  sized.set_object(30, 0, Object(30));
  EXPECT_EQ(sized.next_number_hint, 31u);
  sized.set_object(31, 0, Object(31));
  sized.next_number_hint = 31;
  EXPECT_EQ(sized.add_object(Object(1)), 32u);  // 31 is in use
  sized.set_object(5, 0, Object(5));               // below the hint: no change
  EXPECT_EQ(sized.next_number_hint, 33u);
}

TEST(DocumentChanges, ExhaustedHintSearchesFromOneAndNeverReusesNumbers) {
  auto doc = nine_objects(10);
  doc.next_number_hint = max_number;
  // 1..9 are listed (4 as free), so the first unused number is 10.
  doc.overlay.set(5, cos::ObjectSlot::freed(1));
  EXPECT_EQ(doc.next_free_object_number(), 10u);
  EXPECT_EQ(doc.next_free_object_number(), 10u);  // nothing stored in between
  EXPECT_EQ(doc.next_number_hint, max_number);
  for (std::uint32_t expected = 10; expected < 2010; ++expected) ASSERT_EQ(doc.add_object(Object(0)), expected);

  // Removing a slot makes its number free again.
  doc.overlay.erase(12);
  EXPECT_EQ(doc.add_object(Object(0)), 12u);
  doc.overlay.clear();
  EXPECT_EQ(doc.add_object(Object(0)), 10u);

  // 4294967294 wraps round to 1; 4294967295 is never handed out.
  auto wrap = cos::Document::new_empty();
  wrap.set_object(max_number - 1, 0, Object(0));
  wrap.next_number_hint = max_number - 1;
  EXPECT_EQ(wrap.next_free_object_number(), 3u);
  wrap.set_object(max_number, 0, Object(0));
  EXPECT_EQ(wrap.next_number_hint, max_number);
  EXPECT_EQ(wrap.add_object(Object(0)), 3u);
  EXPECT_EQ(wrap.add_object(Object(0)), 4u);

  wrap.next_number_hint = 0;
  EXPECT_EQ(wrap.next_free_object_number(), 5u);
}

TEST(DocumentChanges, StoredStreamsAreDetached) {
  auto doc = cos::Document::new_empty();
  auto foreign = fixture::buffer_of("0123456789");
  auto n = doc.add_object(Object(cos::Stream(cos::Dictionary(), cos::SharedBytes(foreign, 3, 6))));
  EXPECT_EQ(n, 3u);
  auto stored = *doc.load_object(n);
  EXPECT_NE(stored->as_stream()->data.buffer(), foreign);
  EXPECT_EQ(stored->as_stream()->data.view(), "345");
}

TEST(DocumentChanges, Checkpoints) {
  auto doc = nine_objects(10);
  doc.set_object(3, 0, Object(33));
  doc.overlay.set(4, cos::ObjectSlot::freed(1));

  struct Case {
    const char* change;
    std::function<void(cos::Document&)> apply;
    bool matches;
  } cases[] = {
      {"nothing", [](cos::Document&) {}, true},
      {"a warning", [](cos::Document& d) { d.push_warning("noted"); }, true},
      {"a load", [](cos::Document& d) { (void)d.load_object(6); }, true},
      {"an equal object stored again", [](cos::Document& d) { d.set_object(3, 0, Object(33)); }, false},
      {"the same slot stored again", [](cos::Document& d) { d.overlay.set(3, *d.overlay.find(3)); }, true},
      {"a new object", [](cos::Document& d) { d.set_object(11, 0, Object(1)); }, false},
      {"a freed slot's generation", [](cos::Document& d) { d.overlay.set(4, cos::ObjectSlot::freed(2)); }, false},
      {"a present slot's generation",
       [](cos::Document& d) { d.overlay.set(3, cos::ObjectSlot::present(1, d.overlay.find(3)->as_present()->object)); },
       false},
      {"a trailer value", [](cos::Document& d) { d.trailer.set("Size", Object(11)); }, false},
      {"a trailer key", [](cos::Document& d) { d.trailer.set("Info", Object::reference(3)); }, false},
      {"the identity", [](cos::Document& d) { d.identity = std::make_shared<const cos::IdentityToken>(); }, false},
  };
  for (const auto& c : cases) {
    cos::Document copy = doc.clone();
    auto checkpoint = copy.checkpoint();
    c.apply(copy);
    EXPECT_EQ(checkpoint.matches(copy), c.matches) << c.change;
    // A clone shares the identity, so the checkpoint judges it too.
    if (c.matches) {
      EXPECT_TRUE(checkpoint.matches(copy.clone())) << c.change;
    }
  }

  // Empty overlays are equal; a document of its own is never matched.
  auto empty = cos::Document::fresh_record(nullptr, "1.7", 0);
  EXPECT_TRUE(empty.checkpoint().matches(empty));
  auto other = cos::Document::fresh_record(nullptr, "1.7", 0);
  EXPECT_FALSE(empty.checkpoint().matches(other));
}

TEST(DocumentChanges, WarningsAreCopiedBeforeAppending) {
  auto doc = cos::Document::new_empty();
  doc.push_warning("first");
  cos::Document copy = doc.shallow_copy();
  doc.push_warning("second");
  EXPECT_EQ(*doc.warnings, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(*copy.warnings, (std::vector<std::string>{"first"}));
}

TEST(DocumentChanges, EmptyDocument) {
  auto doc = cos::Document::new_empty();
  EXPECT_EQ(doc.version, "1.7");
  EXPECT_EQ(doc.header_offset, 0u);
  EXPECT_EQ(doc.decode_limit, 1073741824u);
  EXPECT_TRUE(doc.file->empty());
  EXPECT_TRUE(doc.xref->table.is_rebuilt());
  EXPECT_TRUE(doc.revisions->empty());
  EXPECT_FALSE(doc.security[0] || doc.security[1]);
  EXPECT_EQ(doc.root_reference(), (cos::ObjectId{2, 0}));
  EXPECT_EQ(doc.trailer.size(), 1u);

  auto pages = doc.get_object(1);
  ASSERT_TRUE(pages->is_dictionary());
  std::string keys;
  for (const auto& e : pages->as_dictionary()->entries()) keys += "/" + e.key;
  EXPECT_EQ(keys, "/Type/Kids/Count");
  EXPECT_TRUE(pages->as_dictionary()->get("Kids")->as_array()->empty());
  EXPECT_EQ(pages->as_dictionary()->get_integer("Count"), 0);

  auto catalog = doc.get_dictionary(Object::reference(2));
  ASSERT_TRUE(catalog);
  EXPECT_EQ(catalog->get_name("Type"), "Catalog");
  EXPECT_EQ(catalog->get_reference("Pages"), (cos::ObjectId{1, 0}));
  EXPECT_EQ(doc.overlay.find(1)->as_present()->generation, 0);
  EXPECT_EQ(doc.object_numbers(), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(doc.next_number_hint, 3u);
  EXPECT_EQ(doc.add_dictionary(cos::Dictionary()), 3u);
}
