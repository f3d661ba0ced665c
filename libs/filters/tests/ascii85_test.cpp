#include "filters/ascii85.hpp"

#include <gtest/gtest.h>

#include "filters/limits.hpp"
#include "test_support.hpp"

namespace quill::filters {
namespace {

using test::bytes;
using test::Bytes;

TEST(Ascii85Decode, Decodes) {
    struct Case {
        std::string in;
        Bytes out;
    };
    const Case cases[] = {
        {"<~z~>", {0, 0, 0, 0}},
        {"!!!!", {0, 0, 0}},  // a final group of four digits gives three bytes
        {"!!", {0}},
        {"s8W-!", {0xFF, 0xFF, 0xFF, 0xFF}},  // 2^32 - 1
        {"87cURD_*#TDfTZ)~>", bytes("Hello, world")},
        {" \r\n<~87cURD_*#TDfTZ)~>", bytes("Hello, world")},
        {"87cU RD_*\n#TDf TZ)", bytes("Hello, world")},  // white space anywhere; no "~" needed
        {"zz", Bytes(8, 0)},
        {"!!!!!~x", {0, 0, 0, 0}},   // anything after "~" is ignored
        {"!!!!!~", {0, 0, 0, 0}},
        {"<~", {}},
        {"", {}},
        {"~>!!!", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto r = ascii85_decode(bytes(c.in), default_decode_limit);
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(*r, c.out);
    }
}

TEST(Ascii85Decode, Errors) {
    struct Case {
        std::string in;
        std::string message;
        Bytes partial;
    };
    const Case cases[] = {
        {"s8W-#", "group ending at 4 exceeds 2^32", {}},
        {"zs8W-#", "group ending at 5 exceeds 2^32", {0, 0, 0, 0}},
        {"uuuuu", "group ending at 4 exceeds 2^32", {}},
        {"!~>", "final group has a single character", {}},
        {"!!!!!!", "final group has a single character", {0, 0, 0, 0}},
        {"s8W-", "final group exceeds 2^32", {}},  // padded with "u"
        {"!!z", "'z' inside a group at 2", {}},
        {"  <~!!x", "invalid character 0x78 at 2", {}},  // counted after "<~"
        {"{", "invalid character 0x7b at 0", {}},
        {"!!!!!v", "invalid character 0x76 at 5", {0, 0, 0, 0}},
        {"\x80", "invalid character 0x80 at 0", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto r = ascii85_decode(bytes(c.in), default_decode_limit);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "ASCII85Decode: corrupt data: " + c.message);
        ASSERT_NE(test::corrupt_of(r.error()), nullptr);
        EXPECT_EQ(test::corrupt_of(r.error())->partial, c.partial);
    }
}

TEST(Ascii85Decode, RoundTripEveryTailLength) {
    for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 1001u, 1002u, 1003u}) {
        Bytes data = test::random_bytes(n, static_cast<unsigned>(n));
        if (n > 8) std::fill(data.begin(), data.begin() + 8, 0);  // exercise "z"
        auto r = ascii85_decode(test::ascii85_encode(data), default_decode_limit);
        ASSERT_TRUE(r) << n;
        EXPECT_EQ(*r, data) << n;
    }
}

TEST(Ascii85Decode, LimitIsCheckedForGroupsZAndFinalBytes) {
    struct Case {
        std::string in;
        std::uint64_t size;
    };
    const Case cases[] = {{"!!!!!!!!!!", 8}, {"zz", 8}, {"!!!!!!!!!", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_TRUE(ascii85_decode(bytes(c.in), c.size));
        auto r = ascii85_decode(bytes(c.in), c.size - 1);
        ASSERT_FALSE(r);
        EXPECT_TRUE(std::holds_alternative<LimitExceeded>(r.error().detail));
    }
}

}  // namespace
}  // namespace quill::filters
