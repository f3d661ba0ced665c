#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "cos/parser.hpp"
#include "cos/serializer.hpp"
#include "cos/text_string.hpp"

using namespace quill;
using cos::Object;

namespace {

cos::Dictionary dict(std::initializer_list<std::pair<const char*, Object>> entries) {
  cos::Dictionary d;
  for (auto& [k, v] : entries) d.set(k, v);
  return d;
}

Object str(std::string_view bytes, cos::StringForm form = cos::StringForm::Literal) {
  return Object::new_string(bytes, form);
}

std::string written(const Object& o) { return cos::to_bytes(o); }

}  // namespace

TEST(Serializer, WritesEveryKindCompactly) {
  struct Case {
    Object object;
    std::string_view expected;
  } cases[] = {
      {Object(), "null"},
      {Object(true), "true"},
      {Object(false), "false"},
      {Object(0), "0"},
      {Object(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Object::reference(12, 3), "12 3 R"},
      {Object(cos::Array{}), "[]"},
      {Object(cos::Array{Object(1), Object(2.5), Object::reference(4)}), "[1 2.5 4 0 R]"},
      {Object(cos::Dictionary{}), "<<>>"},
      {Object(dict({{"Type", Object::new_name("Page")}, {"Count", Object(3)}})), "<</Type /Page/Count 3>>"},
      {Object(dict({{"A", Object(cos::Array{Object(dict({{"B", Object()}}))})}})), "<</A [<</B null>>]>>"},
  };
  for (auto& c : cases) EXPECT_EQ(written(c.object), c.expected);
}

TEST(Serializer, Reals) {
  struct Case {
    double value;
    std::string expected;
  } cases[] = {
      {3.0, "3"},
      {-0.0, "0"},
      {-2147483647.0, "-2147483647"},
      {2147483647.0, "2147483647"},
      {-2147483648.0, "-2147483648."},
      {2147483648.0, "2147483648."},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {-1.25, "-1.25"},
      {1e-7, "0.0000001"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e20, "100000000000000000000."},
      // From 2^53 on, the shortest digits that read back, not every binary digit.
      {1e23, "100000000000000000000000."},
      {-1e23, "-100000000000000000000000."},
      {9007199254740992.0, "9007199254740992."},
      {18014398509481988.0, "18014398509481988."},
      {1.5e300, "15" + std::string(299, '0') + "."},
      {std::numeric_limits<double>::infinity(), "0"},
      {-std::numeric_limits<double>::infinity(), "0"},
      {std::nan(""), "0"},
  };
  for (auto& c : cases) EXPECT_EQ(written(Object(c.value)), c.expected) << c.value;

  // Shortest round trip: every finite non-integral value reads back exactly.
  for (double v : {0.1, 1e-300, 5e-324, 1.7976931348623157e308, 123456.789, -0.000123, 1e23, 4.35e17, -7e200}) {
    std::string text = written(Object(v));
    EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    cos::parser::Cursor cur(text);
    auto back = cos::parser::parse_object(cur);
    ASSERT_TRUE(back) << text;
    ASSERT_TRUE(back->is_real()) << text;
    EXPECT_EQ(std::get<double>(back->value()), v) << text;
  }
}

TEST(Serializer, StringsChooseTheirForm) {
  struct Case {
    Object object;
    std::string_view expected;
  } cases[] = {
      {str("Hello"), "(Hello)"},
      {str("Hello", cos::StringForm::Hex), "<48656C6C6F>"},
      {str(std::string_view("\x00\x01\x02" "A", 4)), "<00010241>"},
      {str(std::string_view("ABC\x00", 4)), "(ABC\\000)"},
      {str("a\n\fb"), "(a\\n\\fb)"},
      {str("(x)"), "(\\(x\\))"},
      {str("\\"), "(\\\\)"},
      {str(""), "()"},
      {str("", cos::StringForm::Hex), "<>"},
      {str(std::string_view("\x01", 1)), "<01>"},  // an empty string counts as length 1, this one as 1
      {str("\b\t\r\x7F"), "<08090D7F>"},
      {str("abcdefg\x7F"), "(abcdefg\\177)"},
      {cos::text_string_object("Straße"), "<FEFF005300740072006100DF0065>"},
  };
  for (auto& c : cases) EXPECT_EQ(written(c.object), c.expected);
}

TEST(Serializer, NamesEscapeDelimitersAndNonPrintables) {
  struct Case {
    std::string_view name;
    std::string_view expected;
  } cases[] = {
      {"A B", "/A#20B"},
      {"#", "/#23"},
      {"\xE9", "/#E9"},
      {"", "/"},
      {"a%()/<>[]{}b", "/a#25#28#29#2F#3C#3E#5B#5D#7B#7Db"},
      {std::string_view("\0\x7F!~", 4), "/#00#7F!~"},
      {"Type", "/Type"},
  };
  for (auto& c : cases) {
    cos::Bytes out;
    cos::write_name(c.name, out);
    EXPECT_EQ(out, c.expected);
    cos::Buffer buf;
    cos::write_name(c.name, buf);
    EXPECT_EQ(std::string(buf.begin(), buf.end()), c.expected);
  }
}

TEST(Serializer, StreamsStateTheirTrueLength) {
  auto s = cos::Stream::create(dict({{"Length", Object(99)}}), std::string_view("hello"));
  Object o(s);
  EXPECT_EQ(written(o), "<</Length 5>>\nstream\nhello\nendstream");
  EXPECT_EQ(o.as_stream()->dict.get_integer("Length"), 99);  // stored dictionary untouched

  auto f = cos::Stream::create(dict({{"Filter", Object::new_name("FlateDecode")}}), std::string_view("hello"));
  EXPECT_EQ(written(Object(f)), "<</Filter /FlateDecode/Length 5>>\nstream\nhello\nendstream");

  auto in_place = cos::Stream::create(dict({{"Length", Object(1)}, {"X", Object(2)}}), std::string_view(""));
  EXPECT_EQ(written(Object(in_place)), "<</Length 0/X 2>>\nstream\n\nendstream");
}

TEST(Serializer, RemapReferences) {
  cos::ReferenceMap map{{cos::ObjectId{4, 0}, 1}};
  Object arr(cos::Array{Object::reference(4), Object::reference(4, 1), Object::reference(5)});
  EXPECT_EQ(written(arr.remap_references(map)), "[1 0 R null null]");

  auto s = cos::Stream::create(dict({{"A", Object::reference(4)}, {"B", Object(cos::Array{Object::reference(9)})}}),
                               std::string_view("data"));
  Object so(s);
  Object remapped = so.remap_references(map);
  ASSERT_TRUE(remapped.is_stream());
  EXPECT_TRUE(remapped.as_stream()->dict.eq(dict({{"A", Object::reference(1)}, {"B", Object(cos::Array{Object()})}})));
  EXPECT_EQ(remapped.as_stream()->data.buffer(), so.as_stream()->data.buffer());  // shared, not copied
  EXPECT_TRUE(Object(2.5).remap_references(map).eq(Object(2.5)));
}

namespace {

std::span<const std::uint8_t> span_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

TEST(Serializer, EnsureFileId) {
  auto kept = dict({{"ID", Object(cos::Array{str("a"), str("b")})}});
  kept.ensure_file_id(1, {});
  EXPECT_EQ(written(Object(kept)), "<</ID [(a) (b)]>>");

  // Values worked out by hand from the hash's definition.
  struct Case {
    std::uint64_t seed;
    std::string bytes;
    std::string_view hex;
  } cases[] = {
      {0, "", "CBF29CE484222325A970D7D6F6F46BCC"},
      {0x1234, "%PDF-1.7\n", "5BFD3BABC31A42E9103E483CD9676899"},
      {42, {}, "951D1E94054B0DA97A863EB8F37A283A"},  // 10000 bytes: sampled every 2nd byte
  };
  for (int i = 0; i < 10000; ++i) cases[2].bytes.push_back(static_cast<char>((i * 7) % 251));
  for (auto& c : cases) {
    auto trailer = dict({{"Size", Object(3)}, {"ID", Object(cos::Array{str("a")})}, {"Root", Object::reference(1)}});
    trailer.ensure_file_id(c.seed, span_of(c.bytes));
    std::string h(c.hex);
    EXPECT_EQ(written(Object(trailer)), "<</Size 3/ID [<" + h + "> <" + h + ">]/Root 1 0 R>>");
    auto fresh = dict({{"Size", Object(3)}});
    fresh.ensure_file_id(c.seed, span_of(c.bytes));
    EXPECT_EQ(written(Object(fresh)), "<</Size 3/ID [<" + h + "> <" + h + ">]>>");
  }
}

namespace {

// Equality up to what writing is allowed to change: an integral Real comes
// back as an Integer, and a string may come back in the other form.
bool same(const Object& a, const Object& b) {
  if (a.is_number() && b.is_number()) {
    if (a.is_integer() && b.is_integer()) return *a.as_integer() == *b.as_integer();
    return *a.as_number() == *b.as_number();
  }
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Object::Kind::String:
      return a.as_string()->bytes == b.as_string()->bytes;
    case Object::Kind::Array: {
      auto& x = *a.as_array();
      auto& y = *b.as_array();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!same(x[i], y[i])) return false;
      return true;
    }
    case Object::Kind::Dictionary:
    case Object::Kind::Stream: {
      auto& x = a.dictionary_or_stream_dict()->entries();
      auto& y = b.dictionary_or_stream_dict()->entries();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i].key != y[i].key || !same(x[i].value, y[i].value)) return false;
      return !a.is_stream() || a.as_stream()->data.eq(b.as_stream()->data);
    }
    default:
      return a.eq(b);
  }
}

