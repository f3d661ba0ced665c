#include "filters/decode.hpp"

#include "filters/ascii85.hpp"
#include "filters/asciihex.hpp"
#include "filters/flate.hpp"
#include "filters/lzw.hpp"
#include "filters/runlength.hpp"

namespace quill::filters {
namespace {

bool is_decodable(Filter::Kind kind) {
    switch (kind) {
    case Filter::Kind::FlateDecode:
    case Filter::Kind::LZWDecode:
    case Filter::Kind::ASCIIHexDecode:
    case Filter::Kind::ASCII85Decode:
    case Filter::Kind::RunLengthDecode:
        return true;
    default:
        return false;
    }
}

std::expected<std::vector<std::uint8_t>, Error> run_step(const FilterStep& step, std::span<const std::uint8_t> in,
                                                         std::uint64_t limit) {
    switch (step.filter.kind) {
    case Filter::Kind::FlateDecode: return flate_decode(step, in, limit);
    case Filter::Kind::LZWDecode: return lzw_decode(step, in, limit);
    case Filter::Kind::ASCIIHexDecode: return ascii_hex_decode(in, limit);
    case Filter::Kind::ASCII85Decode: return ascii85_decode(in, limit);
    case Filter::Kind::RunLengthDecode: return run_length_decode(in, limit);
    default: return std::unexpected(Error{Unsupported{step.filter.full_name()}});
    }
}

}  // namespace

std::expected<std::vector<std::uint8_t>, Error> decode_stream_filters(std::span<const FilterStep> steps,
                                                                      std::span<const std::uint8_t> data,
                                                                      std::uint64_t limit, bool strict) {
    // Refuse the whole chain before doing any work.
    for (const auto& step : steps) {
        if (!is_decodable(step.filter.kind)) return std::unexpected(Error{Unsupported{step.filter.full_name()}});
    }

    if (steps.empty()) return std::vector<std::uint8_t>(data.begin(), data.end());

    std::vector<std::uint8_t> current;
    std::span<const std::uint8_t> in = data;  // the first step reads the caller's bytes
    for (const auto& step : steps) {
        auto result = run_step(step, in, limit);
        if (result) {
            current = std::move(*result);
        } else {
            auto* corrupt = std::get_if<Corrupt>(&result.error().detail);
            if (strict || !corrupt) return std::unexpected(std::move(result.error()));
            current = std::move(corrupt->partial);
        }
        in = current;
    }
    return current;
}

}  // namespace quill::filters
