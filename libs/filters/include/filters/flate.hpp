// FlateDecode: raw and zlib-wrapped Deflate, bounded by an output limit.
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

// zlib-format stream (header, Deflate at level 6, Adler-32) of all of `data`. Cannot fail.
std::vector<std::uint8_t> flate_encode(std::span<const std::uint8_t> data);

// Inflates raw (headerless) Deflate data until the end of its stream; whatever follows
// is ignored. LimitExceeded as soon as the output would pass `limit`; Corrupt (with
// the bytes produced so far) on a data error or when the input ends first.
std::expected<std::vector<std::uint8_t>, Error> inflate_limited(std::span<const std::uint8_t> data,
                                                                std::uint64_t limit);

// One FlateDecode step: accepts a zlib header or bare Deflate data (retrying as bare
// Deflate when the header guess was wrong), never checks Adler-32, then applies the
// step's predictor.
std::expected<std::vector<std::uint8_t>, Error> flate_decode(const FilterStep& step,
                                                             std::span<const std::uint8_t> data,
                                                             std::uint64_t limit);

}  // namespace quill::filters
