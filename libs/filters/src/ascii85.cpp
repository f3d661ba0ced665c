#include "filters/ascii85.hpp"

#include "bounded_output.hpp"
#include "failure.hpp"
#include "whitespace.hpp"

namespace quill::filters {
namespace {

constexpr const char* a85_name = "ASCII85Decode";
constexpr std::uint64_t two_to_32 = std::uint64_t{1} << 32;

}  // namespace

std::expected<std::vector<std::uint8_t>, Error> ascii85_decode(std::span<const std::uint8_t> data,
                                                               std::uint64_t limit) {
    std::size_t start = 0;
    while (start < data.size() && detail::is_pdf_whitespace(data[start])) ++start;
    if (data.size() - start >= 2 && data[start] == '<' && data[start + 1] == '~') start += 2;
    const auto text = data.subspan(start);  // positions in messages count from here

    detail::BoundedOutput out(limit, data.size() / 5 * 4 + 4);
    auto fail = [&](std::string message) {
        return std::unexpected(detail::corrupt(a85_name, std::move(message), std::move(out.bytes())));
    };
    auto write_be = [&](std::uint32_t value, unsigned count) {
        std::uint8_t* dst = out.extend(count);
        for (unsigned i = 0; i < count; ++i) dst[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    };

    std::uint64_t value = 0;
    unsigned digits = 0;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        std::uint8_t c = text[pos];
        if (detail::is_pdf_whitespace(c)) continue;
        if (c == '~') break;  // whatever follows, ">" included, is ignored
        if (c == 'z') {
            if (digits != 0) return fail("'z' inside a group at " + std::to_string(pos));
            if (out.would_exceed(4)) return std::unexpected(detail::limit_exceeded(limit));
            write_be(0, 4);
            continue;
        }
        if (c < '!' || c > 'u') return fail("invalid character 0x" + detail::hex_byte(c) + " at " + std::to_string(pos));
        value = value * 85 + (c - '!');
        if (++digits == 5) {
            if (value >= two_to_32) return fail("group ending at " + std::to_string(pos) + " exceeds 2^32");
            if (out.would_exceed(4)) return std::unexpected(detail::limit_exceeded(limit));
            write_be(static_cast<std::uint32_t>(value), 4);
            value = 0;
            digits = 0;
        }
    }

    if (digits == 1) return fail("final group has a single character");
    if (digits > 1) {
        for (unsigned k = digits; k < 5; ++k) value = value * 85 + 84;
        if (value >= two_to_32) return fail("final group exceeds 2^32");
        if (out.would_exceed(digits - 1)) return std::unexpected(detail::limit_exceeded(limit));
        write_be(static_cast<std::uint32_t>(value), digits - 1);
    }
    return std::move(out.bytes());
}

}  // namespace quill::filters