// Writes, reads back and writes again. Streams are read back as the body of
// an indirect object.
std::expected<Object, std::string> read_back(const std::string& text, bool stream) {
  if (stream) {
    std::string wrapped = "1 0 obj\n" + text + "\nendobj\n";
    auto got = cos::parser::parse_indirect_object(span_of(wrapped), wrapped.size(), nullptr, 0, {});
    if (!got) return std::unexpected(got.error().message());
    return std::move(got->object);
  }
  cos::parser::Cursor cur(text);
  auto got = cos::parser::parse_object(cur);
  if (!got) return std::unexpected(got.error().message());
  cur.skip_whitespace();
  if (!cur.at_end()) return std::unexpected("trailing bytes after the object");
  return std::move(*got);
}

void expect_round_trip(const Object& given, bool exact, const std::string& label) {
  // A stream is written with its true /Length, and read back so.
  Object original = given.clone();
  if (auto* s = original.as_stream_mut()) s->dict.set("Length", Object(static_cast<std::int64_t>(s->data.size())));
  std::string first = written(original);
  auto back = read_back(first, original.is_stream());
  ASSERT_TRUE(back) << label << ": " << back.error() << "\n" << first.substr(0, 200);
  if (exact) {
    EXPECT_TRUE(back->eq(original)) << label << "\n" << first.substr(0, 200);
  } else {
    EXPECT_TRUE(same(*back, original)) << label << "\n" << first.substr(0, 200);
  }
  EXPECT_EQ(written(*back), first) << label;
}

}  // namespace

