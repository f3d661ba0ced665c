#include "filters/predictor.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace quill::filters {
namespace {

using test::Bytes;

FilterStep step(std::int64_t predictor, std::int64_t colors, std::int64_t bpc, std::int64_t columns) {
    FilterStep s;
    s.filter = Filter{Filter::Kind::FlateDecode, {}};
    s.predictor = predictor;
    s.colors = colors;
    s.bits_per_component = bpc;
    s.columns = columns;
    return s;
}

TEST(Predictor, OneIgnoresOtherParameters) {
    Bytes data{1, 2, 3};
    auto r = apply_predictor(step(1, 0, 3, -7), data);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, data);
}

TEST(Predictor, ParameterErrorsInOrder) {
    struct Case {
        FilterStep s;
        std::string message;
    };
    const Case cases[] = {
        {step(3, 1, 8, 1), "invalid Predictor 3"},
        {step(0, 1, 8, 1), "invalid Predictor 0"},
        {step(9, 1, 8, 1), "invalid Predictor 9"},
        {step(16, 1, 8, 1), "invalid Predictor 16"},
        {step(-1, 0, 3, 0), "invalid Predictor -1"},
        {step(2, 0, 3, 0), "invalid BitsPerComponent 3"},
        {step(12, 1, 32, 1), "invalid BitsPerComponent 32"},
        {step(2, 0, 8, 0), "invalid Colors 0"},
        {step(2, 256, 8, 1), "invalid Colors 256"},
        {step(10, 1, 8, 0), "invalid Columns 0"},
        {step(10, 1, 8, -5), "invalid Columns -5"},
        {step(2, 255, 16, INT64_MAX), "Columns 9223372036854775807 too large"},
        {step(15, 4, 16, std::int64_t{1} << 61), "Columns 2305843009213693952 too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto r = apply_predictor(c.s, Bytes{1, 2, 3, 4});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "FlateDecode: corrupt data: " + c.message);
        EXPECT_TRUE(test::corrupt_of(r.error())->partial.empty());
    }
}

TEST(Predictor, HugeColumnsThatFitMakeOneShortRow) {
    // The row is longer than the data: no row-sized buffer may be allocated.
    auto r = apply_predictor(step(12, 1, 8, std::int64_t{1} << 40), Bytes{2, 5, 6});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Bytes{5, 6}));
    r = apply_predictor(step(2, 1, 8, std::int64_t{1} << 40), Bytes{5, 6});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Bytes{5, 11}));
}

TEST(PngPredictor, HandWorkedRows) {
    struct Case {
        const char* name;
        FilterStep s;
        Bytes in;
        Bytes out;
    };
    const Case cases[] = {
        {"up adds the row above", step(12, 1, 8, 1), {0, 5, 2, 3}, {5, 8}},
        {"row type decides, not the predictor value", step(10, 1, 8, 1), {0, 5, 2, 3}, {5, 8}},
        {"sub", step(11, 1, 8, 3), {1, 1, 1, 255}, {1, 2, 1}},
        {"sub uses whole pixels", step(11, 2, 8, 2), {1, 1, 2, 3, 4}, {1, 2, 4, 6}},
        {"average adds without 8-bit overflow", step(13, 1, 8, 2), {0, 200, 200, 3, 100, 0}, {200, 200, 200, 200}},
        {"paeth tie of left and upper-left goes to left", step(14, 1, 8, 2), {0, 20, 25, 4, 246, 0}, {20, 25, 10, 10}},
        {"paeth tie of up and upper-left goes to up", step(14, 1, 8, 2), {0, 20, 10, 4, 5, 0}, {20, 10, 25, 10}},
        {"paeth picks upper-left", step(14, 1, 8, 2), {0, 20, 30, 4, 246, 0}, {20, 30, 10, 20}},
        {"short last row", step(12, 1, 8, 3), {0, 1, 2, 3, 2, 1}, {1, 2, 3, 2}},
        {"type byte alone adds nothing", step(12, 1, 8, 2), {0, 1, 2, 2}, {1, 2}},
        {"sixteen-bit pixels are two bytes", step(11, 1, 16, 2), {1, 1, 2, 3, 4}, {1, 2, 4, 6}},
        {"sub-byte pixels count as one byte", step(11, 1, 1, 16), {1, 1, 2}, {1, 3}},
        {"empty", step(12, 1, 8, 4), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = apply_predictor(c.s, c.in);
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(*r, c.out);
    }
}

TEST(PngPredictor, BadTypeKeepsRowsSoFar) {
    auto r = apply_predictor(step(12, 1, 8, 1), Bytes{0, 5, 5, 3});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "FlateDecode: corrupt data: invalid PNG filter type 5");
    EXPECT_EQ(test::corrupt_of(r.error())->partial, (Bytes{5}));

    r = apply_predictor(step(15, 1, 8, 2), Bytes{2, 1, 2, 1, 1, 1, 255});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "FlateDecode: corrupt data: invalid PNG filter type 255");
    EXPECT_EQ(test::corrupt_of(r.error())->partial, (Bytes{1, 2, 1, 2}));
}

