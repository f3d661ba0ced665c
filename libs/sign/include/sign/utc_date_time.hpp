#pragma once
// One UTC date-time for every time the signature library reads or writes:
// DER times, PDF signing times, validity and revocation dates.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quill::sign {

// Fields exactly as read or computed: no range checks (month 13 passes).
struct UtcDateTime {
  std::uint32_t year = 0;
  std::uint32_t month = 0;
  std::uint32_t day = 0;
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  std::uint32_t second = 0;

  // Field by field, year first, each as an unsigned number.
  auto operator<=>(const UtcDateTime&) const = default;

  // Floor division: -1 is 1969-12-31 23:59:59. A day outside the calendar's
  // range (years 0 to 262,142) becomes 1970-01-01, the time of day kept.
  static UtcDateTime from_unix_seconds(std::int64_t seconds);
  // A value that is no calendar date counts as 1970-01-01 (time of day kept);
  // an overflowing sum is treated the same way.
  static UtcDateTime add_seconds(const UtcDateTime& t, std::int64_t seconds);
  // "YYYY.MM.DD hh:mm:ss UTC".
  static std::string display(const UtcDateTime& t);
  std::string display() const { return display(*this); }
};

// The DER reader's name for the same value.
using DerTime = UtcDateTime;

// "D:YYYYMMDDHHmmSSOHH'mm'" into UTC; nothing for a non-number or year 0.
std::optional<UtcDateTime> parse_pdf_date(std::string_view text);

// UTCTime for 1950-2049, GeneralizedTime otherwise.
std::vector<std::uint8_t> encode_der_time(const UtcDateTime& t);

}  // namespace quill::sign
