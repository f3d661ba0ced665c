#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cos/keyword_index.hpp"
#include "cos/parser.hpp"

using namespace quill;
using cos::Object;
using cos::parser::Cursor;

namespace {

cos::Dictionary dict(std::initializer_list<std::pair<const char*, Object>> entries) {
  cos::Dictionary d;
  for (auto& [k, v] : entries) d.set(k, v);
  return d;
}

Object str(std::string_view bytes, cos::StringForm form = cos::StringForm::Literal) {
  return Object::new_string(bytes, form);
}

std::span<const std::uint8_t> span_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

cos::BufferPtr buffer_of(std::string_view s) { return std::make_shared<const cos::Buffer>(s.begin(), s.end()); }

std::string syntax_text(const cos::Error& e) {
  auto* s = std::get_if<cos::Error::Syntax>(&e.detail);
  return s ? s->message + " @" + std::to_string(s->offset) : e.message();
}

std::expected<cos::parser::IndirectObject, cos::Error> indirect(const cos::BufferPtr& buf, std::size_t offset = 0,
                                                                const cos::parser::LengthResolver& resolver = {}) {
  return cos::parser::parse_indirect_object(*buf, buf->size(), buf, offset, resolver);
}

}  // namespace

TEST(Cursor, WhitespaceCommentsTokensAndKeywords) {
  Cursor c(std::string_view(" \t%comment\r\n\f\0abc/def obj1 obj", 30));
  c.skip_whitespace();
  EXPECT_EQ(c.position(), 14u);
  EXPECT_EQ(c.read_token(), "abc");
  EXPECT_EQ(c.read_token(), "");  // at a delimiter
  c.advance();
  EXPECT_EQ(c.read_token(), "def");
  EXPECT_FALSE(c.match_keyword("obj"));  // "obj1" is a longer token
  EXPECT_EQ(c.position(), 22u);          // but the whitespace was skipped
  c.read_token();
  EXPECT_TRUE(c.match_keyword("obj"));  // followed by the end
  EXPECT_TRUE(c.at_end());

  Cursor d("endstream>>");
  EXPECT_TRUE(d.match_keyword("endstream"));  // followed by a delimiter
  EXPECT_EQ(d.position(), 9u);
}

TEST(ParseObject, ReadsEveryKindOfValue) {
  struct Case {
    std::string_view input;
    Object expected;
  } cases[] = {
      {"null", Object()},
      {"true", Object(true)},
      {"false", Object(false)},
      {"42", Object(42)},
      {"-17", Object(-17)},
      {"[1 2 R]", Object(cos::Array{Object::reference(1, 2)})},
      {"[1 2]", Object(cos::Array{Object(1), Object(2)})},
      {"5 70000 R", Object::reference(5, 65535)},
      {"5 99999999999 R", Object::reference(5, 0)},
      {"4294967295 0 R", Object::reference(4294967295u, 0)},
      {"[4294967296 0]", Object(cos::Array{Object(std::int64_t{4294967296}), Object(0)})},
      {"<< /A 1 /B >>", Object(dict({{"A", Object(1)}, {"B", Object()}}))},
      {"<< /A 1 junk 2 /B 3 >>", Object(dict({{"A", Object(1)}, {"B", Object(3)}}))},
      {"<</A 1/A 2/B 3>>", Object(dict({{"A", Object(2)}, {"B", Object(3)}}))},
      {"<</A<</B[1 0 R]>>>>", Object(dict({{"A", Object(dict({{"B", Object(cos::Array{Object::reference(1)})}}))}}))},
      {"(a\\\\b)", str("a\\b")},
      {"(a\\053)", str("a+")},
      {"(\\0053)", str(std::string_view("\x05" "3", 2))},
      {"(\\777)", str("\xFF")},
      {"(line1\\\r\nline2)", str("line1line2")},
      {"(x\r\ny)", str("x\ny")},
      {"(x\ry)", str("x\ny")},
      {"(x\ny)", str("x\ny")},
      {"(a(b)c)", str("a(b)c")},
      {"(\\b\\f\\n\\r\\t\\q\\(\\))", str("\b\f\n\r\tq()")},
      {"<41 4>", str("A@", cos::StringForm::Hex)},
      {"<ABC>", str("\xAB\xC0", cos::StringForm::Hex)},
      {"<>", str("", cos::StringForm::Hex)},
      {"/A#20B", Object::new_name("A B")},
      {"/A#2 ", Object::new_name("A#2")},
      {"/#00x", Object::new_name(std::string_view("\0x", 2))},
      {"/", Object::new_name("")},
      {"1.2.3", Object(1.2)},
      {"+.5", Object(0.5)},
      {"--2.5", Object(-2.5)},
      {".", Object(0.0)},
      {"-.", Object(0.0)},
      {"5.e", Object(5.0)},
      {"1.5e2x", Object(150.0)},
      {"--5", Object(-5)},
      {"++7", Object(7)},
      {"5e3", Object(5000.0)},
      {"99999999999999999999", Object(1e20)},
      {"-99999999999999999999", Object(-1e20)},
      {"1e400", Object(std::numeric_limits<double>::infinity())},
      {"1e-400", Object(0.0)},
      {"-inf", Object(-std::numeric_limits<double>::infinity())},
  };
  for (auto& c : cases) {
    Cursor cur(c.input);
    auto got = cos::parser::parse_object(cur);
    ASSERT_TRUE(got) << c.input << ": " << got.error().message();
    EXPECT_TRUE(got->eq(c.expected)) << c.input;
  }
}

