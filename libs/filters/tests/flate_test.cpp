#include "filters/flate.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "filters/decode.hpp"
#include "filters/limits.hpp"
#include "test_support.hpp"

namespace quill::filters {
namespace {

using test::bytes;
using test::Bytes;

FilterStep flate_step(std::int64_t predictor = 1, std::int64_t columns = 1) {
    FilterStep s;
    s.filter = Filter{Filter::Kind::FlateDecode, {}};
    s.predictor = predictor;
    s.columns = columns;
    return s;
}

auto flate(std::span<const std::uint8_t> data, std::uint64_t limit = default_decode_limit) {
    return flate_decode(flate_step(), data, limit);
}

Bytes zlib_uncompress(const Bytes& in, std::size_t size) {
    Bytes out(size + 1);
    uLongf len = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &len, in.data(), static_cast<uLong>(in.size())), Z_OK);
    out.resize(len);
    return out;
}

TEST(FlateEncode, MakesZlibStreamsThatDecodeBack) {
    const Bytes inputs[] = {{}, bytes("x"), bytes(std::string(100000, 'a')), test::random_bytes(300000, 1)};
    for (const auto& data : inputs) {
        SCOPED_TRACE(data.size());
        Bytes z = flate_encode(data);
        ASSERT_GE(z.size(), 6u);
        EXPECT_EQ(z[0], 0x78);  // Deflate, 32 KiB window
        EXPECT_EQ(z[1], 0x9C);  // level 6 sets the "default" level bits
        EXPECT_EQ(zlib_uncompress(z, data.size()), data);  // a complete stream, Adler-32 included
        auto r = flate(z);
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, data);
    }
}

TEST(FlateDecode, AcceptsWhatZlibAndPdfsHold) {
    Bytes data = test::random_bytes(20000, 2, 8);
    Bytes zlib = test::zlib_wrap(data);
    Bytes wrong_adler = zlib;
    wrong_adler.back() ^= 0xFF;
    Bytes garbage_after = zlib;
    for (char c : std::string("\r\nendstream garbage")) garbage_after.push_back(static_cast<std::uint8_t>(c));
    Bytes no_trailer(zlib.begin(), zlib.end() - 4);

    struct Case {
        const char* name;
        Bytes in;
    };
    const Case cases[] = {
        {"zlib stream", zlib},
        {"wrong Adler-32", wrong_adler},
        {"garbage after the end", garbage_after},
        {"no Adler-32 at all", no_trailer},
        {"raw Deflate", test::raw_deflate(data)},
        {"fastest level header", test::zlib_wrap(data, 0x78, 0x01)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = flate(c.in);
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ(*r, data);
    }
}

TEST(FlateDecode, RawDeflateThatLooksLikeAZlibHeader) {
    // A non-final stored block of 29 bytes: 08 1D reads as a zlib header
    // (0x081D = 31 * 67), so the first attempt skips two bytes and fails at once.
    Bytes payload = test::random_bytes(29, 4);
    Bytes raw{0x08, 0x1D, 0x00, 0xE2, 0xFF};
    raw.insert(raw.end(), payload.begin(), payload.end());
    for (std::uint8_t b : {0x01, 0x00, 0x00, 0xFF, 0xFF}) raw.push_back(b);  // final empty stored block

    auto r = flate(raw);
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(*r, payload);
}

TEST(FlateDecode, PresetDictionaryIsRefused) {
    // 0x78BB is a valid header with the dictionary flag; the data would inflate.
    Bytes in = test::zlib_wrap(bytes("hello"), 0x78, 0xBB);
    auto r = flate(in);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "FlateDecode: corrupt data: zlib preset dictionary is not allowed in PDF");
    EXPECT_TRUE(test::corrupt_of(r.error())->partial.empty());

    auto lenient = decode_stream_filters(std::vector{flate_step()}, in, default_decode_limit, false);
    ASSERT_TRUE(lenient);
    EXPECT_TRUE(lenient->empty());
}

TEST(FlateDecode, CorruptData) {
    Bytes data = test::random_bytes(50000, 3, 4);
    Bytes zlib = test::zlib_wrap(data);
    Bytes cut(zlib.begin(), zlib.begin() + static_cast<std::ptrdiff_t>(zlib.size() / 2));

    // A stored block of "abc" followed by a block of the reserved type 3.
    Bytes bad_block{0x00, 0x03, 0x00, 0xFC, 0xFF, 'a', 'b', 'c', 0x07};

    struct Case {
        const char* name;
        Bytes in;
        std::string message;
        bool partial_is_prefix;
        std::size_t min_partial;
    };
    const Case cases[] = {
        {"empty", {}, "unexpected end of deflate data", true, 0},
        {"cut in the middle", cut, "unexpected end of deflate data", true, 1000},
        {"only a header", {0x78, 0x9C}, "unexpected end of deflate data", true, 0},
        {"bad block type", bad_block, "deflate decompression error", false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = flate(c.in);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "FlateDecode: corrupt data: " + c.message);
        const Bytes& partial = test::corrupt_of(r.error())->partial;
        EXPECT_GE(partial.size(), c.min_partial);
        if (c.partial_is_prefix) {
            EXPECT_TRUE(std::equal(partial.begin(), partial.end(), data.begin()));
        }
    }
    auto r = flate(bad_block);
    EXPECT_EQ(test::corrupt_of(r.error())->partial, bytes("abc"));
}

