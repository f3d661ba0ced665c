// An output buffer that never holds more than its limit: callers ask before
// writing, and growth is capped at the limit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quill::filters::detail {

class BoundedOutput {
public:
    BoundedOutput(std::uint64_t limit, std::uint64_t initial) : limit_(limit) {
        bytes_.reserve(static_cast<std::size_t>(std::min(limit, initial)));
    }

    // True when n more bytes would pass the limit.
    bool would_exceed(std::uint64_t n) const { return n > limit_ - bytes_.size(); }

    // Appends n bytes (the caller has checked would_exceed) and returns where they start.
    std::uint8_t* extend(std::size_t n) {
        std::size_t old = bytes_.size();
        std::size_t needed = old + n;
        if (needed > bytes_.capacity()) {
            std::uint64_t doubled = std::min<std::uint64_t>(limit_, 2 * std::uint64_t{bytes_.capacity()});
            bytes_.reserve(static_cast<std::size_t>(std::max<std::uint64_t>(needed, doubled)));
        }
        bytes_.resize(needed);
        return bytes_.data() + old;
    }

    void push(std::uint8_t byte) { *extend(1) = byte; }

    std::uint64_t limit() const { return limit_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    std::uint64_t limit_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace quill::filters::detail
