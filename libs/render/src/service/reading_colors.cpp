#include "render/reading_colors.hpp"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

namespace quill::render {
namespace {

std::optional<ReadingParams> fixed_mode(std::string_view mode) {
  if (mode == "black-on-white") return ReadingParams{{0, 0, 0}, {255, 255, 255}};
  if (mode == "white-on-black") return ReadingParams{{255, 255, 255}, {0, 0, 0}};
  if (mode == "yellow-on-black") return ReadingParams{{255, 255, 0}, {0, 0, 0}};
  if (mode == "green-on-black") return ReadingParams{{0, 255, 0}, {0, 0, 0}};
  return std::nullopt;
}

// A small JSON reader for the stored form; it accepts any JSON but keeps only
// what the reading colours need.
struct Json;
using JsonArray = std::vector<Json>;
using JsonObject = std::vector<std::pair<std::string, Json>>;
struct Json {
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<JsonArray>, std::shared_ptr<JsonObject>> v;
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : s_(text) {}

  std::expected<Json, std::string> document() {
    auto value = read(0);
    if (!value) return value;
    skip_space();
    if (pos_ != s_.size()) return fail("unexpected text after the value");
    return value;
  }

 private:
  static constexpr int kMaxDepth = 32;

  std::unexpected<std::string> fail(std::string_view what) const {
    return std::unexpected(fmt::format("reading colours are not valid JSON at byte {}: {}", pos_, what));
  }
  void skip_space() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
  }
  bool take(std::string_view word) {
    if (s_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::expected<Json, std::string> read(int depth) {
    if (depth > kMaxDepth) return fail("nested too deeply");
    skip_space();
    if (pos_ >= s_.size()) return fail("unexpected end");
    const char c = s_[pos_];
    if (take("null")) return Json{nullptr};
    if (take("true")) return Json{true};
    if (take("false")) return Json{false};
    if (c == '"') {
      auto text = read_string();
      if (!text) return std::unexpected(text.error());
      return Json{std::move(*text)};
    }
    if (c == '[') {
      ++pos_;
      auto array = std::make_shared<JsonArray>();
      skip_space();
      if (take("]")) return Json{array};
      for (;;) {
        auto item = read(depth + 1);
        if (!item) return item;
        array->push_back(std::move(*item));
        skip_space();
        if (take("]")) return Json{array};
        if (!take(",")) return fail("expected , or ]");
      }
    }
    if (c == '{') {
      ++pos_;
      auto object = std::make_shared<JsonObject>();
      skip_space();
      if (take("}")) return Json{object};
      for (;;) {
        skip_space();
        if (pos_ >= s_.size() || s_[pos_] != '"') return fail("expected a key");
        auto key = read_string();
        if (!key) return std::unexpected(key.error());
        skip_space();
        if (!take(":")) return fail("expected :");
        auto item = read(depth + 1);
        if (!item) return item;
        object->emplace_back(std::move(*key), std::move(*item));
        skip_space();
        if (take("}")) return Json{object};
        if (!take(",")) return fail("expected , or }");
      }
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      const std::size_t start = pos_;
      while (pos_ < s_.size() && (std::string_view("+-.eE0123456789").find(s_[pos_]) != std::string_view::npos)) ++pos_;
      std::string number(s_.substr(start, pos_ - start));
      char* end = nullptr;
      const double d = std::strtod(number.c_str(), &end);
      if (end != number.c_str() + number.size()) return fail("bad number");
      return Json{d};
    }
    return fail("unexpected character");
  }

  std::expected<std::string, std::string> read_string() {
    ++pos_;  // the opening quote
    std::string out;
    while (pos_ < s_.size()) {
      const char c = s_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (pos_ >= s_.size()) break;
      const char e = s_[pos_++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': pos_ += 4; out.push_back('?'); break;  // keys here are plain ASCII
        default: return fail("bad escape");
      }
    }
    return fail("unterminated string");
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

const Json* member(const JsonObject& object, std::string_view key) {
  for (const auto& [k, v] : object) {
    if (k == key) return &v;
  }
  return nullptr;
}

std::expected<Rgb, std::string> read_rgb(const JsonObject& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::unexpected(fmt::format("reading colours lack the field \"{}\"", key));
  auto* array = std::get_if<std::shared_ptr<JsonArray>>(&value->v);
  if (array == nullptr || (*array)->size() != 3) {
    return std::unexpected(fmt::format("reading colour \"{}\" must be an array of three numbers 0 to 255", key));
  }
  Rgb rgb{};
  for (std::size_t k = 0; k < 3; ++k) {
    auto* d = std::get_if<double>(&(**array)[k].v);
    if (d == nullptr || !(*d >= 0 && *d <= 255) || std::floor(*d) != *d) {
      return std::unexpected(fmt::format("reading colour \"{}\" must be an array of three numbers 0 to 255", key));
    }
    rgb[k] = static_cast<std::uint8_t>(*d);
  }
  return rgb;
}

std::expected<bool, std::string> read_bool(const JsonObject& object, std::string_view key) {
  const Json* value = member(object, key);
  if (value == nullptr) return std::unexpected(fmt::format("reading colours lack the field \"{}\"", key));
  auto* b = std::get_if<bool>(&value->v);
  if (b == nullptr) return std::unexpected(fmt::format("reading colour field \"{}\" must be true or false", key));
  return *b;
}

}  // namespace

std::expected<std::optional<ReadingParams>, std::string> parse_reading_mode(std::string_view mode,
                                                                            std::optional<std::string_view> text,
                                                                            std::optional<std::string_view> background,
                                                                            std::optional<bool> only_black,
                                                                            std::optional<bool> line_art) {
  if (mode == "off") return std::optional<ReadingParams>{};
  std::optional<ReadingParams> params = fixed_mode(mode);
  if (!params && mode == "custom") {
    if (!text && !background) return std::unexpected(std::string("custom needs text and background as #rrggbb"));
    if (!background) return std::unexpected(std::string("custom needs background as #rrggbb"));
    if (!text) return std::unexpected(std::string("custom needs text as #rrggbb"));
    auto t = parse_hex_colour("text", *text);
    if (!t) return std::unexpected(t.error());
    auto b = parse_hex_colour("background", *background);
    if (!b) return std::unexpected(b.error());
    params = ReadingParams{*t, *b};
  }
  if (!params) {
    return std::unexpected(fmt::format(
        "unknown mode {}; expected one of: off, black-on-white, white-on-black, yellow-on-black, green-on-black, custom",
        mode));
  }
  params->only_black = only_black.value_or(false);
  params->line_art = line_art.value_or(true);
  return params;
}

std::string reading_colors_to_json(const ReadingColors& colors) {
  if (!colors.params) return R"({"params":null})";
  const ReadingParams& p = *colors.params;
  return fmt::format(R"({{"params":{{"text":[{},{},{}],"background":[{},{},{}],"only_black":{},"line_art":{}}}}})",
                     p.text[0], p.text[1], p.text[2], p.background[0], p.background[1], p.background[2],
                     p.only_black, p.line_art);
}

std::expected<ReadingColors, std::string> reading_colors_from_json(std::string_view json) {
  auto doc = JsonReader(json).document();
  if (!doc) return std::unexpected(doc.error());
  auto* root = std::get_if<std::shared_ptr<JsonObject>>(&doc->v);
  if (root == nullptr) return std::unexpected(std::string("reading colours must be a JSON object"));
  const Json* params = member(**root, "params");
  if (params == nullptr) return std::unexpected(std::string("reading colours lack the field \"params\""));
  if (std::holds_alternative<std::nullptr_t>(params->v)) return ReadingColors{};
  auto* object = std::get_if<std::shared_ptr<JsonObject>>(&params->v);
  if (object == nullptr) return std::unexpected(std::string("reading colour \"params\" must be null or an object"));
  auto text = read_rgb(**object, "text");
  if (!text) return std::unexpected(text.error());
  auto background = read_rgb(**object, "background");
  if (!background) return std::unexpected(background.error());
  auto only_black = read_bool(**object, "only_black");
  if (!only_black) return std::unexpected(only_black.error());
  auto line_art = read_bool(**object, "line_art");
  if (!line_art) return std::unexpected(line_art.error());
  return ReadingColors{ReadingParams{*text, *background, *only_black, *line_art}};
}

}  // namespace quill::render