TEST(FlateDecode, CutStreamGetsThePredictorOnItsPartialBytes) {
    // Rows of 4 bytes with PNG "up": the decoded partial rows must be un-predicted.
    Bytes data = test::random_bytes(4000, 12);
    const std::uint8_t types[] = {2};
    Bytes zlib = flate_encode(test::png_encode(data, 4, 1, types));
    Bytes cut(zlib.begin(), zlib.begin() + static_cast<std::ptrdiff_t>(zlib.size() * 3 / 4));

    auto r = flate_decode(flate_step(12, 4), cut, default_decode_limit);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "FlateDecode: corrupt data: unexpected end of deflate data");
    const Bytes& partial = test::corrupt_of(r.error())->partial;
    ASSERT_GT(partial.size(), 100u);
    EXPECT_TRUE(std::equal(partial.begin(), partial.end(), data.begin()));
}

TEST(FlateDecode, LimitIsExact) {
    for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 100000u}) {
        SCOPED_TRACE(size);
        Bytes data = test::random_bytes(size, 5, 2);
        Bytes z = flate_encode(data);
        auto ok = flate(z, size);
        ASSERT_TRUE(ok);
        EXPECT_EQ(*ok, data);
        EXPECT_LE(ok->capacity(), size + 1);  // never holds more than limit + 1 bytes
        if (size == 0) continue;
        auto r = flate(z, size - 1);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "decoded output exceeds the limit of " + std::to_string(size - 1) + " bytes");
    }
}

TEST(FlateDecode, RetryPrefersALimitFailure) {
    // Raw Deflate behind a header-looking pair: the second attempt's LimitExceeded wins.
    Bytes payload(29, 'z');
    Bytes raw{0x08, 0x1D, 0x00, 0xE2, 0xFF};
    raw.insert(raw.end(), payload.begin(), payload.end());
    for (std::uint8_t b : {0x01, 0x00, 0x00, 0xFF, 0xFF}) raw.push_back(b);
    auto r = flate(raw, 10);
    ASSERT_FALSE(r);
    EXPECT_TRUE(std::holds_alternative<LimitExceeded>(r.error().detail));
}

// A small stream that inflates far past the limit must fail without the step
// ever holding much more than the limit. Measured in a child process so the
// high-water mark of resident memory belongs to this decode alone.
TEST(FlateDecode, BombFailsWithoutHoldingMoreThanTheLimit) {
    constexpr std::size_t inflated = 256u << 20;  // 256 MiB of zeros
    constexpr std::uint64_t limit = 1u << 20;     // 1 MiB
    Bytes bomb;
    {
        z_stream zs{};
        ASSERT_EQ(deflateInit(&zs, 9), Z_OK);
        Bytes zeros(1u << 20, 0), out(1u << 16);
        for (std::size_t fed = 0; fed < inflated; fed += zeros.size()) {
            zs.next_in = zeros.data();
            zs.avail_in = static_cast<uInt>(zeros.size());
            int flush = fed + zeros.size() >= inflated ? Z_FINISH : Z_NO_FLUSH;
            do {
                zs.next_out = out.data();
                zs.avail_out = static_cast<uInt>(out.size());
                deflate(&zs, flush);
                bomb.insert(bomb.end(), out.data(), out.data() + (out.size() - zs.avail_out));
            } while (zs.avail_out == 0);
        }
        deflateEnd(&zs);
    }
    ASSERT_LT(bomb.size(), 1u << 20);

    pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        auto r = decode_stream_filters(std::vector{flate_step()}, bomb, limit, true);
        getrusage(RUSAGE_SELF, &after);
        bool limited = !r && r.error().message() == "decoded output exceeds the limit of 1048576 bytes";
        long grown_kib = after.ru_maxrss - before.ru_maxrss;
        _exit(!limited ? 2 : grown_kib > 64 * 1024 ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "the bomb did not fail with the limit error";
    EXPECT_NE(WEXITSTATUS(status), 3) << "resident memory grew far past the limit";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quill::filters
