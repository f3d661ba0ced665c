#pragma once

#include <cstddef>

namespace quill::paths {

// The longest file specification a link may hold, in bytes.
inline constexpr std::size_t kMaxFileSpecificationBytes = 4096;

}  // namespace quill::paths
