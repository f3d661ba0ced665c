// RunLengthDecode, within `limit` output bytes.
// Stateless: inputs are borrowed for the call, results are owned by the caller,
// and any number of threads may decode at once.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "filters/error.hpp"

namespace quill::filters {

std::expected<std::vector<std::uint8_t>, Error> run_length_decode(std::span<const std::uint8_t> data,
                                                                  std::uint64_t limit);

}  // namespace quill::filters
