#include "filters/flate.hpp"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <limits>

#include "failure.hpp"
#include "filters/limits.hpp"
#include "predicted_step.hpp"

namespace quill::filters {
namespace {

constexpr const char* flate_name = "FlateDecode";

// zlib counts in 32-bit units; larger buffers are fed in pieces.
unsigned int piece(std::size_t n) {
    return static_cast<unsigned int>(std::min<std::size_t>(n, UINT_MAX));
}

struct Inflater {
    z_stream zs{};
    bool ready = false;
    Inflater() { ready = inflateInit2(&zs, -15) == Z_OK; }
    ~Inflater() {
        if (ready) inflateEnd(&zs);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

struct Deflater {
    z_stream zs{};
    bool ready = false;
    Deflater() { ready = deflateInit(&zs, deflate_level) == Z_OK; }
    ~Deflater() {
        if (ready) deflateEnd(&zs);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
};

// Stored-block zlib stream, for the one case where the compressor cannot start
// (no memory for its state); the result is still a valid stream.
std::vector<std::uint8_t> stored_zlib(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out{0x78, 0x01};
    std::size_t pos = 0;
    do {
        std::size_t n = std::min<std::size_t>(data.size() - pos, 65535);
        bool last = pos + n == data.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(n & 0xFF));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(~n & 0xFF));
        out.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
                   data.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < data.size());
    uLong adler = adler32(0L, Z_NULL, 0);
    for (std::size_t p = 0; p < data.size(); p += UINT_MAX / 2) {
        std::size_t n = std::min<std::size_t>(data.size() - p, UINT_MAX / 2);
        adler = adler32(adler, data.data() + p, static_cast<uInt>(n));
    }
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(adler >> shift));
    return out;
}

bool is_zlib_header(std::span<const std::uint8_t> data) {
    if (data.size() < 2) return false;
    unsigned cmf = data[0], flg = data[1];
    return (cmf & 0x0F) == 8 && (cmf & 0x80) == 0 && ((cmf << 8) | flg) % 31 == 0;
}

bool is_corrupt_without_bytes(const Error& e) {
    const auto* c = std::get_if<Corrupt>(&e.detail);
    return c && c->partial.empty();
}

}  // namespace

std::vector<std::uint8_t> flate_encode(std::span<const std::uint8_t> data) {
    Deflater d;
    if (!d.ready) return stored_zlib(data);

    std::vector<std::uint8_t> out;
    out.reserve(data.size() / 2 + 64);
    std::vector<std::uint8_t> staging(deflate_staging_size);
    std::size_t fed = 0;
    for (;;) {
        if (d.zs.avail_in == 0 && fed < data.size()) {
            d.zs.next_in = const_cast<Bytef*>(data.data() + fed);
            d.zs.avail_in = piece(data.size() - fed);
            fed += d.zs.avail_in;
        }
        d.zs.next_out = staging.data();
        d.zs.avail_out = static_cast<uInt>(staging.size());
        int flush = fed == data.size() ? Z_FINISH : Z_NO_FLUSH;
        int ret = deflate(&d.zs, flush);
        out.insert(out.end(), staging.data(), staging.data() + (staging.size() - d.zs.avail_out));
        if (ret == Z_STREAM_END) break;
        if (ret != Z_OK && ret != Z_BUF_ERROR) return stored_zlib(data);
    }
    return out;
}

std::expected<std::vector<std::uint8_t>, Error> inflate_limited(std::span<const std::uint8_t> data,
                                                                std::uint64_t limit) {
    Inflater inf;
    if (!inf.ready) return std::unexpected(detail::corrupt(flate_name, "deflate decompression error"));

    // Room for one byte past the limit lets "exactly limit bytes" end normally
    // while any more is caught without holding more than limit + 1 bytes.
    const std::uint64_t cap = std::min<std::uint64_t>(
        limit == std::numeric_limits<std::uint64_t>::max() ? limit : limit + 1,
        std::vector<std::uint8_t>().max_size());
    const std::uint64_t growth_floor =
        std::max<std::uint64_t>(2 * std::uint64_t{data.size()}, inflate_min_growth);

    // Output grows in chunks rather than by reallocation, so growing never holds
    // an old and a new buffer at once; they are joined once at the end, which
    // holds the output plus at most one chunk.
    std::vector<std::vector<std::uint8_t>> full_chunks;
    std::vector<std::uint8_t> chunk;
    std::size_t in_chunk = 0;      // bytes written into `chunk`
    std::uint64_t allocated = 0;   // sum of all chunk sizes
    std::uint64_t produced = 0;
    std::size_t consumed = 0;

    auto joined = [&] {
        chunk.resize(in_chunk);
        if (full_chunks.empty()) return std::move(chunk);
        std::vector<std::uint8_t> out;
        out.reserve(static_cast<std::size_t>(produced));
        for (auto& c : full_chunks) {
            out.insert(out.end(), c.begin(), c.end());
            std::vector<std::uint8_t>().swap(c);  // release as we go
        }
        out.insert(out.end(), chunk.begin(), chunk.end());
        return out;
    };
    auto fail = [&](std::string message) {
        return std::unexpected(detail::corrupt(flate_name, std::move(message), joined()));
    };

    for (;;) {
        if (in_chunk == chunk.size()) {
            if (allocated >= cap) return std::unexpected(detail::limit_exceeded(limit));
            if (!chunk.empty()) full_chunks.push_back(std::move(chunk));
            std::uint64_t growth = std::max(growth_floor, std::min<std::uint64_t>(allocated, inflate_max_growth));
            auto size = static_cast<std::size_t>(std::min(growth, cap - allocated));
            chunk = std::vector<std::uint8_t>(size);
            in_chunk = 0;
            allocated += size;
        }
        inf.zs.next_in = const_cast<Bytef*>(data.data() + consumed);
        inf.zs.avail_in = piece(data.size() - consumed);
        inf.zs.next_out = chunk.data() + in_chunk;
        inf.zs.avail_out = piece(chunk.size() - in_chunk);
        const unsigned in_before = inf.zs.avail_in, out_before = inf.zs.avail_out;

        int ret = inflate(&inf.zs, Z_NO_FLUSH);
        consumed += in_before - inf.zs.avail_in;
        in_chunk += out_before - inf.zs.avail_out;
        produced += out_before - inf.zs.avail_out;
        if (produced > limit) return std::unexpected(detail::limit_exceeded(limit));

        switch (ret) {
        case Z_STREAM_END:
            return joined();
        case Z_NEED_DICT:
            return fail("deflate decompression error: requires a dictionary");
        case Z_OK:
        case Z_BUF_ERROR:
            if (inf.zs.avail_out == 0) continue;  // more room needed
            if (consumed < data.size() && (in_before != inf.zs.avail_in || out_before != inf.zs.avail_out))
                continue;
            return fail("unexpected end of deflate data");
        default:
            return fail("deflate decompression error");
        }
    }
}

std::expected<std::vector<std::uint8_t>, Error> flate_decode(const FilterStep& step,
                                                             std::span<const std::uint8_t> data,
                                                             std::uint64_t limit) {
    std::expected<std::vector<std::uint8_t>, Error> inflated;
    if (is_zlib_header(data)) {
        if (data[1] & 0x20) {
            inflated = std::unexpected(detail::corrupt(flate_name, "zlib preset dictionary is not allowed in PDF"));
        } else {
            inflated = inflate_limited(data.subspan(2), limit);
            // The header guess may be wrong: bare Deflate data can start with two
            // bytes that look like one.
            if (!inflated && is_corrupt_without_bytes(inflated.error())) {
                auto retry = inflate_limited(data, limit);
                if (retry || std::holds_alternative<LimitExceeded>(retry.error().detail)) {
                    inflated = std::move(retry);
                }
            }
        }
    } else {
        inflated = inflate_limited(data, limit);
    }

    return detail::with_predictor(step, Filter::Kind::FlateDecode, std::move(inflated));
}

}  // namespace quill::filters
