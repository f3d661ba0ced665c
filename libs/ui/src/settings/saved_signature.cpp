#include "ui/settings/saved_signature.hpp"

#include <cmath>

namespace quill::ui::settings {

namespace {

nlohmann::json coordinate(float value) {
  if (!std::isfinite(value)) return nullptr;
  return static_cast<double>(value);  // exact: every float is a double
}

}  // namespace

nlohmann::json write_strokes(const std::vector<SignatureStroke>& strokes) {
  nlohmann::json out = nlohmann::json::array();
  for (const SignatureStroke& stroke : strokes) {
    nlohmann::json points = nlohmann::json::array();
    for (const SignaturePoint& point : stroke) points.push_back(nlohmann::json::array({coordinate(point[0]), coordinate(point[1])}));
    out.push_back(std::move(points));
  }
  return out;
}

nlohmann::json write_saved_signature(const SavedSignature& signature) {
  nlohmann::json object = nlohmann::json::object();
  if (const auto* drawn = std::get_if<DrawnSignature>(&signature)) {
    object["Drawn"] = write_strokes(drawn->strokes);
  } else if (const auto* typed = std::get_if<TypedSignature>(&signature)) {
    object["Typed"] = typed->text;
  } else {
    const auto& image = std::get<ImageSignature>(signature);
    std::string_view bytes;
    if (image.bytes) bytes = std::string_view(reinterpret_cast<const char*>(image.bytes->data()), image.bytes->size());
    object["Image"] = settings_codec::bytes_to_base64(bytes);
  }
  return object;
}

std::expected<std::vector<SignatureStroke>, std::string> read_strokes(const nlohmann::json& value) {
  if (!value.is_array()) return std::unexpected("invalid type: expected a list of strokes");
  std::vector<SignatureStroke> strokes;
  strokes.reserve(value.size());
  for (const auto& stroke : value) {
    if (!stroke.is_array()) return std::unexpected("invalid type: expected a stroke");
    SignatureStroke points;
    points.reserve(stroke.size());
    for (const auto& point : stroke) {
      if (!point.is_array()) return std::unexpected("invalid type: expected a point [x, y]");
      if (point.size() != 2) return std::unexpected("invalid length " + std::to_string(point.size()) + ", expected a point [x, y]");
      if (!point[0].is_number() || !point[1].is_number()) return std::unexpected("invalid type: expected a number");
      points.push_back({point[0].get<float>(), point[1].get<float>()});
    }
    strokes.push_back(std::move(points));
  }
  return strokes;
}

std::expected<SavedSignature, std::string> read_saved_signature(const nlohmann::json& value) {
  if (!value.is_object() || value.size() != 1) return std::unexpected("invalid type: expected a tagged signature");
  const auto it = value.begin();
  const std::string& tag = it.key();
  const nlohmann::json& inner = it.value();
  if (tag == "Drawn") {
    auto strokes = read_strokes(inner);
    if (!strokes) return std::unexpected(strokes.error());
    return DrawnSignature{std::move(*strokes)};
  }
  if (tag == "Typed") {
    if (!inner.is_string()) return std::unexpected("invalid type: expected a string");
    return TypedSignature{inner.get<std::string>()};
  }
  if (tag == "Image") {
    auto bytes = settings_codec::bytes_from_base64(inner);
    if (!bytes) return std::unexpected(bytes.error());
    return ImageSignature{std::move(*bytes)};
  }
  return std::unexpected("unknown variant `" + tag + "`");
}

void write_colour(nlohmann::json& object, const std::string& key, const std::array<std::uint8_t, 3>& rgb) {
  object[key] = nlohmann::json::array({rgb[0], rgb[1], rgb[2]});
}

void write_optional_text(nlohmann::json& object, const std::string& key, const std::optional<std::string>& text) {
  object[key] = text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

void write_text(nlohmann::json& object, const std::string& key, const std::string& text) { object[key] = text; }

}  // namespace quill::ui::settings
