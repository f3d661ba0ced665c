#include "filters/runlength.hpp"

#include <gtest/gtest.h>

#include "filters/limits.hpp"
#include "test_support.hpp"

namespace quill::filters {
namespace {

using test::Bytes;

TEST(RunLengthDecode, Decodes) {
    struct Case {
        const char* name;
        Bytes in;
        Bytes out;
    };
    const Case cases[] = {
        {"repeat 255 writes twice", {255, 'x'}, {'x', 'x'}},
        {"128 at the start", {128, 0, 'a'}, {}},
        {"literal then repeat then end", {1, 'a', 'b', 254, 'c', 128, 0, 'z'}, {'a', 'b', 'c', 'c', 'c'}},
        {"no end marker", {0, 'a'}, {'a'}},
        {"empty", {}, {}},
        {"longest repeat", {129, 'q'}, Bytes(128, 'q')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = run_length_decode(c.in, default_decode_limit);
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(*r, c.out);
    }
}

TEST(RunLengthDecode, TruncatedRuns) {
    struct Case {
        Bytes in;
        std::string message;
        Bytes partial;
    };
    const Case cases[] = {
        {{2, 'a'}, "RunLengthDecode: corrupt data: truncated literal run", {'a'}},
        {{255, 'x', 5}, "RunLengthDecode: corrupt data: truncated literal run", {'x', 'x'}},
        {{0, 'a', 254}, "RunLengthDecode: corrupt data: truncated repeat run", {'a'}},
    };
    for (const auto& c : cases) {
        auto r = run_length_decode(c.in, default_decode_limit);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), c.message);
        EXPECT_EQ(test::corrupt_of(r.error())->partial, c.partial);
    }
}

TEST(RunLengthDecode, RoundTrip) {
    Bytes data = test::random_bytes(50000, 3, 3);  // small alphabet: many repeats
    auto r = run_length_decode(test::run_length_encode(data), default_decode_limit);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, data);
}

}  // namespace
}  // namespace quill::filters
