#include <content/inline_image.hpp>
#include <content/parse.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "test_bytes.hpp"

using namespace quill;
using content_test::bytes;
using content_test::written;

namespace {

// The one inline image of `data`, which must parse cleanly.
content::InlineImage only_image(const std::string& data) {
  const auto parsed = content::parse(data);
  EXPECT_EQ(parsed.skipped, 0u) << data;
  for (const auto& operation : parsed.operations) {
    if (operation.inline_image) return *operation.inline_image;
  }
  ADD_FAILURE() << "no inline image in " << data;
  return {};
}

TEST(InlineImage, GeometryDecidesAndKeysStayAbbreviated) {
  const std::string data = "q BI /W 2 /H 1 /BPC 8 /CS /G ID \xff\x45 EI Q";
  const auto parsed = content::parse(data);
  ASSERT_EQ(parsed.operations.size(), 3u);
  const auto& image = parsed.operations[1];
  EXPECT_EQ(image.op, "BI");
  EXPECT_EQ(image.start, 2u);
  EXPECT_EQ(image.end, data.find(" EI") + 3);
  ASSERT_TRUE(image.inline_image.has_value());
  EXPECT_EQ(image.inline_image->data, "\xff\x45");
  EXPECT_EQ(written(cos::Object(image.inline_image->dictionary)), "<</W 2/H 1/BPC 8/CS /G>>");
  EXPECT_EQ(parsed.operations[2].op, "Q");
  EXPECT_EQ(parsed.fallback_images, 1u);
}

TEST(InlineImage, GeometryWinsOverFalseEiInData) {
  // Six data bytes holding " EI " between whitespace.
  const auto image = only_image("BI /W 6 /H 1 /BPC 8 /CS /G ID \x01 EI \x02 EI Q");
  EXPECT_EQ(image.data, "\x01 EI \x02");
}

TEST(InlineImage, RepeatedKeyKeepsFirstPositionAndLaterValue) {
  const auto image = only_image("BI /W 9 /H 1 /W 1 /BPC 8 /CS /G ID x EI");
  EXPECT_EQ(written(cos::Object(image.dictionary)), "<</W 1/H 1/BPC 8/CS /G>>");
  EXPECT_EQ(image.data, "x");
}

// Which length decides: an image whose data holds " EI " at offset 1, so that
// the EI search alone would stop after one byte.
struct LengthCase {
  const char* name;
  const char* dictionary;
  std::size_t data_size;  // what is written between ID and EI
  std::size_t expected;   // the image data's length
};

class InlineImageLength : public testing::TestWithParam<LengthCase> {};

TEST_P(InlineImageLength, PicksTheRightEnd) {
  const auto& c = GetParam();
  std::string data(c.data_size, 'a');
  if (data.size() >= 5) data.replace(1, 4, " EI ");
  const auto image = only_image(std::string("BI ") + c.dictionary + " ID " + data + " EI Q");
  EXPECT_EQ(image.data.size(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Geometry, InlineImageLength,
    testing::Values(
        LengthCase{"gray", "/W 10 /H 2 /BPC 8 /CS /G", 20, 20},
        LengthCase{"rgb_full_key", "/Width 10 /H 2 /BPC 8 /CS /DeviceRGB", 60, 60},
        LengthCase{"cmyk_nibbles_rounded_per_row", "/W 3 /H 2 /BPC 4 /CS /CMYK", 12, 12},
        LengthCase{"mask", "/W 9 /H 3 /IM true", 6, 6},
        LengthCase{"mask_one_bit", "/W 9 /H 3 /ImageMask true /BPC 1", 6, 6},
        LengthCase{"mask_eight_bits", "/W 9 /H 3 /IM true /BPC 8", 6, 1},
        LengthCase{"mask_not_boolean", "/W 9 /H 3 /IM 1 /BPC 1 /CS /G", 6, 1},
        LengthCase{"mask_false_uses_colour_space", "/W 10 /H 1 /BPC 8 /CS /G /IM false", 10, 10},
        LengthCase{"indexed", "/W 10 /H 1 /BPC 8 /CS [/I /RGB 1 <000000FFFFFF>]", 10, 10},
        LengthCase{"indexed_16_bits", "/W 10 /H 1 /BPC 16 /CS [/Indexed /RGB 1 <00>]", 20, 1},
        LengthCase{"indexed_short_array", "/W 10 /H 1 /BPC 8 /CS [/I /RGB 1]", 10, 1},
        LengthCase{"gray_16_bits", "/W 10 /H 1 /BPC 16 /CS /G", 20, 20},
        LengthCase{"odd_bits", "/W 10 /H 1 /BPC 3 /CS /G", 10, 1},
        LengthCase{"no_bits", "/W 10 /H 1 /CS /G", 10, 1},
        LengthCase{"other_space", "/W 10 /H 1 /BPC 8 /CS /CalRGB", 30, 1},
        LengthCase{"no_space", "/W 10 /H 1 /BPC 8", 10, 1},
        LengthCase{"integral_reals", "/W 10.0 /H 1 /BPC 8.0 /CS /G", 10, 10},
        LengthCase{"fractional_width", "/W 10.5 /H 1 /BPC 8 /CS /G", 10, 1},
        LengthCase{"zero_width", "/W 0 /H 1 /BPC 8 /CS /G", 10, 1},
        LengthCase{"keys_disagree", "/W 10 /Width 11 /H 1 /BPC 8 /CS /G", 10, 1},
        LengthCase{"keys_agree", "/W 10 /Width 10 /H 1 /BPC 8 /CS /G", 10, 10},
        LengthCase{"empty_filter_array", "/W 10 /H 1 /BPC 8 /CS /G /F []", 10, 10},
        LengthCase{"null_filter", "/W 10 /H 1 /BPC 8 /CS /G /Filter null", 10, 10},
        LengthCase{"filtered", "/W 10 /H 1 /BPC 8 /CS /G /F /Fl", 10, 1},
        LengthCase{"overflow", "/W 9223372036854775807 /H 9223372036854775807 /BPC 16 /CS /CMYK", 10, 1},
        LengthCase{"past_the_end", "/W 1000000 /H 1 /BPC 8 /CS /G", 10, 1}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    LengthKey, InlineImageLength,
    testing::Values(LengthCase{"l", "/F /Fl /L 12", 12, 12},
                    LengthCase{"length_real", "/F /Fl /Length 12.0", 12, 12},
                    LengthCase{"l_before_length", "/F /Fl /Length 3 /L 12", 12, 12},
                    LengthCase{"negative", "/F /Fl /L -1", 12, 1},
                    LengthCase{"fractional", "/F /Fl /L 11.5", 12, 1},
                    LengthCase{"past_the_end", "/F /Fl /L 1000000", 12, 1},
                    LengthCase{"wrong_geometry_then_length", "/W 10 /H 1 /BPC 8 /CS /G /L 12", 12, 12}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST(InlineImage, LastDataByteRuleOnlyForGeometry) {
  // Two bytes "a " and then EI directly: the geometry is refused because the
  // last data byte is whitespace, so the search ends the data after "a".
  EXPECT_EQ(only_image("BI /W 2 /H 1 /BPC 8 /CS /G ID a EI Q").data, "a");
  // A stated length has no such rule.
  EXPECT_EQ(only_image("BI /F /Fl /L 2 ID a EI Q").data, "a ");
}

TEST(InlineImage, EndMarkersOfAsciiFilters) {
  EXPECT_EQ(only_image("BI /F /AHx ID 0A1B>EI Q").data, "0A1B>");
  EXPECT_EQ(only_image("BI /Filter [/A85 /Fl] ID 87cURD]i,\"Ebo80~>EI Q").data, "87cURD]i,\"Ebo80~>");
  // Without the matching filter ">" is no marker: no end is found.
  const std::string data = "BI /F /Fl ID xyz>EI Q";
  const auto parsed = content::parse(data);
  ASSERT_EQ(parsed.operations.size(), 1u);
  EXPECT_EQ(parsed.operations[0].inline_image->data, "xyz>EI Q");
  EXPECT_EQ(parsed.operations[0].end, data.size());
}

TEST(InlineImage, BinaryGapsMoveTheEndOn) {
  // The bytes after the first EI look binary and start no image: keep going.
  EXPECT_EQ(only_image("BI /F /Fl ID \x80\x81 EI \x82\x83\x84 EI Q").data, "\x80\x81 EI \x82\x83\x84");
  EXPECT_EQ(only_image("BI /F /Fl ID a EI \x80 EI Q").data, "a EI \x80");
  // Text between the candidates: the first one ends the image.
  EXPECT_EQ(only_image("BI /F /Fl ID \x80 EI Q EI Q").data, "\x80");

  // Binary bytes that belong to the next image.
  const auto parsed = content::parse("BI /F /Fl ID \x80 EI BI /F /Fl ID \x81\x82 EI Q");
  ASSERT_EQ(parsed.operations.size(), 3u);
  EXPECT_EQ(parsed.operations[0].inline_image->data, "\x80");
  EXPECT_EQ(parsed.operations[1].inline_image->data, "\x81\x82");
  EXPECT_EQ(parsed.fallback_images, 2u);
}

TEST(InlineImage, FailuresAndTheirEnds) {
  struct Case {
    std::string data;
    bool image;
    std::size_t end;
    bool fallback;
  };
  const std::string no_id = "BI /W 2 EI q";
  const std::string no_id_no_ei = "BI /W 2 /H";
  const std::string pairs_then_end = "BI /W 2 /H 1 % done\n";
  const std::string key_not_name = "BI 5 6 x EI";
  const std::string id_at_end = "BI /W 1 ID";
  for (const Case& c : {Case{no_id, false, no_id.find("EI") + 2, true},
                        Case{no_id_no_ei, false, no_id_no_ei.size(), true},
                        Case{pairs_then_end, true, pairs_then_end.size(), false},
                        Case{key_not_name, false, key_not_name.size(), true},
                        Case{id_at_end, true, id_at_end.size(), true}}) {
    const auto read = content::parse_inline_image(bytes(c.data), 0, 2);
    EXPECT_EQ(read.image.has_value(), c.image) << c.data;
    EXPECT_EQ(read.end, c.end) << c.data;
    EXPECT_EQ(read.fallback, c.fallback) << c.data;
    if (read.image) {
      EXPECT_TRUE(read.image->data.empty()) << c.data;
    }
  }
}

struct EndCase {
  const char* data;
  std::size_t from;
  const char* marker;
  std::optional<content::InlineImageEnd> expected;
};

TEST(FindInlineImageEnd, Table) {
  using End = content::InlineImageEnd;
  const EndCase cases[] = {
      {"EI", 0, "", End{0, 2}},
      {"xEI", 1, "", End{1, 3}},  // right at `from`, no separator needed
      {"EIx EI", 0, "", End{3, 6}},
      {"ab EI", 0, "", End{2, 5}},
      {"ab\nEI/", 0, "", End{2, 5}},
      {"ab EIb", 0, "", std::nullopt},
      {"ab>EI", 0, "", std::nullopt},
      {"ab>EI", 0, ">", End{3, 5}},
      {">EI", 0, ">", End{1, 3}},
      {"ab~>EI x", 0, "~>", End{4, 6}},
      {"~>EI", 1, "~>", std::nullopt},  // the marker must lie after `from`
      {"a>EI", 0, "~>", std::nullopt},
      {"E", 0, "", std::nullopt},
      {"", 0, "", std::nullopt},
      {"ab EI", 9, "", std::nullopt},
  };
  for (const EndCase& c : cases) {
    EXPECT_EQ(content::find_inline_image_end(bytes(c.data), c.from, c.marker), c.expected)
        << c.data << " from " << c.from << " marker " << c.marker;
  }
}

}  // namespace
