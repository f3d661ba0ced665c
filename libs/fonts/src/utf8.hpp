// UTF-8 reading and writing shared by the library's sources.
#pragma once

#include "cos/utf8.hpp"

namespace quill::fonts {
namespace utf8 = cos::utf8;
}
