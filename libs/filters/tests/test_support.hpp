// Encoders and helpers used only by the tests: they build inputs for the decoders.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "filters/error.hpp"

namespace quill::filters::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

inline Bytes random_bytes(std::size_t n, unsigned seed, int alphabet = 256) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(0, alphabet - 1);
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(d(rng));
    return out;
}

// Raw (headerless) Deflate at the given level.
inline Bytes raw_deflate(std::span<const std::uint8_t> data, int level = 6) {
    z_stream zs{};
    deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&zs, static_cast<uLong>(data.size())) + 16);
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// zlib-format stream with the given header bytes in front of raw Deflate data.
inline Bytes zlib_wrap(std::span<const std::uint8_t> data, std::uint8_t cmf = 0x78, std::uint8_t flg = 0x9C) {
    Bytes out{cmf, flg};
    Bytes body = raw_deflate(data);
    out.insert(out.end(), body.begin(), body.end());
    uLong a = adler32(adler32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size()));
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(a >> s));
    return out;
}

// Packs codes most significant bit first; each code with its own width.
struct BitWriter {
    Bytes out;
    std::uint32_t acc = 0;
    unsigned count = 0;
    void put(unsigned code, unsigned width) {
        acc = (acc << width) | code;
        count += width;
        while (count >= 8) {
            out.push_back(static_cast<std::uint8_t>(acc >> (count - 8)));
            count -= 8;
            acc &= (1u << count) - 1;
        }
    }
    Bytes finish() {
        if (count > 0) out.push_back(static_cast<std::uint8_t>(acc << (8 - count)));
        count = 0;
        return out;
    }
};

// LZW encoder. The decoder adds no entry for the first code after a Clear, so its
// table lags one behind the encoder's; each code is written at the width the
// decoder expects after reading the k codes before it.
// clear_at: emit Clear when the encoder's next code reaches it (0: never clear,
// keep a full table). end_code: finish with code 257.
inline Bytes lzw_encode(std::span<const std::uint8_t> data, bool early, unsigned clear_at = 4094,
                        bool end_code = true) {
    BitWriter w;
    std::map<std::pair<int, std::uint8_t>, int> dict;
    unsigned next = 258;
    unsigned k = 0;  // codes since the last Clear
    auto width = [&] {
        unsigned decoder_next = k == 0 ? 258 : std::min(257 + k, 4096u);
        unsigned s = decoder_next + (early ? 1 : 0);
        return s < 512 ? 9u : s < 1024 ? 10u : s < 2048 ? 11u : 12u;
    };
    auto emit = [&](unsigned code) {
        w.put(code, width());
        ++k;
    };
    w.put(256, 9);
    int cur = -1;
    for (std::uint8_t c : data) {
        if (cur < 0) {
            cur = c;
            continue;
        }
        auto it = dict.find({cur, c});
        if (it != dict.end()) {
            cur = it->second;
            continue;
        }
        emit(static_cast<unsigned>(cur));
        if (next < 4096) dict[{cur, c}] = static_cast<int>(next++);
        cur = c;
        if (clear_at != 0 && next >= clear_at) {
            emit(static_cast<unsigned>(cur));
            w.put(256, width());
            dict.clear();
            next = 258;
            k = 0;
            cur = -1;
        }
    }
    if (cur >= 0) emit(static_cast<unsigned>(cur));
    if (end_code) w.put(257, width());
    return w.finish();
}

inline Bytes ascii_hex_encode(std::span<const std::uint8_t> data) {
    static constexpr char digits[] = "0123456789ABCDEF";
    Bytes out;
    for (std::size_t i = 0; i < data.size(); ++i) {
        out.push_back(static_cast<std::uint8_t>(digits[data[i] >> 4]));
        out.push_back(static_cast<std::uint8_t>(digits[data[i] & 15]));
        if (i % 32 == 31) out.push_back('\n');
    }
    out.push_back('>');
    return out;
}

inline Bytes ascii85_encode(std::span<const std::uint8_t> data) {
    Bytes out;
    // Appends the first `count` of the five base-85 digits of v.
    auto digits = [&](std::uint32_t v, std::size_t count) {
        std::uint8_t g[5];
        for (int k = 4; k >= 0; --k, v /= 85) g[k] = static_cast<std::uint8_t>('!' + v % 85);
        for (std::size_t k = 0; k < count; ++k) out.push_back(g[k]);
    };
    std::size_t i = 0;
    for (; i + 4 <= data.size(); i += 4) {
        std::uint32_t v = (std::uint32_t{data[i]} << 24) | (data[i + 1] << 16) | (data[i + 2] << 8) | data[i + 3];
        if (v == 0) {
            out.push_back('z');
        } else {
            digits(v, 5);
        }
    }
    if (std::size_t rest = data.size() - i; rest > 0) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | (k < rest ? data[i + k] : 0);
        digits(v, rest + 1);
    }
    out.push_back('~');
    out.push_back('>');
    return out;
}

