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

void write_colour(nlohmann::json& object, const std::string& key, const std::array<std::uint8_t, 3>& rgb) {
  object[key] = nlohmann::json::array({rgb[0], rgb[1], rgb[2]});
}

void write_optional_text(nlohmann::json& object, const std::string& key, const std::optional<std::string>& text) {
  object[key] = text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

void write_text(nlohmann::json& object, const std::string& key, const std::string& text) { object[key] = text; }

}  // namespace quill::ui::settings
