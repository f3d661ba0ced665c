#include "filters/filter.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace quill::filters {
namespace {

using Kind = Filter::Kind;

TEST(ParseFilterName, FullNamesAndAbbreviations) {
    struct Case {
        const char* name;
        Kind kind;
        const char* full;
    };
    const Case cases[] = {
        {"FlateDecode", Kind::FlateDecode, "FlateDecode"},       {"Fl", Kind::FlateDecode, "FlateDecode"},
        {"LZWDecode", Kind::LZWDecode, "LZWDecode"},             {"LZW", Kind::LZWDecode, "LZWDecode"},
        {"ASCIIHexDecode", Kind::ASCIIHexDecode, "ASCIIHexDecode"}, {"AHx", Kind::ASCIIHexDecode, "ASCIIHexDecode"},
        {"ASCII85Decode", Kind::ASCII85Decode, "ASCII85Decode"}, {"A85", Kind::ASCII85Decode, "ASCII85Decode"},
        {"RunLengthDecode", Kind::RunLengthDecode, "RunLengthDecode"}, {"RL", Kind::RunLengthDecode, "RunLengthDecode"},
        {"DCTDecode", Kind::DCTDecode, "DCTDecode"},             {"DCT", Kind::DCTDecode, "DCTDecode"},
        {"JPXDecode", Kind::JPXDecode, "JPXDecode"},             {"JBIG2Decode", Kind::JBIG2Decode, "JBIG2Decode"},
        {"CCITTFaxDecode", Kind::CCITTFaxDecode, "CCITTFaxDecode"}, {"CCF", Kind::CCITTFaxDecode, "CCITTFaxDecode"},
        {"Crypt", Kind::Crypt, "Crypt"},
        {"/FlateDecode", Kind::FlateDecode, "FlateDecode"},      {"/AHx", Kind::ASCIIHexDecode, "ASCIIHexDecode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Filter f = parse_filter_name(c.name);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.full_name(), c.full);
        EXPECT_EQ(parse_filter_name(test::bytes(c.name)), f);
    }
}

TEST(ParseFilterName, OtherNamesKeepTheirText) {
    struct Case {
        std::string name;
        std::string text;
    };
    const Case cases[] = {
        {"flatedecode", "flatedecode"},  // case-sensitive
        {"JPX", "JPX"},                  // no abbreviation exists
        {"CryptDecode", "CryptDecode"},
        {"//Fl", "/Fl"},  // only one slash is dropped
        {"/", ""},
        {"", ""},
        {"Fl ", "Fl "},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"A\xFF" "B", "A\xEF\xBF\xBD" "B"},
        {"A\xE2\x82", "A\xEF\xBF\xBD"},               // truncated sequence: one replacement
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate: each byte replaced
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Filter f = parse_filter_name(c.name);
        EXPECT_EQ(f.kind, Kind::Other);
        EXPECT_EQ(f.other_name, c.text);
        EXPECT_EQ(f.full_name(), c.text);
    }
}

}  // namespace
}  // namespace quill::filters
