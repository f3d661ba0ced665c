#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "cos/object.hpp"
#include "cos/text_string.hpp"

using namespace quill::cos;

namespace {

Dictionary dict(std::initializer_list<std::pair<const char*, Object>> entries) {
  Dictionary d;
  for (auto& [k, v] : entries) d.set(k, v);
  return d;
}

Object nest(Object o, int levels) {
  for (int i = 0; i < levels; ++i) o = Object(Array{o});
  return o;
}

}  // namespace

TEST(Dictionary, GetIntegerAcceptsIntegralFiniteRealsOnly) {
  struct Case {
    Object value;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {Object(std::int64_t{7}), 7},
      {Object(7.0), 7},
      {Object(7.5), std::nullopt},
      {Object(std::nan("")), std::nullopt},
      {Object(std::numeric_limits<double>::infinity()), std::nullopt},
      {Object(1e300), std::numeric_limits<std::int64_t>::max()},
      {Object(-1e300), std::numeric_limits<std::int64_t>::min()},
      {Object::new_name("7"), std::nullopt},
  };
  for (auto& c : cases) {
    Dictionary d;
    d.set("Length", c.value);
    EXPECT_EQ(d.get_integer("Length"), c.expected);
  }
}

TEST(Dictionary, SetKeepsPositionAndRemoveKeepsOrder) {
  auto d = dict({{"A", Object(1)}, {"B", Object(2)}, {"C", Object(3)}});
  d.set("A", Object(10));
  ASSERT_EQ(d.entries().front().key, "A");
  EXPECT_EQ(*d.get_integer("A"), 10);
  auto removed = d.remove("B");
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, Object(2));
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d.entries()[0].key, "A");
  EXPECT_EQ(d.entries()[1].key, "C");
  EXPECT_FALSE(d.remove("B"));
}

TEST(Dictionary, OrderTakesPartInEquality) {
  auto a = dict({{"A", Object(1)}, {"B", Object(2)}});
  auto b = dict({{"B", Object(2)}, {"A", Object(1)}});
  EXPECT_FALSE(a.eq(b));
  EXPECT_TRUE(a.eq(a.clone()));
}

TEST(Dictionary, TypedGettersAreDirectOnly) {
  auto d = dict({{"N", Object::new_name("Page")}, {"R", Object::reference(4, 1)}, {"S", Object::new_string("x")}});
  EXPECT_EQ(d.get_name("N"), "Page");
  EXPECT_EQ(d.get_name("S"), std::nullopt);
  EXPECT_EQ(d.get_reference("R"), (ObjectId{4, 1}));
  EXPECT_EQ(d.get_reference("N"), std::nullopt);
  EXPECT_TRUE(d.contains_key("S"));
  EXPECT_FALSE(d.contains_key("s"));
}

TEST(Object, EqualityFollowsVariantAndForm) {
  EXPECT_EQ(Object(0.0), Object(-0.0));
  EXPECT_NE(Object(std::nan("")), Object(std::nan("")));
  EXPECT_NE(Object(std::int64_t{1}), Object(1.0));
  EXPECT_NE(Object::new_string("a", StringForm::Literal), Object::new_string("a", StringForm::Hex));
  EXPECT_EQ(Object::reference(3, 0), Object::reference(3, 0));
  EXPECT_NE(Object::reference(3, 0), Object::reference(3, 1));
  EXPECT_EQ(ObjectId(12, 0).text(), "12 0 R");
}

TEST(Stream, DataEqualityIgnoresBufferIdentity) {
  auto a = Stream::create(Dictionary{}, std::string_view("abc"));
  auto b = Stream::create(Dictionary{}, std::string_view("abc"));
  EXPECT_TRUE(a.eq(b));
  // A range past its buffer reads as empty and equals no data.
  Stream broken(Dictionary{}, SharedBytes(a.data.buffer(), 1, 99));
  EXPECT_TRUE(broken.data.empty());
  EXPECT_TRUE(broken.eq(Stream::create(Dictionary{}, std::string_view(""))));
  // Cloning shares the buffer.
  Object o(a);
  Object c = o.clone();
  EXPECT_EQ(c.as_stream()->data.buffer(), a.data.buffer());
}