TEST(ParseObject, RepeatedKeysKeepFirstPositionAndLastValue) {
  // Small and large dictionaries alike.
  for (int keys : {3, 100, 5000}) {
    std::string text = "<<";
    for (int round = 0; round < 2; ++round)
      for (int k = 0; k < keys; ++k) text += "/K" + std::to_string(k) + " " + std::to_string(round * 100000 + k) + " ";
    text += ">>";
    Cursor cur(text);
    auto got = cos::parser::parse_object(cur);
    ASSERT_TRUE(got);
    auto& entries = got->as_dictionary()->entries();
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(keys));
    for (int k = 0; k < keys; ++k) {
      EXPECT_EQ(entries[k].key, "K" + std::to_string(k));
      EXPECT_TRUE(entries[k].value.eq(Object(100000 + k)));
    }
  }
}

TEST(ParseObject, ReferenceLookAheadBacktracks) {
  struct Case {
    std::string_view input;
    Object expected;
    std::size_t position;
  } cases[] = {
      {"12 0 R", Object::reference(12), 6},
      {"12 0 Rx", Object(12), 2},           // R must stand alone
      {"12 0", Object(12), 2},              // no R
      {"12 +0 R", Object(12), 2},           // generation must be digits
      {"12 0 obj", Object(12), 2},          //
      {"4294967296 0 R", Object(std::int64_t{4294967296}), 10},
      {"1.0 0 R", Object(1.0), 3},          // reals never start references
      {"12 %c\n 3 %d\n R", Object::reference(12, 3), 14},
  };
  for (auto& c : cases) {
    Cursor cur(c.input);
    auto got = cos::parser::parse_object(cur);
    ASSERT_TRUE(got) << c.input;
    EXPECT_TRUE(got->eq(c.expected)) << c.input;
    EXPECT_EQ(cur.position(), c.position) << c.input;
  }
}

TEST(ParseObject, FailuresCarryExactMessagesAndOffsets) {
  struct Case {
    std::string_view input;
    std::string_view expected;
  } cases[] = {
      {"", "unexpected end of data @0"},
      {"  % only a comment", "unexpected end of data @18"},
      {"(abc", "unterminated string @4"},
      {"(abc\\", "unterminated string @5"},
      {"(a(b)", "unterminated string @5"},
      {"<41", "unterminated hex string @3"},
      {"<4G>", "invalid hex digit @3"},
      {"< 41 % 42>", "invalid hex digit @6"},
      {"[1 2", "unterminated array @4"},
      {"<</A 1", "unterminated dictionary @6"},
      {"<</A", "unexpected end of data @4"},
      {"<< /A ) >>", "unexpected byte 0x29 @6"},
      {"[1 ) 2]", "unexpected byte 0x29 @3"},
      {"}", "unexpected byte 0x7d @0"},
      {"[-1 0 R]", "unexpected keyword R @6"},
      {"[4294967296 0 R]", "unexpected keyword R @14"},
      {"  junk", "unexpected keyword junk @2"},
      {"ab\xFF" "c", "unexpected keyword ab\xEF\xBF\xBD" "c @0"},
      {"---5", "bad number ---5 @0"},
      {"1e", "bad number 1e @0"},
      {"+", "bad number + @0"},
      {"-", "bad number - @0"},
      {"12abc", "bad number 12abc @0"},
      {" 1\xFF", "bad number @3"},
  };
  for (auto& c : cases) {
    Cursor cur(c.input);
    auto got = cos::parser::parse_object(cur);
    ASSERT_FALSE(got) << c.input;
    EXPECT_EQ(syntax_text(got.error()), c.expected) << c.input;
  }
}