TEST(PngPredictor, RoundTripEveryTypeAndPixelSize) {
    struct Shape {
        std::int64_t colors, bpc, columns;
    };
    const Shape shapes[] = {{1, 8, 17}, {3, 8, 10}, {4, 16, 5}, {1, 1, 13}, {2, 4, 7}, {255, 8, 2}};
    const std::uint8_t types[] = {0, 1, 2, 3, 4, 4, 3, 2, 1};
    for (const auto& sh : shapes) {
        SCOPED_TRACE(testing::Message() << sh.colors << "x" << sh.bpc << "x" << sh.columns);
        std::size_t row = static_cast<std::size_t>((sh.columns * sh.colors * sh.bpc + 7) / 8);
        std::size_t pixel = static_cast<std::size_t>((sh.colors * sh.bpc + 7) / 8);
        Bytes data = test::random_bytes(row * 23 + row / 2, 11);
        auto r = apply_predictor(step(12, sh.colors, sh.bpc, sh.columns), test::png_encode(data, row, pixel, types));
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, data);
    }
}

TEST(TiffPredictor, HandWorkedRows) {
    struct Case {
        const char* name;
        FilterStep s;
        Bytes in;
        Bytes out;
    };
    const Case cases[] = {
        {"8-bit, three colours", step(2, 3, 8, 2), {10, 20, 30, 1, 2, 3}, {10, 20, 30, 11, 22, 33}},
        {"8-bit wraps", step(2, 1, 8, 3), {200, 100, 1}, {200, 44, 45}},
        {"rows start afresh", step(2, 1, 8, 2), {1, 1, 5, 5}, {1, 2, 5, 10}},
        {"short last row", step(2, 1, 8, 3), {1, 1, 1, 7, 1}, {1, 2, 3, 7, 8}},
        {"16-bit big-endian wraps", step(2, 1, 16, 2), {0xFF, 0xFF, 0x00, 0x02}, {0xFF, 0xFF, 0x00, 0x01}},
        {"16-bit carries into the high byte", step(2, 1, 16, 2), {0x00, 0xFF, 0x00, 0x01}, {0x00, 0xFF, 0x01, 0x00}},
        {"16-bit half sample left alone", step(2, 1, 16, 4), {0, 1, 0, 1, 9}, {0, 1, 0, 2, 9}},
        {"1-bit", step(2, 1, 1, 8), {0b10000000}, {0b11111111}},
        {"1-bit, padded rows", step(2, 1, 1, 3), {0b11000000, 0b01100000}, {0b10000000, 0b01000000}},
        {"2-bit", step(2, 1, 2, 4), {0b01010101}, {0b01101100}},
        {"4-bit, two colours", step(2, 2, 4, 2), {0x12, 0x34}, {0x12, 0x46}},
        {"4-bit, padded rows", step(2, 1, 4, 3), {0x11, 0x1F, 0x22, 0x2F}, {0x12, 0x3F, 0x24, 0x6F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = apply_predictor(c.s, c.in);
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(*r, c.out);
    }
}

}  // namespace
}  // namespace quill::filters