TEST(Stream, FilterChainPairsParametersByNamePosition) {
  Dictionary parms;
  parms.set("Predictor", Object(12));
  parms.set("Columns", Object(5.0));
  Dictionary d;
  d.set("Filter", Object(Array{Object::new_name("Crypt"), Object::new_name("FlateDecode")}));
  d.set("DecodeParms", Object(Array{Object(), Object(parms)}));
  Stream s(d, {});
  auto chain = s.filter_chain();
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0].filter.kind, quill::filters::Filter::Kind::FlateDecode);
  EXPECT_EQ(chain[0].predictor, 12);
  EXPECT_EQ(chain[0].columns, 5);
  EXPECT_EQ(chain[0].colors, 1);

  // Non-name elements of /Filter don't shift the pairing; a reference /Filter
  // gives no chain at all.
  d.set("Filter", Object(Array{Object(3), Object::new_name("LZWDecode")}));
  d.set("DecodeParms", Object(Array{Object(parms)}));
  chain = Stream(d, {}).filter_chain();
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0].predictor, 12);
  d.set("Filter", Object::reference(5));
  EXPECT_TRUE(Stream(d, {}).filter_chain().empty());
}

TEST(Stream, FlateRoundTripAndRawCopy) {
  std::string text(1000, 'q');
  auto s = Stream::new_flate(dict({{"DecodeParms", Object(Dictionary{})}}), std::string_view(text));
  EXPECT_EQ(s.dict.get_name("Filter"), "FlateDecode");
  EXPECT_FALSE(s.dict.contains_key("DecodeParms"));
  auto out = s.decode_strict();
  ASSERT_TRUE(out) << out.error().message();
  EXPECT_EQ(std::string(out->begin(), out->end()), text);

  Dictionary ref;
  ref.set("Filter", Object::reference(9));
  auto raw = Stream::create(ref, std::string_view("xyz")).decode_lenient(10);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->size(), 3u);
  auto over = Stream::create(Dictionary{}, std::string_view("xyz")).decode_lenient(2);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(),
            "stream data could not be decoded: decoded output exceeds the limit of 2 bytes");
}

TEST(Object, OwnedDataSizeStopsAtDepthFive) {
  Object s = Object::new_string("0123456789");
  EXPECT_EQ(nest(s, 4).owned_data_size(nullptr), 10u);
  EXPECT_EQ(nest(s, 5).owned_data_size(nullptr), 0u);
  auto file = std::make_shared<const Buffer>(Buffer(50, 'x'));
  Object in_file(Stream(Dictionary{}, SharedBytes(file, 0, 50)));
  EXPECT_EQ(in_file.owned_data_size(file.get()), 0u);
  EXPECT_EQ(in_file.owned_data_size(nullptr), 50u);
}

TEST(TextString, EncodeChoosesAsciiOrUtf16) {
  auto o = text_string_object("Stra\xC3\x9F" "e");
  EXPECT_EQ(o.as_string()->bytes, std::string("\xFE\xFF\0S\0t\0r\0a\0\xDF\0e", 14));
  EXPECT_EQ(o.as_string()->form, StringForm::Literal);
  EXPECT_EQ(text_string_object("a\tb").as_string()->bytes, "a\tb");
  // Characters above U+FFFF become surrogate pairs.
  EXPECT_EQ(encode_text_string("\xF0\x9F\x98\x80"), std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6));
}

TEST(TextString, DecodeRulesInOrder) {
  struct Case {
    std::string bytes;
    std::string text;
  } cases[] = {
      {std::string("\xFE\xFF\0\x41\xD8\0", 6), "A\xEF\xBF\xBD"},
      {"Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"Caf\xE9", "Caf\xC3\xA9"},
      {"\x18", "\xCB\x98"},
      {std::string("\xFE\xFF\xFE\xFF\0\x41", 6), "A"},
      {"\x9F", "\xEF\xBF\xBD"},
      {"\xA0", "\xE2\x82\xAC"},
      {"\xEF\xBB\xBF" "A\xFF", "A\xEF\xBF\xBD"},
      // A high surrogate followed by a non-surrogate: U+FFFD, then that unit.
      {std::string("\xFE\xFF\xD8\x00\x00\x42", 6), "\xEF\xBF\xBD" "B"},
      {std::string("\xFE\xFF\0\x41\x42", 5), "A"},
  };
  for (auto& c : cases) EXPECT_EQ(decode_text_string(c.bytes), c.text) << c.bytes;
}