TEST(ParseObject, DepthLimitSkipsTooDeepContentInsideArrays) {
  std::string input = std::string(200, '[') + std::string(200, ']');
  Cursor cur(input);
  auto got = cos::parser::parse_object(cur);
  ASSERT_TRUE(got) << got.error().message();
  // 129 arrays are read; the deeper brackets are dropped byte by byte.
  int levels = 0;
  const Object* o = &*got;
  while (o->as_array()) {
    ++levels;
    if (o->as_array()->empty()) break;
    ASSERT_EQ(o->as_array()->size(), 1u);
    o = &o->as_array()->front();
  }
  EXPECT_EQ(levels, 129);
  EXPECT_EQ(cur.position(), 200u + 129u);  // 71 closing brackets stay unread

  Cursor deep(input);
  auto too_deep = cos::parser::parse_object(deep, 129);
  ASSERT_FALSE(too_deep);
  EXPECT_EQ(syntax_text(too_deep.error()), "nesting too deep @0");
  EXPECT_EQ(deep.position(), 0u);

  // Dictionaries pass the failure of a value up.
  std::string dicts;
  for (int i = 0; i < 130; ++i) dicts += "<</A ";
  dicts += "1";
  for (int i = 0; i < 130; ++i) dicts += ">>";
  Cursor dc(dicts);
  auto d = cos::parser::parse_object(dc);
  ASSERT_FALSE(d);
  EXPECT_EQ(syntax_text(d.error()), "nesting too deep @" + std::to_string(129 * 5));
}

TEST(ParseObject, HostileNestingNeverExhaustsTheStack) {
  std::string input(1'000'000, '[');
  Cursor cur(input);
  auto got = cos::parser::parse_object(cur);
  ASSERT_FALSE(got);
  EXPECT_EQ(syntax_text(got.error()), "unterminated array @1000000");
}

// A dictionary whose >> is missing stops at the first keyword that only
// stands between objects, as if it had run to the end; so does an array while
// it skips content nested too deep. Elsewhere the usual rules hold.
TEST(ParseObject, StructuralKeywordsEndUnterminatedDictionariesAndArrays) {
  const std::string deep_array = std::string(129, '[');
  const std::string deep_dict = [] {
    std::string s;
    for (int i = 0; i < 130; ++i) s += "<<";
    return s;
  }();
  struct Case {
    std::string input;
    std::string expected;  // error text, or "ok"
  } cases[] = {
      {"<< /A 1 obj >>", "unterminated dictionary"},
      {"<< /A 1 endobj 2 0 obj << /B 2 >> >>", "unterminated dictionary"},
      {"<< /A 1 stream\ndata >>", "unterminated dictionary"},
      {"<< /A 1 endstream >>", "unterminated dictionary"},
      {"<< /A 1 xref >>", "unterminated dictionary"},
      {"<< /A 1 trailer << >> >>", "unterminated dictionary"},
      {"<< /A 1 startxref 9 >>", "unterminated dictionary"},
      {"[ << /A 1 obj ] >>", "unterminated dictionary"},
      {"<< /A << /B 1 obj >> >>", "unterminated dictionary"},
      {"<< /A 1 objx startxrefs Obj >>", "ok"},  // other tokens are stray values
      {"<< /A obj >>", "unexpected keyword obj"},  // a value fails the dictionary
      {"[1 obj 2]", "unexpected keyword obj"},     // an element fails the array
      {deep_array + " 1 2 endobj ]", "unterminated array"},
      {deep_array + " (endobj) ]", "unterminated array"},
      {deep_array + " xobj objx " + std::string(129, ']'), "ok"},
      {deep_dict + " 1 0 obj >>", "unterminated dictionary"},
  };
  for (const Case& c : cases) {
    Cursor cur(c.input);
    auto got = cos::parser::parse_object(cur);
    if (c.expected == "ok") {
      EXPECT_TRUE(got) << c.input << ": " << got.error().message();
      continue;
    }
    ASSERT_FALSE(got) << c.input;
    std::string text = syntax_text(got.error());
    EXPECT_EQ(text.substr(0, text.find(" @")), c.expected) << c.input;
    if (c.expected.starts_with("unterminated")) {
      EXPECT_EQ(text, c.expected + " @" + std::to_string(c.input.size())) << c.input;
      EXPECT_EQ(cur.position(), c.input.size()) << c.input;
    }
  }

  // A stray keyword that is not structural is still dropped.
  Cursor ok("<< /A 1 objx /B 2 >>");
  auto got = cos::parser::parse_object(ok);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->eq(Object(dict({{"A", Object(1)}, {"B", Object(2)}}))));

  // A failed dictionary leaves the cursor at the end, so an endobj after it
  // does not turn the object into null.
  auto buf = buffer_of("3 0 obj << /A 1 endobj\n4 0 obj << /B 2 >> endobj\n");
  auto three = indirect(buf);
  ASSERT_FALSE(three);
  EXPECT_EQ(syntax_text(three.error()), "unterminated dictionary @" + std::to_string(buf->size()));
}

