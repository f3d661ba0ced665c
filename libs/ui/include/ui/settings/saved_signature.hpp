#pragma once
// The user's saved signature or initials, and the JSON value forms the
// settings writer stores them and its small fields in.

#include <array>
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/settings_codec.hpp"

namespace quill::ui {

using SignaturePoint = std::array<float, 2>;
using SignatureStroke = std::vector<SignaturePoint>;

struct DrawnSignature {
  std::vector<SignatureStroke> strokes;
};
struct TypedSignature {
  std::string text;
};
struct ImageSignature {
  settings_codec::SharedBytes bytes;  // the encoded picture, shared and never copied
};
using SavedSignature = std::variant<DrawnSignature, TypedSignature, ImageSignature>;

}  // namespace quill::ui

namespace quill::ui::settings {

// [[[x, y], ...], ...]: each 32-bit coordinate widened exactly to 64 bits
// (0.1f is written 0.10000000149011612); NaN and infinities become null.
nlohmann::json write_strokes(const std::vector<SignatureStroke>& strokes);
// {"Drawn": strokes}, {"Typed": "text"} or {"Image": "Base64"}.
nlohmann::json write_saved_signature(const SavedSignature& signature);

// The strokes back: each point exactly two numbers (integers accepted),
// taken as 32-bit values. Any other element makes the whole value invalid:
// "invalid type: ..." or "invalid length {n}, expected a point [x, y]".
std::expected<std::vector<SignatureStroke>, std::string> read_strokes(const nlohmann::json& value);
// One of the three tagged forms, with exactly one key.
std::expected<SavedSignature, std::string> read_saved_signature(const nlohmann::json& value);

// The shared field writers.
void write_colour(nlohmann::json& object, const std::string& key, const std::array<std::uint8_t, 3>& rgb);
void write_optional_text(nlohmann::json& object, const std::string& key, const std::optional<std::string>& text);
void write_text(nlohmann::json& object, const std::string& key, const std::string& text);

}  // namespace quill::ui::settings
