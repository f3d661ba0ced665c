// TIFF (2) and PNG (10-15) predictors, undone after LZWDecode and FlateDecode.
// Stateless: inputs are borrowed for the call, results are owned by the caller,
// and any number of threads may decode at once.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "filters/error.hpp"
#include "filters/filter.hpp"

namespace quill::filters {

// Undoes the step's predictor on `data`. Predictor 1 returns the bytes unchanged.
// Failures are Corrupt under the step's filter name; a bad PNG row type keeps the
// rows decoded before it as partial bytes, bad parameters carry none.
std::expected<std::vector<std::uint8_t>, Error> apply_predictor(const FilterStep& step,
                                                                std::vector<std::uint8_t> data);

}  // namespace quill::filters