TEST(ParseObject, LongRunsOfOpeningBracketsStayCheap) {
  // 128 levels are read; the deeper brackets are skipped one byte at a time.
  const std::size_t mib = std::size_t{1} << 20;
  struct Case {
    char byte;
    std::string_view expected;
  } cases[] = {{'<', "unterminated dictionary"}, {'[', "unterminated array"}, {'(', "unterminated string"}};
  for (const Case& c : cases) {
    std::string input(mib, c.byte);
    Cursor cur(input);
    auto got = cos::parser::parse_object(cur);
    ASSERT_FALSE(got) << c.byte;
    EXPECT_EQ(syntax_text(got.error()), std::string(c.expected) + " @" + std::to_string(mib)) << c.byte;
  }
  // Closed again: the stray dictionaries inside are dropped.
  std::string closed = std::string(mib, '<') + std::string(mib, '>');
  Cursor cur(closed);
  auto got = cos::parser::parse_object(cur);
  ASSERT_TRUE(got) << got.error().message();
  EXPECT_TRUE(got->eq(Object(cos::Dictionary())));
  EXPECT_EQ(cur.position(), mib + 2 * 129);
}

TEST(ParseIndirectObject, ReadsHeaderObjectAndTolerance) {
  struct Case {
    std::string_view input;
    std::uint32_t number;
    std::uint16_t generation;
    Object expected;
  } cases[] = {
      {"3 0 obj ) endobj", 3, 0, Object()},
      {"3 0 obj 42", 3, 0, Object(42)},
      {"  7 2 obj <</A 1>> endobj", 7, 2, Object(dict({{"A", Object(1)}}))},
      {"+8 +1 obj true", 8, 1, Object(true)},
      {"99999999999 70000 obj null", 4294967295u, 65535, Object()},
      {"1 0 obj%c\n(x)", 1, 0, str("x")},
  };
  for (auto& c : cases) {
    auto got = indirect(buffer_of(c.input));
    ASSERT_TRUE(got) << c.input << ": " << got.error().message();
    EXPECT_EQ(got->number, c.number) << c.input;
    EXPECT_EQ(got->generation, c.generation) << c.input;
    EXPECT_TRUE(got->object.eq(c.expected)) << c.input;
  }
}

TEST(ParseIndirectObject, HeaderFailures) {
  struct Case {
    std::string_view input;
    std::size_t offset;
    std::string_view expected;
  } cases[] = {
      {"x 0 obj 1", 0, "expected object header @0"},
      {"1 obj 1", 0, "expected object header @0"},
      {"1 -1 obj 1", 0, "expected object header @0"},
      {"99999999999999999999 0 obj 1", 0, "expected object header @0"},
      {"1 0  objx 1", 0, "expected 'obj' @5"},
      {"1 0 obj", 0, "unexpected end of data @7"},
      {"1 0 obj ) 2", 0, "unexpected byte 0x29 @8"},
      {"", 40, "expected object header @40"},
  };
  for (auto& c : cases) {
    auto got = indirect(buffer_of(c.input), c.offset);
    ASSERT_FALSE(got) << c.input;
    EXPECT_EQ(syntax_text(got.error()), c.expected) << c.input;
  }
}

