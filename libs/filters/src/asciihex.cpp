#include "filters/asciihex.hpp"

#include "bounded_output.hpp"
#include "failure.hpp"
#include "whitespace.hpp"

namespace quill::filters {
namespace {

int hex_value(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, Error> ascii_hex_decode(std::span<const std::uint8_t> data,
                                                                 std::uint64_t limit) {
    detail::BoundedOutput out(limit, data.size() / 2);
    int high = -1;  // pending first digit of a pair
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::uint8_t c = data[i];
        if (detail::is_pdf_whitespace(c)) continue;
        if (c == '>') break;
        int v = hex_value(c);
        if (v < 0) {
            return std::unexpected(detail::corrupt(
                "ASCIIHexDecode", "invalid character 0x" + detail::hex_byte(c) + " at offset " + std::to_string(i),
                std::move(out.bytes())));
        }
        if (high < 0) {
            high = v;
            continue;
        }
        if (out.would_exceed(1)) return std::unexpected(detail::limit_exceeded(limit));
        out.push(static_cast<std::uint8_t>((high << 4) | v));
        high = -1;
    }
    if (high >= 0) {
        if (out.would_exceed(1)) return std::unexpected(detail::limit_exceeded(limit));
        out.push(static_cast<std::uint8_t>(high << 4));
    }
    return std::move(out.bytes());
}

}  // namespace quill::filters
