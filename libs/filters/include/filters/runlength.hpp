// RunLengthDecode.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "filters/error.hpp"

namespace filters {

std::expected<std::vector<std::uint8_t>, Error> run_length_decode(std::span<const std::uint8_t> data,
                                                                  std::uint64_t limit);

}  // namespace filters
