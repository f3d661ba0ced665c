#pragma once
// "Now" for every edit and save, from the session's hooks before the system
// clock, so that an embedding or a test can fix time; and what the edits
// derive from it: the local date, the modification date and the seed.
//
// Pure apart from reading the system clock and time zone; any thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quill::engine {

struct ClockHooks {
  // Seconds since 1970-01-01 00:00 UTC; when set, the engine's "now".
  std::function<std::int64_t()> now;
  // The local UTC offset in seconds; when set, the offset of local dates.
  std::function<std::int64_t()> offset;
  // The system clock; std::chrono::system_clock when unset (tests set it).
  std::function<std::chrono::system_clock::time_point()> system_clock;
};

struct Now {
  std::int64_t seconds = 0;
  bool valid = false;  // the hook's value, or a system time not before 1970
};

struct LocalDate {
  std::int64_t year = 1970;
  std::uint32_t month = 1;
  std::uint32_t day = 1;
  friend bool operator==(const LocalDate&, const LocalDate&) = default;
};

Now now(const ClockHooks& hooks);
// The calendar date of now at the local offset; 1970-01-01 when the clock
// can't give one.
LocalDate current_local_date(const ClockHooks& hooks);
// Now as seconds since 1970 at the local offset; none when the clock can't
// give one.
std::optional<std::int64_t> local_seconds(const ClockHooks& hooks);
// "D:YYYYMMDDHHMMSSZ" of now when it is valid.
std::optional<std::string> modification_date(const Now& now);
// Different for every edit of a document, also within one second.
std::uint64_t edit_seed(const ClockHooks& hooks, std::uint64_t document_id, std::uint64_t edit_counter, const Now& now);
// Whole seconds since 1970; 0 for a system time before 1970.
std::int64_t now_seconds(const ClockHooks& hooks);
// The local time as a PDF date with its offset: "...Z" or "...+05'30'".
std::string signing_date(const ClockHooks& hooks);

}  // namespace quill::engine
