// The characters the recognition model may output, in the order of its output
// classes: space, the digits, the ASCII punctuation "!" to "~", the euro sign,
// A to Z and a to z.
#pragma once

#include <string>
#include <string_view>

namespace quill::ocr {

inline constexpr std::u32string_view recognition_alphabet =
    U" 0123456789!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\u20AC"
    U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

static_assert(recognition_alphabet.size() == 96);

// The alphabet as UTF-8, the space included: the line recogniser finds
// word breaks through its space class, which a list without it would switch
// off.
std::string alphabet_whitelist();

}  // namespace quill::ocr
