#include "filters/lzw.hpp"

#include <algorithm>
#include <array>

#include "bounded_output.hpp"
#include "failure.hpp"
#include "filters/limits.hpp"
#include "predicted_step.hpp"

namespace quill::filters {
namespace {

constexpr unsigned clear_code = 256;
constexpr unsigned end_code = 257;
constexpr unsigned first_free_code = 258;
constexpr const char* lzw_name = "LZWDecode";

struct Entry {
    std::uint16_t prefix = 0;
    std::uint8_t last = 0;
    std::uint8_t first = 0;
    std::uint16_t length = 0;
};

unsigned width_for(unsigned next_free, bool early) {
    unsigned s = next_free + (early ? 1 : 0);
    if (s < 512) return 9;
    if (s < 1024) return 10;
    if (s < 2048) return 11;
    return lzw_max_code_width;
}

std::expected<std::vector<std::uint8_t>, Error> decode_codes(std::span<const std::uint8_t> data, bool early,
                                                             std::uint64_t limit) {
    std::array<Entry, lzw_table_size> table;
    for (unsigned i = 0; i < 256; ++i) table[i] = Entry{0, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 1};

    detail::BoundedOutput out(limit, 2 * std::uint64_t{data.size()});
    unsigned next = first_free_code;
    unsigned width = lzw_min_code_width;
    int prev = -1;

    std::uint32_t bits = 0;
    unsigned bit_count = 0;
    std::size_t pos = 0;

    auto fail = [&](std::string message) {
        return std::unexpected(detail::corrupt(lzw_name, std::move(message), std::move(out.bytes())));
    };

    for (;;) {
        while (bit_count < width && pos < data.size()) {
            bits = (bits << 8) | data[pos++];
            bit_count += 8;
        }
        if (bit_count < width) break;  // input used up: leftover bits are ignored
        unsigned code = (bits >> (bit_count - width)) & ((1u << width) - 1);
        bit_count -= width;
        bits &= (1u << bit_count) - 1;

        if (code == clear_code) {
            next = first_free_code;
            width = lzw_min_code_width;
            prev = -1;
            continue;
        }
        if (code == end_code) break;

        if (prev < 0) {
            if (code > 255) return fail("code " + std::to_string(code) + " before any table entry");
        } else {
            if (code > next)
                return fail("code " + std::to_string(code) + " not in table (next " + std::to_string(next) + ")");
            if (next < lzw_table_size) {
                const Entry& p = table[static_cast<unsigned>(prev)];
                // For code == next the new string ends with its own first byte, which is prev's first byte.
                std::uint8_t last = code == next ? p.first : table[code].first;
                table[next] = Entry{static_cast<std::uint16_t>(prev), last, p.first,
                                    static_cast<std::uint16_t>(p.length + 1)};
                ++next;
            }
        }

        const Entry& e = table[code];
        if (out.would_exceed(e.length)) return std::unexpected(detail::limit_exceeded(limit));
        std::uint8_t* dst = out.extend(e.length);
        unsigned c = code;
        for (std::size_t i = e.length; i-- > 0;) {
            dst[i] = table[c].last;
            c = table[c].prefix;
        }

        prev = static_cast<int>(code);
        width = width_for(next, early);
    }
    return std::move(out.bytes());
}

}  // namespace

std::expected<std::vector<std::uint8_t>, Error> lzw_decode(const FilterStep& step, std::span<const std::uint8_t> data,
                                                           std::uint64_t limit) {
    return detail::with_predictor(step, Filter::Kind::LZWDecode, decode_codes(data, step.early_change != 0, limit));
}

}  // namespace quill::filters
