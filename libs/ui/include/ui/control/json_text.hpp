#pragma once
// The control channel's JSON texts: reply lines, request reading with a
// nesting limit, the quoted form of client texts and float numbers.
// Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quill::ui::control {

using Json = nlohmann::json;

namespace code {
inline constexpr int kParse = -32700;
inline constexpr int kInvalid = -32600;
inline constexpr int kInterface = -32000;
inline constexpr int kAuthFirst = -32001;
inline constexpr int kNoAnswer = -32002;
inline constexpr int kTooMany = -32003;
inline constexpr int kAuthDeadline = -32004;
}  // namespace code

inline constexpr std::string_view kAuthFirstText = "authenticate first: auth {token}";
inline constexpr std::string_view kNoAnswerText = "the app did not answer within 30 s";
inline constexpr std::string_view kTooManyWaitingText = "too many connections waiting to authenticate; try again later";
inline constexpr std::string_view kTooManyConnectionsText = "too many control connections; try again later";
inline constexpr std::string_view kAuthDeadlineText = "not authenticated within 10 s";
inline constexpr std::string_view kLongLineBeforeAuthText = "request line longer than 4096 bytes before auth";
inline constexpr std::string_view kLongLineText = "request line longer than 16777216 bytes";
inline constexpr std::string_view kAppClosedText = "the app has closed";

// {"error":{"code":c,"message":m},"id":id,"jsonrpc":"2.0"}
Json error_reply(const Json& id, std::int64_t code, std::string_view message);
// {"id":id,"jsonrpc":"2.0","result":result}
Json success_reply(const Json& id, Json result);
// The compact text and a line feed.
std::string reply_line(const Json& reply);

// One request line, parsed: id (null when absent), method ("" unless a
// string), params (null when absent). A value that isn't an object has none.
struct Request {
  Json id;
  std::string method;
  Json params;
};
// Parses the trimmed line; the error is the -32700 text ("parse error: ...").
// Nesting deeper than 128 levels is refused while parsing, before any of it
// is built.
std::optional<Request> parse_request(std::string_view line, std::string& error);

// White space (space, tab, CR, LF) cut from both ends.
std::string_view trim(std::string_view text);

// "text" with \" \\ \t \r \n \0 and \u{hex} for other non-printable characters.
std::string quoted_text(std::string_view text);

// A single-precision value as the shortest JSON number that reads back to
// it (1.1f is 1.1); null when not finite.
Json float_json(float value);
Json double_json(double value);

}  // namespace quill::ui::control