TEST(ParseIndirectObject, StreamLengthFromDictionaryResolverOrSearch) {
  const std::string body = "stream\r\nhello\r\nendstream endobj";
  struct Case {
    std::string dict;
    std::optional<std::int64_t> resolved;
    std::string_view data;
  } cases[] = {
      {"<</Length 5>>", {}, "hello"},
      {"<</Length 99>>", {}, "hello"},       // wrong: searched, CR LF trimmed
      {"<</Length 7>>", {}, "hello\r\n"},    // endstream follows after whitespace
      {"<</Length 6>>", {}, "hello\r"},      // LF then endstream: accepted
      {"<</Length -1>>", {}, "hello"},
      {"<</Length 5.0>>", {}, "hello"},      // not an Integer: searched
      {"<</Length 9 0 R>>", 5, "hello"},
      {"<</Length 9 0 R>>", 3, "hello"},     // resolved but wrong
      {"<</Length 9 0 R>>", std::nullopt, "hello"},
      {"<<>>", {}, "hello"},
  };
  for (auto& c : cases) {
    std::string input = "1 0 obj " + c.dict + " " + body;
    auto buf = buffer_of(input);
    int calls = 0;
    auto resolver = [&](std::uint32_t n, std::uint16_t g) -> std::optional<std::int64_t> {
      ++calls;
      EXPECT_EQ(n, 9u);
      EXPECT_EQ(g, 0u);
      return c.resolved;
    };
    auto got = indirect(buf, 0, resolver);
    ASSERT_TRUE(got) << input << ": " << got.error().message();
    auto* s = got->object.as_stream();
    ASSERT_TRUE(s) << input;
    EXPECT_EQ(s->data.view(), c.data) << input;
    EXPECT_EQ(s->dict.get_integer("Length"), static_cast<std::int64_t>(c.data.size())) << input;
    // The data is a range of the file buffer, never a copy.
    EXPECT_EQ(s->data.buffer(), buf) << input;
  }
}

TEST(ParseIndirectObject, StreamDataStartAndFailures) {
  struct Case {
    std::string_view input;
    std::string_view data;  // or the error
    bool ok;
  } cases[] = {
      {"1 0 obj <<>> stream \t\nabc\nendstream", "abc", true},
      {"1 0 obj <<>> stream\rabc\rendstream", "abc", true},
      {"1 0 obj <<>> stream\n\nabc\n\nendstream", "\nabc\n", true},
      {"1 0 obj <<>> stream  abc endstream", "  abc ", true},  // no end-of-line: spaces are data
      {"1 0 obj <<>> stream\nabcendstream", "abc", true},         // plain byte search
      {"1 0 obj <</Length 3>>\nstream\nabc", "stream without endstream @29", false},
      {"1 0 obj <</Length 0>> stream\nendstrea", "stream without endstream @29", false},
      {"1 0 obj <<>> stream\n", "stream without endstream @20", false},
      {"1 0 obj [1] stream\nabc", "", true},  // only dictionaries have streams
  };
  for (auto& c : cases) {
    auto got = indirect(buffer_of(c.input));
    if (!c.ok) {
      ASSERT_FALSE(got) << c.input;
      EXPECT_EQ(syntax_text(got.error()), c.data) << c.input;
      continue;
    }
    ASSERT_TRUE(got) << c.input << ": " << got.error().message();
    if (c.data.empty()) {
      EXPECT_TRUE(got->object.is_array());
      continue;
    }
    ASSERT_TRUE(got->object.is_stream()) << c.input;
    EXPECT_EQ(got->object.as_stream()->data.view(), c.data) << c.input;
  }
}

