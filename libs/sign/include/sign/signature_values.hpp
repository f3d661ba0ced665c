#pragma once
// Values read out of signature dictionaries and widgets, and the number and
// date texts written into signature appearances. Pure; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <cos/document.hpp>

namespace quill::sign {

// The numbers of an array entry (references resolved, non-numbers left
// out); none when the entry is missing or is not an array.
std::optional<std::vector<double>> number_array(const cos::Document& document, const cos::Dictionary& dictionary,
                                                std::string_view key);

// A text string or name entry as UTF-8, trimmed of NULs and then of Unicode
// white space at both ends; none when missing, of another kind or empty.
std::optional<std::string> text_of_key(const cos::Document& document, const cos::Dictionary& dictionary,
                                       std::string_view key);

// Hexadecimal digits to bytes, white space other than NUL and VT skipped; an
// odd final digit is a high half. None on any other byte.
std::optional<std::string> hex_decode(std::string_view hex);

// Two decimals, trailing zeros and point removed: 12.5, 3, 1234.57.
std::string format_number(double value);

// "D:20240115103000+01'00'" shown as "2024.01.15 10:30:00 +01'00'".
std::string format_pdf_date(std::string_view date);

}  // namespace quill::sign
