#pragma once
// PDF date strings for the /ModDate the writer stamps.

#include <cstdint>
#include <string>

namespace quill::cos {

// "D:YYYYMMDDHHMMSSZ" for seconds since 1970-01-01T00:00:00 UTC, in the
// proleptic Gregorian calendar. Every 64-bit input has a date: the year is
// zero-padded to at least four characters, a minus sign counting as one
// ("D:-001..."), and grows beyond four digits as needed. Always UTC.
std::string pdf_date_from_unix(std::int64_t seconds);

}  // namespace quill::cos