TEST(ParseIndirectObject, WithoutFileBufferCopiesAndHonoursEnd) {
  std::string input = "1 0 obj <</Length 3>> stream\nabc\nendstream\n2 0 obj <<>> stream\nxyz\nendstream";
  // Without a file buffer the data is copied.
  auto got = cos::parser::parse_indirect_object(span_of(input), input.size(), nullptr, 0, {});
  ASSERT_TRUE(got);
  EXPECT_EQ(got->object.as_stream()->data.view(), "abc");
  EXPECT_NE(got->object.as_stream()->data.buffer()->data(), span_of(input).data());

  // The search never passes `end`.
  auto second = input.find("2 0 obj");
  auto cut = cos::parser::parse_indirect_object(span_of(input), input.size() - 2, nullptr, second, {});
  ASSERT_FALSE(cut);
  EXPECT_EQ(syntax_text(cut.error()), "stream without endstream @" + std::to_string(second + 20));

  // A view that starts inside the file buffer gives ranges of that buffer.
  auto buf = buffer_of("%junk\n" + input);
  std::span<const std::uint8_t> view(buf->data() + 6, input.size());
  auto shifted = cos::parser::parse_indirect_object(view, view.size(), buf, second, {});
  ASSERT_TRUE(shifted) << shifted.error().message();
  auto& data = shifted->object.as_stream()->data;
  EXPECT_EQ(data.view(), "xyz");
  EXPECT_EQ(data.buffer(), buf);
  EXPECT_EQ(data.start(), 6 + second + 20);
}

TEST(ScanObjectHeaders, FindsHeadersAfterWhitespaceOrGreaterThan) {
  std::string_view input =
      "12 0 obj\n<<>>endobj\n"      // 0
      "<<>>13 1 obj 1\n"            // 20: after '>'
      "x14 0 obj\n"                 // after a letter: no
      "99999999999 0 obj\n"         // number too large: skipped
      "15 70000 obj\n"              // generation too large: 0
      "16 0 objx 17 %c\n 2 obj";
  auto headers = cos::parser::scan_object_headers(span_of(input));
  ASSERT_EQ(headers.size(), 4u);
  EXPECT_EQ(headers[0], (cos::parser::ObjectHeader{0, 12, 0, 8}));
  EXPECT_EQ(headers[1], (cos::parser::ObjectHeader{24, 13, 1, 32}));
  EXPECT_EQ(headers[2].number, 15u);
  EXPECT_EQ(headers[2].generation, 0u);
  EXPECT_EQ(headers[3].number, 17u);
  EXPECT_EQ(headers[3].generation, 2u);
  EXPECT_EQ(headers[3].end, input.size());
}

namespace {

// The whole-file search done the slow way: every needle, parsed header.
std::vector<std::size_t> brute_force_headers(std::string_view text, std::uint32_t n) {
  std::vector<std::size_t> out;
  std::string needle = std::to_string(n) + " ";
  for (auto p = text.find(needle); p != std::string_view::npos; p = text.find(needle, p + 1)) {
    if (p > 0 && !cos::parser::is_whitespace(static_cast<std::uint8_t>(text[p - 1]))) continue;
    Cursor c(text, p);
    c.skip_whitespace();
    auto t1 = c.read_token();
    c.skip_whitespace();
    auto t2 = c.read_token();
    if (!t2.empty() && t2[0] == '+') t2.remove_prefix(1);
    bool digits = !t2.empty() && t2.find_first_not_of("0123456789") == std::string_view::npos && t2.size() < 20;
    if (t1 == needle.substr(0, needle.size() - 1) && digits && c.match_keyword("obj")) out.push_back(p);
  }
  return out;
}

}  // namespace

TEST(KeywordIndex, AnswersEqualForwardSearches) {
  std::string text =
      "1 0 obj <<>> stream\nendstreamendstream\n 1 0 obj\n2 0 obj 01 0 obj\t1 %x\n +3 obj x1 0 obj "
      "11 0 obj 1 0 obj1 1 0 objx 1 1  0 obj 0 0 obj\nendstream 4294967295 0 obj 4294967296 0 obj";
  auto buf = buffer_of(text);
  auto index = cos::KeywordIndex::for_buffer(buf);
  ASSERT_TRUE(index);
  EXPECT_EQ(cos::KeywordIndex::for_buffer(buf), index);  // one per buffer
  EXPECT_TRUE(index->indexes(buf));
  EXPECT_FALSE(index->indexes(buffer_of(text)));

  for (std::size_t p = 0; p <= text.size() + 1; ++p) {
    auto at = text.find("endstream", p);
    auto got = index->find_endstream(p);
    if (at == std::string::npos) {
      EXPECT_FALSE(got) << p;
    } else {
      EXPECT_EQ(got, at) << p;
    }
  }
  for (std::uint32_t n : {0u, 1u, 2u, 3u, 11u, 4294967295u}) {
    auto offsets = index->header_offsets(n);
    EXPECT_EQ(std::vector<std::size_t>(offsets.begin(), offsets.end()), brute_force_headers(text, n)) << n;
  }
  EXPECT_EQ(index->header_offsets(1).size(), 4u);
  EXPECT_EQ(index->endstream_count(), 3u);

  // Every offset really starts a header that parse_indirect_object reads.
  for (auto p : index->header_offsets(1)) {
    auto got = cos::parser::parse_indirect_object(*buf, buf->size(), buf, p, {});
    if (got) {
      EXPECT_EQ(got->number, 1u);
    } else {
      EXPECT_EQ(got.error().message().find("object header"), std::string::npos);
    }
  }
}

