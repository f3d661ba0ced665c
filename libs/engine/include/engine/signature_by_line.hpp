#pragma once
// The default by-line of a signature stamp: "By Ann Lee at 3:07 pm, Jan 05,
// 2026", from the author and the local time of the session's clock hooks.
// Pure apart from reading the clock; any thread.

#include <string>
#include <string_view>

#include "engine/clock.hpp"

namespace quill::engine {

std::string signature_by_line(const ClockHooks& clock, std::string_view author);

}  // namespace quill::engine
