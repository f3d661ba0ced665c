// Inline images and XObjects under redaction marks. Objects are never
// changed in place: a rewritten image or form is a new object painted under
// a fresh name, so other pages painting the original keep it.

#include <algorithm>
#include <cmath>
#include <limits>

#include <cos/array_numbers.hpp>
#include <edit/matrix_multiply.hpp>
#include <fmt/format.h>
#include <print/read_matrix.hpp>

#include "content_walk.hpp"
#include "geometry.hpp"
#include "redact/image_pixels.hpp"
#include "redact/limits.hpp"
#include "redact/optional_content.hpp"
#include "redact/resources.hpp"
#include "redact/xobjects.hpp"

namespace quill::redact {

cos::Bytes fresh_xobject_name(RewriteState& state, const cos::Dictionary& xobjects) {
  std::uint64_t n = state.made_names.size() + 1;
  for (;;) {
    cos::Bytes name = fmt::format("BFRedacted{}", n);
    if (!xobjects.contains_key(name) && !state.made_name_set.contains(name)) {
      state.made_name_set.insert(name);
      state.made_names.push_back(name);
      return name;
    }
    ++n;
  }
}

std::optional<content::Rect> array_rect(const cos::Document& document, const cos::Object& value) {
  const cos::ObjectPtr loaded = document.resolve(value);
  const cos::Array* array = loaded->as_array();
  if (array == nullptr) return std::nullopt;
  const std::vector<double> numbers = cos::array_numbers(*array);
  if (numbers.size() != 4) return std::nullopt;
  auto low = [](double a, double b) { return std::isnan(b) ? a : std::min(a, b); };
  auto high = [](double a, double b) { return std::isnan(b) ? a : std::max(a, b); };
  return content::Rect{low(numbers[0], numbers[2]), low(numbers[1], numbers[3]), high(numbers[0], numbers[2]),
                       high(numbers[1], numbers[3])};
}

bool rect_inside_any(std::span<const content::Rect> marks, const content::Rect& box) {
  const double t = limits::inside_tolerance;
  for (const auto& mark : marks)
    if (mark[0] - t <= box[0] && mark[1] - t <= box[1] && box[2] <= mark[2] + t && box[3] <= mark[3] + t)
      return true;
  return false;
}

void keep_latest_error(std::optional<cos::Error>& held, const std::optional<cos::Error>& nested) {
  if (nested) held = nested;
}

namespace interp {
namespace {

constexpr double largest = std::numeric_limits<double>::max();

// The unit square mapped corner by corner, clamped to finite values.
Rect unit_box(const Matrix& m) {
  Rect box = content::transform_bbox(m, {0, 0, 1, 1});
  for (double& v : box) v = std::clamp(v, -largest, largest);
  return box;
}

bool form_subtype(const cos::Dictionary& dict, std::string_view subtype) {
  const cos::Object* value = dict.get("Subtype");
  return value != nullptr && value->is_name(subtype);
}

// Entries that carry a copy of, or a link to, the original artwork.
void drop_original_references(cos::Dictionary& dict) {
  for (const std::string_view key : {"Metadata", "PieceInfo", "OPI"}) dict.remove(key);
}

bool same_dictionary(const cos::Dictionary& a, const cos::Dictionary& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto& x = a.entries()[i];
    const auto& y = b.entries()[i];
    if (x.key != y.key || !x.value.eq(y.value)) return false;
  }
  return true;
}

}  // namespace

void ContentWalk::inline_image(content::Operation operation, std::size_t piece) {
  if (state_.marks.empty() || !overlaps_any(state_.marks, unit_box(gs_.ctm))) return emit(std::move(operation), piece);
  if (state_.dry_run) {
    ++result_.found;
    return emit(std::move(operation), piece);
  }
  if (state_.report != nullptr) ++state_.report->images_removed;
  mark_changed(piece);
}

void ContentWalk::drop_xobject(const cos::Bytes& name, cos::ObjectId id, std::size_t piece) {
  result_.dropped_xobject_names.push_back(name);
  result_.dropped_xobject_ids.push_back(id);
  mark_changed(piece);
}

cos::ObjectId ContentWalk::add_copy(cos::Stream stream) {
  return cos::ObjectId{document_.add_object(cos::Object(std::move(stream))), 0};
}

content::Operation ContentWalk::paint_copy(const cos::Bytes& old_name, cos::ObjectId old_id, cos::ObjectId copy) {
  const cos::Bytes name = fresh_xobject_name(state_, xobjects_);
  xobjects_.set(name, cos::Object(copy));
  result_.added_xobjects.emplace_back(name, copy);
  result_.dropped_xobject_names.push_back(old_name);
  result_.dropped_xobject_ids.push_back(old_id);
  return content::Operation::create("Do", {cos::Object::new_name(name)});
}

void ContentWalk::paint_xobject(content::Operation operation, std::size_t piece) {
  if (operation.operands.empty()) return emit(std::move(operation), piece);
  const cos::Name* name = operation.operands.front().as_name();
  if (name == nullptr) return emit(std::move(operation), piece);
  const cos::Bytes painted = name->bytes;
  const cos::Object* entry = xobjects_.get(painted);
  if (entry == nullptr || !entry->is_reference()) return emit(std::move(operation), piece);
  const cos::ObjectId id = *entry->as_reference();
  const cos::ObjectPtr object = document_.get_object(id.number);
  const cos::Stream* stream = object->as_stream();
  if (stream == nullptr) return emit(std::move(operation), piece);

  if (const cos::Object* oc = stream->dict.get("OC")) {
    bool hidden = false;
    if (const auto reference = oc->as_reference()) {
      if (const auto cached = state_.xobject_visibility.find(*reference); cached != state_.xobject_visibility.end()) {
        hidden = cached->second;
      } else {
        hidden = optional_content_hidden(state_, document_, *oc);
        state_.xobject_visibility.emplace(*reference, hidden);
      }
    } else {
      hidden = optional_content_hidden(state_, document_, *oc);
    }
    if (hidden) {
      ++state_.hidden_content_count;
      if (state_.dry_run) return emit(std::move(operation), piece);
      return drop_xobject(painted, id, piece);
    }
  }

  if (form_subtype(stream->dict, "Form")) return paint_form(std::move(operation), piece, painted, id, *stream);
  if (form_subtype(stream->dict, "Image")) return paint_image(std::move(operation), piece, painted, id, *stream);
  emit(std::move(operation), piece);
}

void ContentWalk::paint_image(content::Operation operation, std::size_t piece, const cos::Bytes& name,
                              cos::ObjectId id, const cos::Stream& image) {
  const Rect box = content::transform_bbox(gs_.ctm, {0, 0, 1, 1});
  if (!overlaps_any(state_.marks, box)) return emit(std::move(operation), piece);
  const bool inside = rect_inside_any(state_.marks, box);
  if (state_.dry_run) {
    // Images inside a mark are removed by rule, so one found here is a fault.
    if (inside) ++result_.found;
    return emit(std::move(operation), piece);
  }
  auto remove_whole = [&] {
    if (state_.report != nullptr) ++state_.report->images_removed;
    drop_xobject(name, id, piece);
  };
  if (inside) return remove_whole();
  // An image painted many times over would be decoded and copied each time.
  const auto width = image.dict.get_integer("Width").value_or(0);
  const auto height = image.dict.get_integer("Height").value_or(0);
  const std::uint64_t pixels = width > 0 && height > 0 && width <= static_cast<std::int64_t>(limits::image_pixels) &&
                                       height <= static_cast<std::int64_t>(limits::image_pixels)
                                   ? static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height)
                                   : 0;
  state_.examined_pixels += pixels;
  if (state_.examined_pixels > limits::page_image_pixels) return remove_whole();
  PixelRedaction redaction = redact_image_pixels(document_, image, gs_.ctm, state_.marks);
  if (std::holds_alternative<PixelRedaction::Unchanged>(redaction.outcome)) return emit(std::move(operation), piece);
  auto* replaced = std::get_if<PixelRedaction::Replaced>(&redaction.outcome);
  if (replaced == nullptr) return remove_whole();
  const cos::ObjectId copy = add_copy(std::move(replaced->stream));
  if (state_.report != nullptr) ++state_.report->images_redacted;
  mark_changed(piece);
  emit(paint_copy(name, id, copy), piece);
}

