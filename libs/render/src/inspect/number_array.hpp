// Arrays of numbers in dictionaries of MuPDF's parser (/QuadPoints, /C,
// /Rect ...), read all or nothing.
#pragma once

#include <optional>
#include <vector>

#include "service/mupdf_call.hpp"

namespace quill::render {

// The array under `key` as 32-bit floats; none when the key is missing, the
// value is no array, or an element is no number. `ctx` must be free to use
// `dict`'s document (its lock held).
std::optional<std::vector<float>> number_array(fz_context* ctx, pdf_obj* dict, const char* key);

}  // namespace quill::render
