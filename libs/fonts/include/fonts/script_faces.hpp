// Shaping Arabic, Hebrew and Thai text with the built-in script faces. Each
// script's face is parsed once per process, on first use, by exactly one
// thread even when several ask at once; after that it is read-only, so every
// function here may be called from any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace quill::fonts {

enum class FallbackScript : std::uint8_t { Arabic = 0, Hebrew = 1, Thai = 2 };

// "Arab", "Hebr", "Thai".
std::string_view script_tag(FallbackScript script);

struct ClusterGlyph {
  std::uint32_t glyph_id = 0;
  double x = 0;  // ems from the cluster's origin, after its earlier glyphs' advances
  double y = 0;  // ems
};

// One cluster of shaped text, in visual order within the result.
struct ShapedCluster {
  std::uint64_t start = 0;  // byte offset in the text
  std::string text;         // up to the next cluster start; empty off character boundaries
  std::vector<ClusterGlyph> glyphs;
  double advance = 0;  // ems
  FallbackScript script = FallbackScript::Arabic;
};

enum class ShapeError : std::uint8_t {
  NoFace = 0,        // the script has no built-in face
  MissingGlyph = 1,  // the face has no glyph for some character
};

// Whether the script's face maps the character (for a symbol map, a
// character below U+0100 also through the character plus 0xF000). False when
// the script has no face.
bool script_face_covers(FallbackScript script, char32_t c);

// The text shaped as one run with the script's face, left to right or right
// to left; clusters in output (visual) order.
std::expected<std::vector<ShapedCluster>, ShapeError> shape_with_script_face(std::string_view text,
                                                                            bool right_to_left,
                                                                            FallbackScript script);

}  // namespace quill::fonts
