// Building the library's error values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filters/error.hpp"

namespace quill::filters::detail {

inline Error corrupt(std::string filter, std::string message, std::vector<std::uint8_t> partial = {}) {
    return Error{Corrupt{std::move(partial), std::move(message), std::move(filter)}};
}

inline Error limit_exceeded(std::uint64_t limit) {
    return Error{LimitExceeded{limit}};
}

// Two lowercase hexadecimal digits, as the messages show bytes.
inline std::string hex_byte(std::uint8_t byte) {
    static constexpr char digits[] = "0123456789abcdef";
    return std::string{digits[byte >> 4], digits[byte & 0x0f]};
}

}  // namespace quill::filters::detail
