// Decodes arbitrary bytes through a chain chosen by the first bytes of the input.
// Any outcome but a crash, a hang, a sanitizer report or a broken invariant is fine.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "filters/decode.hpp"
#include "filters/filter.hpp"
#include "filters/flate.hpp"

namespace {

constexpr std::uint64_t fuzz_limit = 4u << 20;

const quill::filters::Filter::Kind kinds[] = {
    quill::filters::Filter::Kind::FlateDecode,    quill::filters::Filter::Kind::LZWDecode,
    quill::filters::Filter::Kind::ASCIIHexDecode, quill::filters::Filter::Kind::ASCII85Decode,
    quill::filters::Filter::Kind::RunLengthDecode,
};
const std::int64_t predictors[] = {1, 2, 10, 11, 12, 13, 14, 15, 3};
const std::int64_t bits[] = {1, 2, 4, 8, 16, 3};

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    // Header: [flags][steps...], each step 3 bytes: kind/early, predictor/bpc, colors/columns.
    const bool strict = data[0] & 1;
    const std::uint64_t limit = (data[0] & 2) ? fuzz_limit : (data[0] >> 2) * 64u;
    std::size_t count = 1 + data[1] % 3;
    std::size_t pos = 2;
    std::vector<quill::filters::FilterStep> steps;
    for (std::size_t i = 0; i < count && pos + 3 <= size; ++i, pos += 3) {
        quill::filters::FilterStep s;
        s.filter = quill::filters::Filter{kinds[data[pos] % 5], {}};
        s.early_change = (data[pos] >> 3) & 1;
        s.predictor = predictors[(data[pos + 1] & 0x0F) % 9];
        s.bits_per_component = bits[(data[pos + 1] >> 4) % 6];
        s.colors = 1 + (data[pos + 2] & 0x03);
        s.columns = 1 + (data[pos + 2] >> 2);
        steps.push_back(s);
    }
    std::span<const std::uint8_t> body(data + pos, size - pos);

    auto r = quill::filters::decode_stream_filters(steps, body, limit, strict);
    if (r) {
        check(steps.empty() ? r->size() == body.size() : r->size() <= limit);
    } else if (auto* c = std::get_if<quill::filters::Corrupt>(&r.error().detail)) {
        check(strict && c->partial.size() <= limit && !r.error().message().empty());
    } else {
        check(std::holds_alternative<quill::filters::LimitExceeded>(r.error().detail));
    }

    (void)quill::filters::parse_filter_name(body.first(std::min<std::size_t>(body.size(), 24)));

    // Compression round-trips exactly.
    if (body.size() <= 4096) {
        std::vector<quill::filters::FilterStep> flate{quill::filters::FilterStep{}};
        flate[0].filter = quill::filters::Filter{quill::filters::Filter::Kind::FlateDecode, {}};
        auto back = quill::filters::decode_stream_filters(flate, quill::filters::flate_encode(body), body.size(), true);
        check(back && std::equal(back->begin(), back->end(), body.begin(), body.end()));
    }
    return 0;
}
