#pragma once
// What a signing request holds: the field to sign or create, the values of
// the signature dictionary, certification, and the visible appearance.
// Plain values owned by the caller.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quill::sign {

// The captions of the appearance, already translated by the caller; each
// carries its own separator ("Signed by: ").
struct AppearanceLabels {
  std::string signed_by;
  std::string distinguished_name;
  std::string reason;
  std::string location;
  std::string date;
};

struct GraphicPoint {
  double x = 0;
  double y = 0;
};

// A handwritten signature: smoothed lines.
struct Strokes {
  std::vector<std::vector<GraphicPoint>> strokes;
};
// Closed outlines, filled as one path.
struct Outlines {
  std::vector<std::vector<GraphicPoint>> outlines;
};
// RGBA, 8 bits a channel, row by row; shared and never changed.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::shared_ptr<const std::vector<std::uint8_t>> rgba;
};
using SignatureGraphic = std::variant<Strokes, Outlines, Image>;

struct SignOptions {
  std::optional<std::string> field_name;      // an existing field; none: a new one
  std::optional<std::string> new_field_name;  // its partial name; none: "Signature{n}"
  std::uint64_t page_index = 0;
  std::optional<std::array<double, 4>> rect;  // x0 y0 x1 y1 in page space; none: invisible
  std::string date;                           // PDF date text
  std::optional<std::string> reason;
  std::optional<std::string> location;
  std::optional<std::string> contact_info;
  bool certify = false;
  std::uint8_t permission_level = 2;
  AppearanceLabels labels;
  std::optional<SignatureGraphic> graphic;
  bool show_name = true;
  bool show_date = true;
  bool show_reason = true;
  bool show_location = true;
  bool show_subject = false;
  bool show_labels = true;
};

// The name the interface's layers use for the same request.
using SignRequest = SignOptions;

}  // namespace quill::sign
