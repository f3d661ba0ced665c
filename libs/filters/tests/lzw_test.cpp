#include "filters/lzw.hpp"

#include <gtest/gtest.h>

#include "filters/limits.hpp"
#include "test_support.hpp"

namespace quill::filters {
namespace {

using test::Bytes;

FilterStep lzw_step(bool early) {
    FilterStep s;
    s.filter = Filter{Filter::Kind::LZWDecode, {}};
    s.early_change = early ? 1 : 0;
    return s;
}

Bytes codes(std::initializer_list<std::pair<unsigned, unsigned>> code_widths) {
    test::BitWriter w;
    for (auto [code, width] : code_widths) w.put(code, width);
    return w.finish();
}

TEST(LzwDecode, RoundTrips) {
    struct Case {
        const char* name;
        Bytes data;
        unsigned clear_at;
        bool end_code;
    };
    const Case cases[] = {
        {"empty", {}, 4094, true},
        {"one byte", {42}, 4094, true},
        {"repeats (code equal to next)", Bytes(5000, 'A'), 4094, true},
        {"clears when the table fills", test::random_bytes(200000, 5, 16), 4094, true},
        {"keeps a full table at 12 bits", test::random_bytes(200000, 6, 16), 0, true},
        {"no end-of-data code", test::random_bytes(30000, 8, 4), 4094, false},
        {"random bytes", test::random_bytes(20000, 9), 4094, true},
    };
    for (const auto& c : cases) {
        for (bool early : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (early ? ", early change" : ", late change"));
            auto r = lzw_decode(lzw_step(early), test::lzw_encode(c.data, early, c.clear_at, c.end_code),
                                default_decode_limit);
            ASSERT_TRUE(r) << r.error().message();
            EXPECT_EQ(*r, c.data);
        }
    }
}

TEST(LzwDecode, CodeWidthGrowsAtTheEarlyOrLatePoint) {
    // After the k-th code the next free code is 257 + k; 254 literals make it 511.
    Bytes early_data(254, 'A'), late_data(255, 'A');
    test::BitWriter early, late;
    for (int i = 0; i < 254; ++i) early.put('A', 9);
    early.put('B', 10);  // s = 511 + 1: ten bits with early change
    for (int i = 0; i < 255; ++i) late.put('A', 9);
    late.put('B', 10);  // s = 512: ten bits without
    early_data.push_back('B');
    late_data.push_back('B');

    auto r = lzw_decode(lzw_step(true), early.finish(), default_decode_limit);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, early_data);
    r = lzw_decode(lzw_step(false), late.finish(), default_decode_limit);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, late_data);
}

TEST(LzwDecode, EndCodeAndLeftoverBits) {
    // Data after the end-of-data code is ignored; trailing bits short of a code too.
    auto r = lzw_decode(lzw_step(true), codes({{256, 9}, {'H', 9}, {'i', 9}, {257, 9}, {'x', 9}}), default_decode_limit);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, test::bytes("Hi"));
    r = lzw_decode(lzw_step(true), codes({{'H', 9}, {'i', 9}, {258, 9}}), default_decode_limit);  // no Clear first
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, test::bytes("HiHi"));
}

TEST(LzwDecode, Errors) {
    struct Case {
        const char* name;
        Bytes in;
        std::string message;
        Bytes partial;
    };
    const Case cases[] = {
        {"258 right after Clear", codes({{256, 9}, {258, 9}}), "code 258 before any table entry", {}},
        {"first code above 255", codes({{300, 9}}), "code 300 before any table entry", {}},
        {"after a second Clear", codes({{'A', 9}, {256, 9}, {259, 9}}), "code 259 before any table entry", {'A'}},
        {"beyond next", codes({{256, 9}, {'A', 9}, {259, 9}}), "code 259 not in table (next 258)", {'A'}},
        {"beyond next later", codes({{'A', 9}, {'B', 9}, {'C', 9}, {261, 9}}), "code 261 not in table (next 260)",
         {'A', 'B', 'C'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = lzw_decode(lzw_step(true), c.in, default_decode_limit);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "LZWDecode: corrupt data: " + c.message);
        EXPECT_EQ(test::corrupt_of(r.error())->partial, c.partial);
    }
}

TEST(LzwDecode, PredictorRunsAfterwardsAndNamesLzw) {
    FilterStep s = lzw_step(true);
    s.predictor = 12;
    s.columns = 1;
    auto r = lzw_decode(s, test::lzw_encode(Bytes{0, 5, 2, 3}, true), default_decode_limit);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Bytes{5, 8}));

    // A corrupt code stream still gets the predictor on what it decoded.
    r = lzw_decode(s, codes({{0, 9}, {5, 9}, {2, 9}, {3, 9}, {500, 9}}), default_decode_limit);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "LZWDecode: corrupt data: code 500 not in table (next 261)");
    EXPECT_EQ(test::corrupt_of(r.error())->partial, (Bytes{5, 8}));

    s.predictor = 3;
    r = lzw_decode(s, test::lzw_encode(Bytes{1}, true), default_decode_limit);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "LZWDecode: corrupt data: invalid Predictor 3");
}

TEST(LzwDecode, LimitStopsLongStrings) {
    Bytes data(3000, 'A');
    auto encoded = test::lzw_encode(data, true);
    EXPECT_TRUE(lzw_decode(lzw_step(true), encoded, 3000));
    auto r = lzw_decode(lzw_step(true), encoded, 2999);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "decoded output exceeds the limit of 2999 bytes");
}

}  // namespace
}  // namespace quill::filters
