#include "filters/decode.hpp"

#include <gtest/gtest.h>

#include "filters/flate.hpp"
#include "filters/limits.hpp"
#include "test_support.hpp"

namespace quill::filters {
namespace {

using test::bytes;
using test::Bytes;
using Kind = Filter::Kind;

FilterStep named(std::string_view name) {
    FilterStep s;
    s.filter = parse_filter_name(name);
    return s;
}

TEST(DecodeStreamFilters, RefusesUnsupportedFiltersBeforeAnyWork) {
    struct Case {
        std::vector<FilterStep> steps;
        std::string name;
    };
    const Case cases[] = {
        {{named("FlateDecode"), named("DCTDecode")}, "DCTDecode"},
        {{named("Fl"), named("DCT")}, "DCTDecode"},
        {{named("JPXDecode")}, "JPXDecode"},
        {{named("AHx"), named("JBIG2Decode")}, "JBIG2Decode"},
        {{named("CCF"), named("DCT")}, "CCITTFaxDecode"},  // the first one is named
        {{named("Crypt")}, "Crypt"},
        {{named("Fl"), named("Brotli")}, "Brotli"},
        {{named("/")}, ""},
    };
    // Garbage that no decoder accepts: any work would surface as Corrupt first.
    const Bytes garbage{0xFF, 0x07, 'x', 'y'};
    for (const auto& c : cases) {
        for (bool strict : {true, false}) {
            SCOPED_TRACE(c.name);
            auto r = decode_stream_filters(c.steps, garbage, default_decode_limit, strict);
            ASSERT_FALSE(r);
            ASSERT_TRUE(std::holds_alternative<Unsupported>(r.error().detail));
            EXPECT_EQ(r.error().message(), "unsupported filter: " + c.name);
        }
    }
}

TEST(DecodeStreamFilters, EmptyChainCopiesTheInput) {
    Bytes data = test::random_bytes(100, 1);
    for (std::uint64_t limit : {std::uint64_t{0}, std::uint64_t{5}, default_decode_limit}) {
        auto r = decode_stream_filters({}, data, limit, true);
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, data);
    }
}

TEST(DecodeStreamFilters, ChainOfEveryDecoder) {
    // Steps run in list order, so encodings are applied in reverse.
    Bytes data = test::random_bytes(30000, 2, 6);
    FilterStep lzw = named("LZW");
    lzw.predictor = 2;
    lzw.colors = 3;
    lzw.columns = 10;
    Bytes encoded = data;
    // TIFF predictor 2 encoding (rows of 30 bytes, 3 colours).
    for (std::size_t row = 0; row < encoded.size(); row += 30)
        for (std::size_t i = std::min<std::size_t>(row + 29, encoded.size() - 1); i >= row + 3; --i)
            encoded[i] = static_cast<std::uint8_t>(encoded[i] - encoded[i - 3]);
    encoded = test::run_length_encode(test::lzw_encode(encoded, true));
    encoded = test::ascii_hex_encode(test::ascii85_encode(flate_encode(encoded)));
    // So: AHx, A85, Fl, RL, LZW (with predictor 2).
    std::vector<FilterStep> steps{named("AHx"), named("A85"), named("Fl"), named("RL")};
    // The LZW step came before RunLength when encoding, so it decodes last.
    steps.push_back(lzw);
    auto r = decode_stream_filters(steps, encoded, default_decode_limit, true);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, data);
}

TEST(DecodeStreamFilters, LenientPassesCorruptPartialBytesOn) {
    Bytes data = bytes("some stream content that the first step cuts short");
    Bytes hex = test::ascii_hex_encode(test::zlib_wrap(data));
    hex.back() = 'G';  // replace the final ">" with a bad character
    std::vector<FilterStep> steps{named("AHx"), named("Fl")};

    auto strict = decode_stream_filters(steps, hex, default_decode_limit, true);
    ASSERT_FALSE(strict);
    EXPECT_EQ(strict.error().message(),
              "ASCIIHexDecode: corrupt data: invalid character 0x47 at offset " + std::to_string(hex.size() - 1));

    auto lenient = decode_stream_filters(steps, hex, default_decode_limit, false);
    ASSERT_TRUE(lenient);
    EXPECT_EQ(*lenient, data);
}

TEST(DecodeStreamFilters, LenientCutStreamKeepsWhatInflated) {
    Bytes data = test::random_bytes(40000, 4, 3);
    Bytes z = flate_encode(data);
    z.resize(z.size() / 2);
    std::vector<FilterStep> steps{named("FlateDecode")};

    auto strict = decode_stream_filters(steps, z, default_decode_limit, true);
    ASSERT_FALSE(strict);
    EXPECT_EQ(strict.error().message(), "FlateDecode: corrupt data: unexpected end of deflate data");

    auto lenient = decode_stream_filters(steps, z, default_decode_limit, false);
    ASSERT_TRUE(lenient);
    EXPECT_GT(lenient->size(), 1000u);
    EXPECT_TRUE(std::equal(lenient->begin(), lenient->end(), data.begin()));

    auto empty = decode_stream_filters(steps, Bytes{}, default_decode_limit, false);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(DecodeStreamFilters, LenientKeepsPngRowsBeforeABadType) {
    FilterStep s = named("FlateDecode");
    s.predictor = 12;
    s.columns = 1;
    auto r = decode_stream_filters(std::vector{s}, flate_encode(Bytes{0, 5, 5, 3}), default_decode_limit, false);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Bytes{5}));
    r = decode_stream_filters(std::vector{s}, flate_encode(Bytes{0, 5, 5, 3}), default_decode_limit, true);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "FlateDecode: corrupt data: invalid PNG filter type 5");
}

TEST(DecodeStreamFilters, LimitEndsTheCallInBothModes) {
    Bytes data(1000, 'q');
    struct Case {
        const char* name;
        std::vector<FilterStep> steps;
        Bytes encoded;
    };
    const Case cases[] = {
        {"FlateDecode", {named("Fl")}, flate_encode(data)},
        {"LZWDecode", {named("LZW")}, test::lzw_encode(data, true)},
        {"ASCIIHexDecode", {named("AHx")}, test::ascii_hex_encode(data)},
        {"ASCII85Decode", {named("A85")}, test::ascii85_encode(data)},
        {"RunLengthDecode", {named("RL")}, test::run_length_encode(data)},
        {"second step", {named("AHx"), named("RL")}, test::ascii_hex_encode(test::run_length_encode(data))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool strict : {true, false}) {
            auto ok = decode_stream_filters(c.steps, c.encoded, 1000, strict);
            ASSERT_TRUE(ok) << ok.error().message();
            EXPECT_EQ(*ok, data);
            auto r = decode_stream_filters(c.steps, c.encoded, 999, strict);
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().message(), "decoded output exceeds the limit of 999 bytes");
        }
    }
}

}  // namespace
}  // namespace quill::filters
