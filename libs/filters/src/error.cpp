#include "filters/error.hpp"

#include <type_traits>

namespace quill::filters {

std::string Error::message() const {
    return std::visit(
        [](const auto& d) -> std::string {
            using T = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<T, LimitExceeded>) {
                return "decoded output exceeds the limit of " + std::to_string(d.limit) + " bytes";
            } else if constexpr (std::is_same_v<T, Unsupported>) {
                return "unsupported filter: " + d.name;
            } else {
                return d.filter + ": corrupt data: " + d.message;
            }
        },
        detail);
}

}  // namespace quill::filters
