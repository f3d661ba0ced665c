// Decoding a stream's chain of filters.
// Stateless: inputs are borrowed for the call, results are owned by the caller,
// and any number of threads may decode at once.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "filters/error.hpp"
#include "filters/filter.hpp"

namespace quill::filters {

// Runs the steps in order, each on the previous step's output. A chain holding an
// image, Crypt or unknown filter is refused with Unsupported before any work.
// No step produces more than `limit` bytes (LimitExceeded). In strict mode every
// failure ends the call; otherwise a Corrupt step passes its partial bytes on and
// the chain goes on. An empty chain returns a copy of `data`.
std::expected<std::vector<std::uint8_t>, Error> decode_stream_filters(
    std::span<const FilterStep> steps, std::span<const std::uint8_t> data, std::uint64_t limit,
    bool strict);

}  // namespace quill::filters
