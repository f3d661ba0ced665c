// Every bound of the measurement library, in one place.
#pragma once

#include <cstddef>

namespace quill::measure {

// The page walk ends once it has visited more than this many distinct nodes.
inline constexpr std::size_t page_walk_visited_limit = 999999;
// The largest user unit a page may declare.
inline constexpr double max_user_unit = 75000.0;

}  // namespace quill::measure
