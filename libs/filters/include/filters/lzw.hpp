// LZWDecode, within `limit` output bytes.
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

// One LZWDecode step (early change when step.early_change is non-zero), then the
// step's predictor. No end-of-data code is needed: running out of input ends the data.
std::expected<std::vector<std::uint8_t>, Error> lzw_decode(const FilterStep& step,
                                                           std::span<const std::uint8_t> data,
                                                           std::uint64_t limit);

}  // namespace quill::filters
