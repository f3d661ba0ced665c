// The last stage of a FlateDecode or LZWDecode step: the predictor runs on the
// decoded bytes, and on a failure's partial bytes too (keeping the failure's message).
#pragma once

#include <expected>
#include <vector>

#include "filters/predictor.hpp"

namespace quill::filters::detail {

// `kind` names the step in predictor failures, whatever the caller's step says.
inline std::expected<std::vector<std::uint8_t>, Error> with_predictor(
    FilterStep step, Filter::Kind kind, std::expected<std::vector<std::uint8_t>, Error> decoded) {
    step.filter = Filter{kind, {}};
    if (decoded) return apply_predictor(step, std::move(*decoded));

    auto* c = std::get_if<Corrupt>(&decoded.error().detail);
    if (!c) return decoded;
    auto predicted = apply_predictor(step, std::move(c->partial));
    if (predicted) {
        c->partial = std::move(*predicted);
    } else if (auto* pc = std::get_if<Corrupt>(&predicted.error().detail)) {
        c->partial = std::move(pc->partial);
    } else {
        c->partial.clear();
    }
    return decoded;
}

}  // namespace quill::filters::detail
