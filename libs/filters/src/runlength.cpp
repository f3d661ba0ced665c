#include "filters/runlength.hpp"

#include <algorithm>
#include <cstring>

#include "bounded_output.hpp"
#include "failure.hpp"

namespace quill::filters {

std::expected<std::vector<std::uint8_t>, Error> run_length_decode(std::span<const std::uint8_t> data,
                                                                  std::uint64_t limit) {
    detail::BoundedOutput out(limit, 2 * std::uint64_t{data.size()});
    std::size_t pos = 0;
    while (pos < data.size()) {
        const unsigned length = data[pos++];
        if (length == 128) break;
        if (length < 128) {
            const std::size_t announced = length + 1;
            const std::size_t available = std::min(announced, data.size() - pos);
            if (out.would_exceed(available)) return std::unexpected(detail::limit_exceeded(limit));
            if (available > 0) std::memcpy(out.extend(available), data.data() + pos, available);
            pos += available;
            if (available < announced)
                return std::unexpected(detail::corrupt("RunLengthDecode", "truncated literal run", std::move(out.bytes())));
        } else {
            if (pos >= data.size())
                return std::unexpected(detail::corrupt("RunLengthDecode", "truncated repeat run", std::move(out.bytes())));
            const std::size_t count = 257 - length;
            if (out.would_exceed(count)) return std::unexpected(detail::limit_exceeded(limit));
            std::memset(out.extend(count), data[pos++], count);
        }
    }
    return std::move(out.bytes());
}

}  // namespace quill::filters
