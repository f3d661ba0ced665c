#include "annot/move_and_reshape.hpp"

#include <cmath>

#include <fmt/format.h>

#include "annot/comment_spec.hpp"
#include "annot/creation_geometry.hpp"
#include "annot/edit_frame.hpp"
#include "annot/limits.hpp"
#include "annot/redraw.hpp"
#include "annot/vocabulary.hpp"

namespace quill::annot {

namespace {

bool usable(double value) { return std::isfinite(value) && std::abs(value) < max_coordinate; }

struct MovedKey {
  std::string_view key;
  bool all;
};
constexpr MovedKey moved_keys[] = {{"Rect", false}, {"QuadPoints", true}, {"L", false}, {"CL", true}, {"Vertices", true}};

void shift(cos::Dictionary& dict, double dx, double dy) {
  for (const MovedKey& moved : moved_keys) {
    const cos::Object* value = dict.get(moved.key);
    if (value == nullptr) continue;
    if (auto shifted = translate_numbers(*value, dx, dy, moved.all)) dict.set(moved.key, std::move(*shifted));
  }
  const cos::Object* ink = dict.get("InkList");
  if (ink == nullptr || !ink->is_array()) return;
  cos::Array strokes;
  for (const cos::Object& stroke : *ink->as_array()) {
    auto shifted = translate_numbers(stroke, dx, dy, true);
    strokes.push_back(shifted ? std::move(*shifted) : stroke);
  }
  dict.set("InkList", cos::Object(std::move(strokes)));
}

LineEnding ending_at(const std::optional<std::vector<std::uint8_t>>& codes, std::size_t at) {
  if (!codes || codes->size() <= at) return LineEnding::None;
  return static_cast<LineEnding>((*codes)[at]);
}

bool cloudy(const cos::Dictionary& dict) {
  const cos::Object* border = dict.get("BE");
  if (border == nullptr) return false;
  const cos::Dictionary* effect = border->dictionary_or_stream_dict();
  return effect != nullptr && effect->get_name("S") == std::optional<std::string_view>("C");
}

}  // namespace

std::optional<cos::Object> translate_numbers(const cos::Object& value, double dx, double dy, bool all) {
  const cos::Array* array = value.as_array();
  if (array == nullptr) return std::nullopt;
  cos::Array out;
  out.reserve(array->size());
  for (std::size_t i = 0; i < array->size(); ++i) {
    const cos::Object& element = (*array)[i];
    const auto number = element.as_number();
    if (number && (i < 4 || all)) out.emplace_back(*number + (i % 2 == 0 ? dx : dy));
    else out.push_back(element);
  }
  return cos::Object(std::move(out));
}

std::expected<void, AnnotError> move_popup(cos::Document& document, cos::ObjectId popup, double dx, double dy) {
  cos::Object copy = document.get_object(popup.number)->clone();
  cos::Dictionary* dict = copy.as_dictionary_mut();
  if (dict == nullptr) return std::unexpected(AnnotError::cos(cos::Error::not_a_dictionary(popup)));
  if (const cos::Object* rect = dict->get("Rect")) {
    if (auto shifted = translate_numbers(*rect, dx, dy, false)) dict->set("Rect", std::move(*shifted));
  }
  document.set_object(popup.number, popup.generation, std::move(copy));
  return {};
}

std::expected<void, AnnotError> move_comment(cos::Document& document, std::uint64_t page_index,
                                             std::uint64_t comment_index, double dx, double dy, const EditMeta& meta) {
  if (!usable(dx) || !usable(dy)) return std::unexpected(AnnotError::invalid("invalid offset"));
  auto at = locate_comment(document, page_index, comment_index);
  if (!at) return std::unexpected(at.error());
  if (auto unlocked = refuse_locked(document, at->annotation); !unlocked) return unlocked;
  const auto popup = annotation_dict(document, at->annotation.number).get_reference("Popup");
  auto moved = rewrite_annotation(document, at->annotation, meta, [&](cos::Dictionary& dict) { shift(dict, dx, dy); });
  if (!moved) return moved;
  if (popup && document.get_object(popup->number)->is_dictionary()) return move_popup(document, *popup, dx, dy);
  return {};
}

std::expected<void, AnnotError> reshape_comment(cos::Document& document, std::uint64_t page_index,
                                                std::uint64_t comment_index, const std::vector<Point>& points,
                                                const EditMeta& meta) {
  auto at = locate_comment(document, page_index, comment_index);
  if (!at) return std::unexpected(at.error());
  if (auto unlocked = refuse_locked(document, at->annotation); !unlocked) return unlocked;
  cos::Dictionary saved = annotation_dict(document, at->annotation.number);
  if (saved.get("Measure") != nullptr)
    return std::unexpected(AnnotError::invalid("a measurement's points are where it measured"));
  if (points.size() > max_reshape_points)
    return std::unexpected(AnnotError::invalid(fmt::format("at most {} points", max_reshape_points)));
  const double width = border_width(saved);
  const auto endings = line_endings_of(saved);
  const std::string subtype = name_text(saved.get_name("Subtype").value_or(""));
  CommentKind kind;
  std::string_view key = "Vertices";
  if (subtype == "Line") {
    if (points.size() != 2) return std::unexpected(AnnotError::invalid("a line has two ends"));
    kind = kinds::Line{points[0], points[1], ending_at(endings, 0), ending_at(endings, 1)};
    key = "L";
  } else if (subtype == "Polygon") {
    kind = kinds::Polygon{points, cloudy(saved)};
  } else if (subtype == "PolyLine") {
    kind = kinds::PolyLine{points, ending_at(endings, 0), ending_at(endings, 1)};
  } else {
    return std::unexpected(AnnotError::invalid(fmt::format("{} comments have no points to move", subtype)));
  }
  auto rect = creation_rect(kind, width);
  if (!rect) return std::unexpected(rect.error());
  if (auto written = write_points_and_rect(document, at->annotation, key, points, *rect, meta); !written)
    return written;
  return refresh_appearance_or_restore(document, at->annotation, std::move(saved));
}

}  // namespace quill::annot
