#pragma once
// The system clock and the local time zone, read through the clock hooks.

#include <cstdint>
#include <optional>

#include "engine/clock.hpp"

namespace quill::engine {

// Seconds since 1970 of the system clock (or its hook); absent before 1970.
std::optional<std::int64_t> system_seconds(const ClockHooks& hooks);

// The local time zone's offset from UTC, in seconds, at a moment.
std::int64_t system_offset(std::int64_t at);

}  // namespace quill::engine
