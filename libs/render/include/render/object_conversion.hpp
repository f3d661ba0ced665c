// Objects of our own reading as inspection sees them: a checked copy in
// which reals are single precision, a stream whose data range does not fit
// its buffer has no data, and references stay references. Nesting beyond
// `max_inspect_nesting` levels (a dictionary costs two: itself and its
// values) fails the whole conversion with the nesting-depth error, which
// keeps cyclic or absurdly deep structures away from the inspection.
//
// Pure functions; the input is never changed.
#pragma once

#include <cstddef>
#include <expected>

#include <cos/object.hpp>

#include "render/source_error.hpp"

namespace quill::render {

std::expected<cos::Object, SourceError> convert_cos_object(const cos::Object& object, std::size_t depth);
std::expected<cos::Dictionary, SourceError> convert_cos_dictionary(const cos::Dictionary& dictionary,
                                                                   std::size_t depth);

// The value rounded to the nearest single-precision float, as inspection
// holds reals.
double inspection_real(double value);

// Whether convert_cos_object would give back an equal object (every real
// single precision already, every stream's data range valid), or the
// nesting-depth error it would fail with. Lets a caller share the object
// instead of copying it.
std::expected<bool, SourceError> in_inspection_form(const cos::Object& object, std::size_t depth);

}  // namespace quill::render
