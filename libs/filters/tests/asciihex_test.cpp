#include "filters/asciihex.hpp"

#include <gtest/gtest.h>

#include "filters/limits.hpp"
#include "test_support.hpp"

namespace quill::filters {
namespace {

using test::bytes;
using test::Bytes;

TEST(AsciiHexDecode, Decodes) {
    struct Case {
        std::string in;
        Bytes out;
    };
    const Case cases[] = {
        {"4", {0x40}},  // a final single digit is the high half
        {"41", {0x41}},
        {"aBcD>", {0xAB, 0xCD}},
        {std::string("4 1\t4\n2\r4\f3\0004>", 14), bytes("ABC@")},  // every white-space byte is skipped
        {"41>zz", {0x41}},                          // ">" ends the data
        {"", {}},
        {">", {}},
        {"414", {0x41, 0x40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto r = ascii_hex_decode(bytes(c.in), default_decode_limit);
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(*r, c.out);
    }
}

TEST(AsciiHexDecode, InvalidCharacterNamesByteAndOffset) {
    struct Case {
        std::string in;
        std::string message;
        Bytes partial;
    };
    const Case cases[] = {
        {"4x", "ASCIIHexDecode: corrupt data: invalid character 0x78 at offset 1", {}},
        {"41 42G", "ASCIIHexDecode: corrupt data: invalid character 0x47 at offset 5", bytes("AB")},
        {"\xff", "ASCIIHexDecode: corrupt data: invalid character 0xff at offset 0", {}},
        {"4~", "ASCIIHexDecode: corrupt data: invalid character 0x7e at offset 1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto r = ascii_hex_decode(bytes(c.in), default_decode_limit);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), c.message);
        ASSERT_NE(test::corrupt_of(r.error()), nullptr);
        EXPECT_EQ(test::corrupt_of(r.error())->partial, c.partial);
    }
}

TEST(AsciiHexDecode, RoundTrip) {
    Bytes data = test::random_bytes(10000, 7);
    auto r = ascii_hex_decode(test::ascii_hex_encode(data), default_decode_limit);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, data);
}

}  // namespace
}  // namespace quill::filters
