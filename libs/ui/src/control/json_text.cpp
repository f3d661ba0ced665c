#include "ui/control/json_text.hpp"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "ui/control/limits.hpp"

namespace quill::ui::control {

namespace {

struct TooDeep {};

// nlohmann's own message without its "[json.exception...] " prefix.
std::string reader_text(const std::exception& e) {
  std::string_view text = e.what();
  if (auto end = text.find("] "); !text.empty() && text.front() == '[' && end != std::string_view::npos)
    text.remove_prefix(end + 2);
  return std::string(text);
}

}  // namespace

Json error_reply(const Json& id, std::int64_t code, std::string_view message) {
  Json reply = Json::object();
  reply["error"] = Json{{"code", code}, {"message", std::string(message)}};
  reply["id"] = id;
  reply["jsonrpc"] = "2.0";
  return reply;
}

Json success_reply(const Json& id, Json result) {
  Json reply = Json::object();
  reply["id"] = id;
  reply["jsonrpc"] = "2.0";
  reply["result"] = std::move(result);
  return reply;
}

std::string reply_line(const Json& reply) {
  // Replacement, not an exception, for a string that isn't UTF-8.
  std::string text = reply.dump(-1, ' ', false, Json::error_handler_t::replace);
  text.push_back('\n');
  return text;
}

std::optional<Request> parse_request(std::string_view line, std::string& error) {
  Json value;
  try {
    // The callback sees every container as it opens, with its depth: the
    // limit holds before a deep value is ever built or written back.
    value = Json::parse(line.begin(), line.end(), [](int depth, Json::parse_event_t event, Json&) {
      if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
          depth >= kMaxJsonDepth)
        throw TooDeep{};
      return true;
    });
  } catch (const TooDeep&) {
    error = fmt::format("parse error: nesting deeper than {} levels", kMaxJsonDepth);
    return std::nullopt;
  } catch (const std::exception& e) {
    error = "parse error: " + reader_text(e);
    return std::nullopt;
  }
  Request request;
  if (!value.is_object()) return request;
  if (auto it = value.find("id"); it != value.end()) request.id = std::move(*it);
  if (auto it = value.find("method"); it != value.end() && it->is_string()) request.method = it->get<std::string>();
  if (auto it = value.find("params"); it != value.end()) request.params = std::move(*it);
  return request;
}

std::string_view trim(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[pos]);
    if (b >= 0x80) {
      // Non-ASCII characters are printable here; copy the sequence as it is.
      out.push_back(text[pos++]);
      continue;
    }
    ++pos;
    switch (b) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case 0: out += "\\0"; break;
      default:
        if (b < 0x20 || b == 0x7F) out += fmt::format("\\u{{{:x}}}", b);
        else out.push_back(static_cast<char>(b));
    }
  }
  out.push_back('"');
  return out;
}

Json float_json(float value) {
  if (!std::isfinite(value)) return nullptr;
  // The shortest text that reads back as this float, then read as a double,
  // so the written number is the one a person would write.
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  double as_double = static_cast<double>(value);
  if (ec == std::errc()) std::from_chars(buffer, end, as_double);
  return as_double;
}

Json double_json(double value) {
  if (!std::isfinite(value)) return nullptr;
  return value;
}

}  // namespace quill::ui::control