// Whether a string closes, from the index, agrees with reading it: escapes,
// nesting and line ends, across block boundaries.
TEST(KeywordIndex, LiteralStringEndsAgreesWithTheParser) {
  std::string text = "(a(b)c) (\\() (\\\\() (\\\\\\() (x\\\r\n) (\\0053)) ((((";
  const char alphabet[] = "((()))(\\\\ab\r\n07";  // drifts open: strings of both kinds
  std::uint32_t seed = 12345;
  while (text.size() < 5 * cos::KeywordIndex::string_block_size) {
    seed = seed * 1103515245u + 12345u;
    text += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
  }
  auto buf = buffer_of(text);
  auto index = cos::KeywordIndex::for_buffer(buf);
  std::size_t ends = 0, open = 0;
  for (std::size_t p = 0; p < text.size(); ++p) {
    if (text[p] != '(') continue;
    Cursor cur(text, p);  // no source: read to the end
    bool closes = static_cast<bool>(cos::parser::parse_object(cur));
    ASSERT_EQ(index->literal_string_ends(p + 1), closes) << p;
    ++(closes ? ends : open);
  }
  EXPECT_GT(ends, 100u);
  EXPECT_GT(open, 100u);
}

TEST(ParseIndirectObject, ManyUnterminatedStringsStayLinear) {
  // Every object is a string that never closes: each read must stop without
  // a pass over the rest of the file.
  constexpr int kObjects = 20'000;
  std::string text;
  std::vector<std::size_t> offsets;
  for (int i = 1; i <= kObjects; ++i) {
    offsets.push_back(text.size());
    text += std::to_string(i) + " 0 obj ( a string that never closes \\) \\\\( ";
  }
  auto buf = buffer_of(text);
  for (int i = 0; i < kObjects; ++i) {
    auto got = indirect(buf, offsets[i]);
    ASSERT_FALSE(got) << i;
    ASSERT_EQ(syntax_text(got.error()), "unterminated string @" + std::to_string(text.size())) << i;
  }

  // Long strings that do close read the same with and without a source.
  std::string closing = "(" + std::string(3000, 'x') + "(" + std::string(3000, ')') + "\\(" + ") tail";
  auto closing_buf = buffer_of(closing);
  Cursor plain(closing);
  Cursor sourced(*closing_buf);
  sourced.set_source(closing_buf);
  auto a = cos::parser::parse_object(plain);
  auto b = cos::parser::parse_object(sourced);
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_TRUE(a->eq(*b));
  EXPECT_EQ(a->as_string()->bytes.size(), 3000u + 2u);
  EXPECT_EQ(plain.position(), sourced.position());
}

// Where a comment ends, from the index and from a cursor that is moved back
// and forth over long lines, agrees with a plain forward search.
TEST(KeywordIndex, CommentEndsAgreeWithForwardSearches) {
  std::string text;
  const char alphabet[] = "%%% ab1\t\x0c";
  std::uint32_t seed = 99;
  for (int line = 0; line < 12; ++line) {
    std::size_t length = (line % 3 == 0 ? 3000 : 40) + line;
    for (std::size_t k = 0; k < length; ++k) {
      seed = seed * 1103515245u + 12345u;
      text += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
    }
    text += line % 2 ? "\r\n" : "\r";
  }
  text += "% the last comment runs to the end";
  auto buf = buffer_of(text);
  auto index = cos::KeywordIndex::for_buffer(buf);
  Cursor reused(*buf);
  reused.set_source(buf);
  for (std::size_t k = 0; k < 2 * text.size(); ++k) {
    seed = seed * 1103515245u + 12345u;
    std::size_t p = k < text.size() ? k : (seed >> 8) % text.size();  // forwards, then anywhere
    std::size_t line_end = text.find_first_of("\r\n", p);
    auto got = index->line_end_from(p);
    if (line_end == std::string::npos) {
      ASSERT_FALSE(got) << p;
    } else {
      ASSERT_EQ(got, line_end) << p;
    }
    Cursor fresh(text, p);
    fresh.skip_whitespace();
    reused.set_position(p);
    reused.skip_whitespace();
    ASSERT_EQ(reused.position(), fresh.position()) << p;
  }
}

