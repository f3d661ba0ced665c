// The one error type of the filters library: a plain value that owns its texts
// and partial bytes.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quill::filters {

// A step's output would have passed the caller's limit; its partial output is dropped.
struct LimitExceeded {
    std::uint64_t limit = 0;
};

// The chain holds a filter that this library never decodes (full name, possibly empty).
struct Unsupported {
    std::string name;
};

// A step met bad data. `partial` holds what it decoded before the failure;
// lenient decoding carries on with those bytes.
struct Corrupt {
    std::vector<std::uint8_t> partial;
    std::string message;
    std::string filter;  // full name of the failing filter
};

struct Error {
    std::variant<LimitExceeded, Unsupported, Corrupt> detail;

    // "decoded output exceeds the limit of {limit} bytes",
    // "unsupported filter: {name}" or "{filter}: corrupt data: {message}".
    std::string message() const;
};

}  // namespace quill::filters
