// Numbers as messages print them.
#pragma once

#include <string>

namespace quill::render {

// The shortest decimal that reads back as the same 32-bit value, in plain
// positional form (never an exponent), with no decimal point when whole:
// 1.0f prints "1", 1e-5f "0.00001". Non-finite values print "NaN", "inf" and
// "-inf".
std::string float_text(float value);

}  // namespace quill::render