TEST(ScanObjectHeaders, LongCommentLinesStayLinear) {
  // Every "1" could start a header, and the comment after it runs to the end
  // of a 400 KB line: each candidate must not read that line again.
  std::string text = "1 0 obj\n";
  for (int i = 0; i < 100'000; ++i) text += "1 % ";
  text += "\n2 0 obj 3 %x\n 0 obj";
  auto headers = cos::parser::scan_object_headers(span_of(text));
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[0].offset, 0u);
  EXPECT_EQ(headers[1].number, 2u);
  EXPECT_EQ(headers[2].number, 3u);
  EXPECT_EQ(headers[2].end, text.size());

  auto buf = buffer_of(text);
  auto index = cos::KeywordIndex::for_buffer(buf);
  EXPECT_EQ(index->header_count(), 3u);
  EXPECT_EQ(index->header_offsets(1).size(), 1u);
}

TEST(KeywordIndex, FollowsTheLifeOfItsBuffer) {
  std::weak_ptr<const cos::KeywordIndex> weak;
  {
    auto buf = buffer_of("x endstream");
    auto index = cos::KeywordIndex::for_buffer(buf);
    weak = index;
    EXPECT_EQ(index->find_endstream(0), 2u);
  }
  // A later registry call drops indexes whose buffer is gone.
  auto other = buffer_of("y");
  (void)cos::KeywordIndex::for_buffer(other);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(cos::KeywordIndex::for_buffer(nullptr), nullptr);
}

TEST(KeywordIndex, BuildsOnceUnderConcurrentQueries) {
  std::string text;
  for (int i = 1; i <= 2000; ++i) text += std::to_string(i % 50) + " 0 obj\nendstream\n";
  auto buf = buffer_of(text);
  std::vector<std::thread> threads;
  std::vector<std::size_t> counts(8);
  for (std::size_t t = 0; t < counts.size(); ++t) {
    threads.emplace_back([&, t] {
      auto index = cos::KeywordIndex::for_buffer(buf);
      counts[t] = index->header_offsets(static_cast<std::uint32_t>(t)).size() + index->endstream_count();
    });
  }
  for (auto& th : threads) th.join();
  for (std::size_t t = 0; t < counts.size(); ++t) EXPECT_EQ(counts[t], 40u + 2000u) << t;
}

TEST(ParseIndirectObject, ManyStreamsWithoutEndstreamStayLinear) {
  // Each stream's /Length is wrong and no endstream follows any of them:
  // every search must come from the index, not from a scan of the rest.
  constexpr int kStreams = 100'000;
  std::string text;
  std::vector<std::size_t> offsets;
  for (int i = 1; i <= kStreams; ++i) {
    offsets.push_back(text.size());
    text += std::to_string(i) + " 0 obj <</Length 999999999>> stream\nsome data of the stream\n";
  }
  auto buf = buffer_of(text);
  for (int i = 0; i < kStreams; ++i) {
    auto got = cos::parser::parse_indirect_object(*buf, buf->size(), buf, offsets[i], {});
    ASSERT_FALSE(got);
    auto data_start = offsets[i] + std::to_string(i + 1).size() + std::string(" 0 obj <</Length 999999999>> stream\n").size();
    ASSERT_EQ(syntax_text(got.error()), "stream without endstream @" + std::to_string(data_start));
  }

  // With one endstream at the very end, every stream runs up to it.
  text += "endstream";
  auto buf2 = buffer_of(text);
  std::size_t last = text.size() - 9 - 1;  // the line feed before endstream is trimmed
  for (int i = 0; i < kStreams; ++i) {
    auto got = cos::parser::parse_indirect_object(*buf2, buf2->size(), buf2, offsets[i], {});
    ASSERT_TRUE(got);
    ASSERT_EQ(got->object.as_stream()->data.end(), last);
  }
}
