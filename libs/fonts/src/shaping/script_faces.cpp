#include "fonts/script_faces.hpp"

#include <algorithm>
#include <array>
#include <mutex>

#include "shaping/hb_handles.hpp"
#include "shaping/script_face_data.hpp"

namespace quill::fonts {
namespace {

const BuiltinFont* first_face_with(std::string_view tag) {
  for (const BuiltinFont& face : builtin_fonts()) {
    if (face.has_script(tag)) return &face;
  }
  return nullptr;
}

std::optional<ScriptFaceData> build(FallbackScript script) {
  const BuiltinFont* face = first_face_with(script_tag(script));
  if (face == nullptr) return std::nullopt;
  auto font = sfnt::Font::open(face->bytes);
  if (!font) return std::nullopt;
  ScriptFaceData data{face, *font, font->unicode_map(), nullptr, 1};
  const std::uint16_t upem = font->units_per_em();
  data.units_per_em = upem == 0 ? 1 : upem;
  HbFont shaper = open_hb_font(face->bytes);
  hb_font_make_immutable(shaper.get());
  data.shaper = shaper.release();
  return data;
}

bool on_boundary(std::string_view text, std::size_t at) {
  return at == text.size() || (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80);
}

}  // namespace

std::string_view script_tag(FallbackScript script) {
  switch (script) {
    case FallbackScript::Arabic: return "Arab";
    case FallbackScript::Hebrew: return "Hebr";
    case FallbackScript::Thai: return "Thai";
  }
  return "";
}

const ScriptFaceData* script_face_data(FallbackScript script) {
  static std::array<std::once_flag, 3> once;
  static std::array<std::optional<ScriptFaceData>, 3> faces;
  const auto i = static_cast<std::size_t>(script);
  if (i >= faces.size()) return nullptr;
  std::call_once(once[i], [&] { faces[i] = build(script); });
  return faces[i] ? &*faces[i] : nullptr;
}

bool script_face_covers(FallbackScript script, char32_t c) {
  const ScriptFaceData* data = script_face_data(script);
  if (data == nullptr || !data->map) return false;
  return sfnt::map_char(*data->map, c) != 0;
}

std::expected<std::vector<ShapedCluster>, ShapeError> shape_with_script_face(std::string_view text,
                                                                            bool right_to_left,
                                                                            FallbackScript script) {
  const ScriptFaceData* data = script_face_data(script);
  if (data == nullptr) return std::unexpected(ShapeError::NoFace);

  HbBuffer buffer(hb_buffer_create());
  const std::string_view tag = script_tag(script);
  hb_buffer_add_utf8(buffer.get(), text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  hb_buffer_set_direction(buffer.get(), right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer.get(), hb_script_from_string(tag.data(), static_cast<int>(tag.size())));
  hb_buffer_guess_segment_properties(buffer.get());
  hb_shape(data->shaper, buffer.get(), nullptr, 0);

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);

  const std::vector<std::uint32_t> starts = cluster_starts(infos, count);

  const double s = 1.0 / data->units_per_em;
  std::vector<ShapedCluster> out;
  for (unsigned i = 0; i < count; ++i) {
    if (infos[i].codepoint == 0) return std::unexpected(ShapeError::MissingGlyph);
    const std::uint32_t cluster = infos[i].cluster;
    if (out.empty() || out.back().start != cluster) {
      ShapedCluster record;
      record.start = cluster;
      record.script = script;
      auto next = std::upper_bound(starts.begin(), starts.end(), cluster);
      const std::size_t end = next == starts.end() ? text.size() : *next;
      if (cluster <= end && end <= text.size() && on_boundary(text, cluster) && on_boundary(text, end)) {
        record.text = std::string(text.substr(cluster, end - cluster));
      }
      out.push_back(std::move(record));
    }
    ShapedCluster& record = out.back();
    record.glyphs.push_back({infos[i].codepoint, positions[i].x_offset * s + record.advance, positions[i].y_offset * s});
    record.advance += positions[i].x_advance * s;
  }
  return out;
}

}  // namespace quill::fonts
