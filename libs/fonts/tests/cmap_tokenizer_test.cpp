#include "fonts/cmap_tokenizer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quill::fonts {
namespace {

using Kind = CmapToken::Kind;

std::vector<CmapToken> tokens(std::string_view text) {
  std::vector<CmapToken> out;
  std::size_t pos = 0;
  while (true) {
    CmapToken t = CmapTokenizer::next(text, pos);
    const bool end = t.kind == Kind::End;
    out.push_back(std::move(t));
    if (end) return out;
  }
}

CmapToken W(std::string_view s) { return {Kind::Word, std::string(s)}; }
CmapToken B(std::string_view s) { return {Kind::Bytes, std::string(s)}; }
const CmapToken invalid{Kind::Invalid, {}};
const CmapToken end{Kind::End, {}};
const CmapToken array_start{Kind::ArrayStart, {}};
const CmapToken array_end{Kind::ArrayEnd, {}};

}  // namespace
void PrintTo(const CmapToken& t, std::ostream* os) { *os << int(t.kind) << ":" << t.bytes; }
namespace {

TEST(CmapTokenizer, Tokens) {
  const struct {
    std::string_view text;
    std::vector<CmapToken> expected;
  } cases[] = {
      {"", {end}},
      {"  % comment\r\n\t\f", {end}},
      {std::string_view("\0", 1), {end}},
      {"/CIDInit /ProcSet findresource", {W("/CIDInit"), W("/ProcSet"), W("findresource"), end}},
      {"12 dict begin", {W("12"), W("dict"), W("begin"), end}},
      {"<0041> <00 4 1>", {B(std::string_view("\x00\x41", 2)), B(std::string_view("\x00\x41", 2)), end}},
      {"<aBcD>", {B("\xAB\xCD"), end}},
      {"<041>", {invalid, end}},
      {"<>", {invalid, end}},
      {"<0G41>", {invalid, end}},
      {"<0041", {invalid, end}},
      {"<< /A 1 >>", {W("<<"), W("/A"), W("1"), W(">>"), end}},
      {"> ) { }", {W(">"), W(")"), W("{"), W("}"), end}},
      {"[<01> <02>]", {array_start, B("\x01"), B("\x02"), array_end, end}},
      {"(a(b)c\\)d) x", {W("(a(b)c\\)d)"), W("x"), end}},
      {"(open", {W("(open"), end}},
      {"abc%def\nghi", {W("abc"), W("ghi"), end}},
      {"a/b", {W("a"), W("/b"), end}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.text), c.expected) << c.text;
}

TEST(CmapTokenizer, Integers) {
  const struct {
    const char* word;
    std::optional<std::uint32_t> value;
  } cases[] = {{"0", 0},          {"42", 42},   {"+7", 7},          {"4294967295", 4294967295u},
               {"4294967296", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt},
               {"-1", std::nullopt}, {"1.5", std::nullopt}, {"99999999999999999999", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(cmap_integer(W(c.word)), c.value) << c.word;
  EXPECT_EQ(cmap_integer(B("1")), std::nullopt);
}

TEST(CmapTokenizer, CodesKeepTheirLastFourBytes) {
  EXPECT_EQ(cmap_code("\x41"), 0x41u);
  EXPECT_EQ(cmap_code(std::string_view("\x00\x41", 2)), 0x41u);
  EXPECT_EQ(cmap_code("\x12\x34\x56\x78"), 0x12345678u);
  EXPECT_EQ(cmap_code("\xAA\xBB\x12\x34\x56\x78"), 0x12345678u);
}

}  // namespace
}  // namespace quill::fonts