TEST(Serializer, RoundTripsThroughTheParser) {
  std::string all_bytes;
  for (int i = 0; i < 256; ++i) all_bytes.push_back(static_cast<char>(i));
  std::string awkward_name = "A B#/()<>[]{}%\x01\xFF";
  const Object objects[] = {
      Object(),
      Object(true),
      Object(std::numeric_limits<std::int64_t>::max()),
      Object(std::numeric_limits<std::int64_t>::min()),
      Object(0.1),
      Object(-2147483648.0),
      Object(1e20),
      Object(5e-324),
      str(all_bytes, cos::StringForm::Hex),
      str("line\r\nbreaks\rand (parens) \\ backslash\n"),
      str("nested ((deep)) \\)"),
      Object::new_name(awkward_name),
      Object::new_name(""),
      Object::reference(4294967295u, 65535),
      Object(cos::Array{Object(1), Object::reference(2), Object(3), Object::new_name("R"), Object(cos::Array{})}),
      Object(dict({{"", Object()}, {"K ey", Object(dict({{"N", Object(cos::Array{str("x")})}}))}})),
      Object(cos::Stream::create(dict({{"Filter", Object::new_name("X")}, {"Length", Object(1)}}),
                                 std::string_view("endstream\r\n"))),
      Object(cos::Stream::create(dict({}), all_bytes)),
  };
  int i = 0;
  for (auto& o : objects) expect_round_trip(o, true, "object " + std::to_string(i++));
  // Binary literal strings come back in hex form, integral reals as integers.
  expect_round_trip(str(all_bytes), false, "binary literal");
  EXPECT_EQ(written(str(all_bytes)).front(), '<');
  expect_round_trip(Object(cos::Array{Object(3.0), Object(-0.0)}), false, "integral reals");
}

TEST(Serializer, RoundTripsEveryObjectOfRealFiles) {
  namespace fs = std::filesystem;
  fs::path root = fs::path(QUILL_CORPUS_DIR) / "sample-files";
  if (!fs::is_directory(root)) GTEST_SKIP() << "corpus not found at " << root;
  std::vector<fs::path> files;
  for (auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  std::size_t objects = 0;
  for (auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    auto buf = std::make_shared<const cos::Buffer>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    for (auto& header : cos::parser::scan_object_headers(*buf)) {
      auto got = cos::parser::parse_indirect_object(*buf, buf->size(), buf, header.offset, {});
      if (!got) continue;  // header-like text inside stream data and the like
      ++objects;
      expect_round_trip(got->object, false, path.filename().string() + " @" + std::to_string(header.offset));
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(objects, 500u);
}
