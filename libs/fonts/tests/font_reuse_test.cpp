#include "fonts/font_reuse.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "fonts/type0_writer.hpp"
#include "test_objects.hpp"
#include "test_truetype.hpp"

using namespace quill;
using namespace quill::fonts::test_support;

namespace {

std::vector<std::uint8_t> small_font() {
  TestTrueType font;
  font.glyphs = {{false, 500}, {true, 600}, {true, 700}};
  font.unicode_cmap = {{'a', 1}, {'b', 2}};
  return build_truetype(font);
}

std::vector<std::uint8_t> decoded(const cos::Document& doc, const cos::Object* object) {
  return fonts::decoded_stream_bytes(doc, object).value();
}

// A document with one written font, and what a search for it is given.
struct Fixture {
  TestDocument t;
  cos::Dictionary resources;
  std::vector<std::uint8_t> font = small_font();
  std::vector<std::uint8_t> to_unicode, glyph_data;
  cos::Object value;
  cos::ObjectId file;

  Fixture() {
    auto key = fonts::write_type0_font(t.doc, resources, font, "Reused",
                                       std::vector<fonts::ShapedGlyph>{{"a", 1}, {"b", 2}});
    value = resources.get(*key)->clone();
    auto parts = fonts::written_font_parts(t.doc, *key, value).value();
    to_unicode = decoded(t.doc, parts.type0.get("ToUnicode"));
    glyph_data = decoded(t.doc, parts.cid_font.get("CIDToGIDMap"));
    file = *parts.font_file.as_reference();
  }

  std::optional<std::string> find(const std::vector<cos::DictEntry>& entries) const {
    return fonts::find_written_font(t.doc, entries, "Reused", font, glyph_data, to_unicode);
  }
};

std::vector<cos::DictEntry> entries_with(const cos::Object& value, std::size_t at, std::size_t total) {
  std::vector<cos::DictEntry> entries;
  for (std::size_t i = 0; i < total; ++i) {
    entries.push_back({fmt::format("BFFull{}", i), i == at ? value.clone() : cos::Object(1)});
  }
  return entries;
}

TEST(FontReuse, OnlyTheFirst256CandidatesCount) {
  Fixture f;
  EXPECT_EQ(f.find(entries_with(f.value, 255, 300)), "BFFull255");
  EXPECT_FALSE(f.find(entries_with(f.value, 279, 300)));
  EXPECT_FALSE(fonts::find_font_file_in_resources(f.t.doc, entries_with(f.value, 279, 300), f.font));
  // Entries that are not candidates do not use up the budget.
  auto entries = entries_with(f.value, 255, 256);
  entries.insert(entries.begin(), {"F1", cos::Object(1)});
  EXPECT_EQ(f.find(entries), "BFFull255");
}

TEST(FontReuse, KeysAndFieldsThatMustMatch) {
  Fixture f;
  EXPECT_FALSE(f.find({{"BFFul", f.value.clone()}}));
  EXPECT_FALSE(f.find({{"bffull0", f.value.clone()}}));
  EXPECT_EQ(f.find({{"BFFull", f.value.clone()}}), "BFFull");
  EXPECT_FALSE(fonts::find_written_font(f.t.doc, {{"BFFull0", f.value.clone()}}, "Other", f.font, f.glyph_data,
                                        f.to_unicode));
  auto other_text = f.to_unicode;
  other_text.back() = ' ';
  EXPECT_FALSE(fonts::find_written_font(f.t.doc, {{"BFFull0", f.value.clone()}}, "Reused", f.font, f.glyph_data,
                                        other_text));
  EXPECT_FALSE(fonts::find_written_font(f.t.doc, {{"BFFull0", f.value.clone()}}, "Reused", f.font, f.to_unicode,
                                        f.to_unicode));
  auto other_font = f.font;
  other_font.back() ^= 1;
  EXPECT_FALSE(fonts::find_written_font(f.t.doc, {{"BFFull0", f.value.clone()}}, "Reused", other_font,
                                        f.glyph_data, f.to_unicode));
  EXPECT_FALSE(fonts::written_font_parts(f.t.doc, "BFFull0", cos::Object(1)));
}

TEST(FontReuse, StreamsWithoutTheMarkAreNeverReused) {
  Fixture f;
  auto stream = *f.t.doc.get_object(f.file.number)->as_stream();
  stream.dict.remove("BFFullFont");
  f.t.doc.set_object(f.file.number, 0, cos::Object(stream));
  EXPECT_FALSE(f.find({{"BFFull0", f.value.clone()}}));
  EXPECT_FALSE(fonts::find_font_file_in_resources(f.t.doc, {{"BFFull0", f.value.clone()}}, f.font));
  EXPECT_FALSE(fonts::find_font_file_in_document(f.t.doc, f.font));
}

TEST(FontReuse, Length1MustEqualTheFileLength) {
  TestDocument t;
  const std::string data(1000, 'x');
  const std::vector<std::uint8_t> bytes(data.begin(), data.end());
  const cos::Object length_ref = t.add(cos::Object(1000));
  struct Case {
    const char* label;
    std::optional<cos::Object> length;
    bool marked;
    bool matches;
  };
  const Case cases[] = {
      {"integer", cos::Object(1000), true, true},
      {"1000.0", cos::Object(1000.0), true, true},
      {"1000.5", cos::Object(1000.5), true, false},
      {"999", cos::Object(999), true, false},
      {"reference", length_ref, true, true},
      {"name", cos::Object::new_name("1000"), true, false},
      {"missing", std::nullopt, true, false},
      {"unmarked", cos::Object(1000), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    cos::Dictionary dict;
    if (c.length) dict.set("Length1", c.length->clone());
    if (c.marked) dict.set("BFFullFont", cos::Object(true));
    const cos::Stream stream = cos::Stream::new_flate(std::move(dict), data);
    EXPECT_EQ(fonts::font_file_stream_matches(t.doc, stream, bytes), c.matches);
  }
}

TEST(FontReuse, DocumentScanFindsUnreferencedStreamsAmongTheFirst8192) {
  TestDocument t;
  const auto font = small_font();
  const cos::ObjectId file = fonts::write_font_file_stream(t.doc, font, false);
  EXPECT_EQ(fonts::find_font_file_in_document(t.doc, font), file);

  TestDocument late;
  for (int i = 0; i < 8192; ++i) late.add(cos::Object(i));
  fonts::write_font_file_stream(late.doc, font, false);
  EXPECT_FALSE(fonts::find_font_file_in_document(late.doc, font));
}

TEST(FontReuse, DecodedStreamBytes) {
  TestDocument t;
  EXPECT_FALSE(fonts::decoded_stream_bytes(t.doc, nullptr));
  const cos::Object not_stream = t.add(cos::Object(1));
  EXPECT_FALSE(fonts::decoded_stream_bytes(t.doc, &not_stream));
  const cos::Object flate = t.add(quill::fonts::test_support::flate("hello"));
  EXPECT_EQ(fonts::decoded_stream_bytes(t.doc, &flate), (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}));
}

}  // namespace