void ContentWalk::paint_form(content::Operation operation, std::size_t piece, const cos::Bytes& name,
                             cos::ObjectId id, const cos::Stream& form) {
  Matrix matrix{1, 0, 0, 1, 0, 0};
  if (const cos::Object* value = form.dict.get("Matrix"))
    if (const auto read = print::read_matrix(document_, *value)) matrix = *read;
  const Matrix full = edit::matrix_multiply(matrix, gs_.ctm);
  const bool sanitising = state_.hidden_text || state_.remove_hidden_content;
  if (!sanitising) {
    if (const cos::Object* value = form.dict.get("BBox")) {
      if (const auto bbox = array_rect(document_, *value);
          bbox && !overlaps_any(state_.marks, content::transform_bbox(full, *bbox)))
        return emit(std::move(operation), piece);
    }
  }

  std::optional<std::vector<std::uint8_t>> decoded;
  if (state_.form_depth < limits::form_depth && state_.nested_operations < limits::nested_operations) {
    if (auto data = form.decode_strict()) decoded = std::move(*data);
  }
  if (!decoded) {
    if (state_.dry_run) {
      if (sanitising) ++state_.hidden_content_count;
      return emit(std::move(operation), piece);
    }
    if (state_.report != nullptr) ++state_.report->forms_removed;
    return drop_xobject(name, id, piece);
  }

  cos::Dictionary form_resources = resources_;
  if (const cos::Object* own = form.dict.get("Resources")) {
    const cos::ObjectPtr resolved = document_.resolve(*own);
    if (const cos::Dictionary* dictionary = resolved->dictionary_or_stream_dict()) form_resources = *dictionary;
  }

  const cos::Bytes old_content(decoded->begin(), decoded->end());
  BytesMap<FontPtr> outer_fonts = std::move(state_.font_cache);
  state_.font_cache = BytesMap<FontPtr>{};
  ++state_.form_depth;
  GraphicsState nested_state = gs_;
  nested_state.ctm = full;
  RewriteResult nested = redact_rewrite_content(document_, state_, std::span(&old_content, 1), form_resources, nested_state);
  --state_.form_depth;
  state_.font_cache = std::move(outer_fonts);

  result_.found += nested.found;
  result_.vertical_text = result_.vertical_text || nested.vertical_text;
  result_.unreadable = result_.unreadable || nested.unreadable;
  for (auto& dropped : nested.dropped_xobject_ids) result_.dropped_xobject_ids.push_back(dropped);
  for (auto& pruned : nested.pruned_properties) result_.pruned_properties.push_back(std::move(pruned));
  for (auto& replaced : nested.replaced_forms) result_.replaced_forms.push_back(std::move(replaced));
  keep_latest_error(result_.resource_error, nested.resource_error);

  if (state_.dry_run) return emit(std::move(operation), piece);
  const std::optional<cos::Bytes>& new_content = nested.pieces.front();
  const bool names_changed = !nested.added_xobjects.empty() || !nested.dropped_xobject_names.empty();
  if (!new_content && !names_changed) return emit(std::move(operation), piece);

  cos::Dictionary copy_dict = form.dict;
  copy_dict.remove("Length");
  drop_original_references(copy_dict);
  cos::Dictionary copy_resources = form_resources;
  if (names_changed) {
    cos::Dictionary xobjects = resource_subdictionary(document_, copy_resources, "XObject");
    if (new_content) {
      auto pruned = prune_removed_xobjects(document_, xobjects, nested.dropped_xobject_names,
                                           std::span(&*new_content, 1));
      if (!pruned) {
        // Whether the form still paints a dropped name can't be told.
        result_.resource_error =
            cos::Error::syntax("redaction could not fully inspect inherited form resources", 0);
        return emit(std::move(operation), piece);
      }
    }
    for (const auto& [added, added_id] : nested.added_xobjects) xobjects.set(added, cos::Object(added_id));
    copy_resources.set("XObject", cos::Object(std::move(xobjects)));
  }
  if (new_content) {
    auto pruned = prune_properties(document_, copy_resources, std::span(&*new_content, 1));
    if (!pruned) {
      result_.resource_error = pruned.error();
      return emit(std::move(operation), piece);
    }
    for (auto& value : *pruned) result_.pruned_properties.push_back(std::move(value));
    if (auto xobjects = prune_xobjects(document_, copy_resources, *new_content); !xobjects) {
      result_.resource_error = xobjects.error();
      return emit(std::move(operation), piece);
    }
  }
  if (!same_dictionary(copy_resources, form_resources)) copy_dict.set("Resources", cos::Object(copy_resources));

  McidChanges changes =
      compare_marked_content(document_, form_resources, old_content, new_content ? *new_content : old_content);
  cos::Stream copy = new_content ? cos::Stream::new_flate(std::move(copy_dict), *new_content)
                                 : cos::Stream(std::move(copy_dict), form.data);
  const cos::ObjectId copy_id = add_copy(std::move(copy));
  result_.replaced_forms.push_back({std::move(changes), id, copy_id});
  if (state_.report != nullptr) ++state_.report->forms_replaced;
  mark_changed(piece);
  emit(paint_copy(name, id, copy_id), piece);
}

}  // namespace interp
}  // namespace quill::redact