// Alternates literal runs and repeat runs as the data suggests.
inline Bytes run_length_encode(std::span<const std::uint8_t> data) {
    Bytes out;
    std::size_t i = 0;
    while (i < data.size()) {
        std::size_t run = 1;
        while (i + run < data.size() && run < 128 && data[i + run] == data[i]) ++run;
        if (run >= 2) {
            out.push_back(static_cast<std::uint8_t>(257 - run));
            out.push_back(data[i]);
            i += run;
            continue;
        }
        std::size_t start = i, n = 0;
        while (i < data.size() && n < 128 && !(i + 1 < data.size() && data[i + 1] == data[i])) {
            ++i;
            ++n;
        }
        if (n == 0) {  // a pair begins here but run < 2 cannot happen; keep progress anyway
            ++i;
            n = 1;
        }
        out.push_back(static_cast<std::uint8_t>(n - 1));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(start),
                   data.begin() + static_cast<std::ptrdiff_t>(start + n));
    }
    out.push_back(128);
    return out;
}

inline std::uint8_t paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// PNG prediction of rows of row_bytes, the row's type taken from `types` in turn.
inline Bytes png_encode(std::span<const std::uint8_t> data, std::size_t row_bytes, std::size_t pixel_bytes,
                        std::span<const std::uint8_t> types) {
    Bytes out;
    Bytes prev(row_bytes, 0);
    std::size_t row = 0;
    for (std::size_t start = 0; start < data.size(); start += row_bytes, ++row) {
        std::size_t len = std::min(row_bytes, data.size() - start);
        std::uint8_t type = types[row % types.size()];
        out.push_back(type);
        for (std::size_t i = 0; i < len; ++i) {
            int left = i >= pixel_bytes ? data[start + i - pixel_bytes] : 0;
            int up = prev[i];
            int ul = i >= pixel_bytes ? prev[i - pixel_bytes] : 0;
            int pred = type == 1 ? left : type == 2 ? up : type == 3 ? (left + up) / 2 : type == 4 ? paeth(left, up, ul) : 0;
            out.push_back(static_cast<std::uint8_t>(data[start + i] - pred));
        }
        std::copy(data.begin() + static_cast<std::ptrdiff_t>(start),
                  data.begin() + static_cast<std::ptrdiff_t>(start + len), prev.begin());
    }
    return out;
}

// TIFF predictor 2: each sample from the (colors + 1)-th on becomes its difference
// from the sample `colors` earlier in the row (rows of row_bytes, samples packed MSB first).
inline Bytes tiff_encode(Bytes data, std::size_t row_bytes, std::size_t samples_per_row, unsigned colors,
                         unsigned bpc) {
    for (std::size_t start = 0; start < data.size(); start += row_bytes) {
        std::size_t len = std::min(row_bytes, data.size() - start);
        std::size_t n = std::min(samples_per_row, len * 8 / bpc);
        auto get = [&](std::size_t j) -> unsigned {
            if (bpc == 16) return (data[start + 2 * j] << 8) | data[start + 2 * j + 1];
            if (bpc == 8) return data[start + j];
            std::size_t bit = j * bpc;
            return (data[start + bit / 8] >> (8 - bpc - bit % 8)) & ((1u << bpc) - 1);
        };
        auto set = [&](std::size_t j, unsigned v) {
            v &= bpc == 16 ? 0xFFFFu : (1u << bpc) - 1;
            if (bpc == 16) {
                data[start + 2 * j] = static_cast<std::uint8_t>(v >> 8);
                data[start + 2 * j + 1] = static_cast<std::uint8_t>(v);
            } else if (bpc == 8) {
                data[start + j] = static_cast<std::uint8_t>(v);
            } else {
                std::size_t bit = j * bpc;
                unsigned shift = static_cast<unsigned>(8 - bpc - bit % 8);
                std::uint8_t& b = data[start + bit / 8];
                b = static_cast<std::uint8_t>((b & ~(((1u << bpc) - 1) << shift)) | (v << shift));
            }
        };
        for (std::size_t j = n; j-- > colors;) set(j, get(j) - get(j - colors));
    }
    return data;
}

inline const Corrupt* corrupt_of(const Error& e) { return std::get_if<Corrupt>(&e.detail); }

}  // namespace quill::filters::test
