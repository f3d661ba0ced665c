#include "annot/install.hpp"

#include <algorithm>
#include <cmath>

#include <cos/text_string.hpp>
#include <cos/utf8.hpp>
#include <fonts/undrawn_char.hpp>
#include <fonts/win_ansi.hpp>

#include "annot/appearance.hpp"
#include "annot/limits.hpp"

namespace quill::annot {

namespace {

const cos::Dictionary* dictionary_of(const cos::Object& object) { return object.dictionary_or_stream_dict(); }

cos::Dictionary* mutable_dictionary_of(cos::Object& object) {
  if (cos::Dictionary* dict = object.as_dictionary_mut()) return dict;
  if (cos::Stream* stream = object.as_stream_mut()) return &stream->dict;
  return nullptr;
}

bool usable(double v) { return std::isfinite(v) && std::fabs(v) < max_coordinate; }

}  // namespace

std::optional<UndrawableChar> first_undrawable_char(const cos::Dictionary& dict) {
  const auto subtype = dict.get_name("Subtype");
  if (!subtype) return std::nullopt;
  std::string_view key;
  std::string_view place;
  if (*subtype == "Line" || *subtype == "Polygon" || *subtype == "PolyLine") {
    key = "BFMeasureValue", place = "the measurement label";
  } else if (*subtype == "Stamp") {
    const cos::Object* flag = dict.get("BFStamp");
    if (flag == nullptr || flag->as_bool() != std::optional<bool>(true)) return std::nullopt;
    key = "BFByLine", place = "the stamp's \"By\" line";
  } else if (*subtype == "Redact") {
    key = "OverlayText", place = "the redaction's overlay text";
  } else if (*subtype == "FreeText") {
    key = "Contents", place = "the comment's text";
  } else {
    return std::nullopt;
  }
  const cos::Object* value = dict.get(key);
  const cos::String* string = value != nullptr ? value->as_string() : nullptr;
  if (string == nullptr) return std::nullopt;
  const auto c = fonts::first_unencodable_char(cos::decode_text_string(string->bytes));
  if (!c) return std::nullopt;
  return UndrawableChar{place, *c};
}

std::optional<std::vector<double>> rect_numbers(const cos::Dictionary& dict) {
  const cos::Object* rect = dict.get("Rect");
  const cos::Array* array = rect != nullptr ? rect->as_array() : nullptr;
  if (array == nullptr) return std::nullopt;
  std::vector<double> out;
  for (const cos::Object& element : *array) {
    const auto n = element.as_number();
    if (!n) return std::nullopt;
    out.push_back(*n);
  }
  return out;
}

std::optional<cos::Stream> build_comment_appearance(const cos::Document& document, const cos::Dictionary& dict) {
  auto form = annot_build_appearance(dict);
  if (!form) return std::nullopt;
  if (!dict.contains_key("BFPicture")) return form;
  const cos::Object* ap = dict.get("AP");
  if (ap == nullptr) return form;
  const cos::ObjectPtr ap_object = document.resolve(*ap);
  const cos::Dictionary* ap_dict = dictionary_of(*ap_object);
  const cos::Object* normal = ap_dict != nullptr ? ap_dict->get("N") : nullptr;
  if (normal == nullptr) return form;
  const cos::ObjectPtr old_form = document.resolve(*normal);
  if (const cos::Stream* stream = old_form->as_stream()) {
    if (const cos::Object* matrix = stream->dict.get("Matrix")) form->dict.set("Matrix", matrix->clone());
  }
  return form;
}

std::expected<void, AnnotError> install_appearance(cos::Document& document, cos::ObjectId id,
                                                   const cos::Dictionary& dict, cos::Stream form) {
  const auto undrawn = first_undrawable_char(dict);
  const std::uint32_t form_number = document.add_object(cos::Object(std::move(form)));

  cos::Dictionary appearance;
  if (const cos::Object* ap = dict.get("AP")) {
    const cos::ObjectPtr ap_object = document.resolve(*ap);
    if (const cos::Dictionary* ap_dict = dictionary_of(*ap_object)) appearance = ap_dict->clone();
  }
  appearance.remove("D");
  appearance.remove("R");
  appearance.set("N", cos::Object::reference(form_number));

  std::optional<std::vector<double>> new_rect;
  const auto subtype = dict.get_name("Subtype");
  if (subtype && (*subtype == "Text" || *subtype == "FileAttachment")) {
    const auto r = rect_numbers(dict);
    if (r && r->size() == 4 && std::all_of(r->begin(), r->end(), usable)) {
      const double left = std::min((*r)[0], (*r)[2]);
      const double top = std::max((*r)[1], (*r)[3]);
      new_rect = std::vector<double>{left, top - 20, left + 20, top};
    }
  }

  cos::Object copy = document.get_object(id.number)->clone();
  cos::Dictionary* target = mutable_dictionary_of(copy);
  if (target == nullptr) return std::unexpected(AnnotError::cos(cos::Error::not_a_dictionary(id)));
  target->set("AP", cos::Object(std::move(appearance)));
  if (new_rect) target->set("Rect", cos::Object(real_array(*new_rect)));
  target->remove("AS");
  fonts::set_undrawn_char(*target, undrawn ? std::optional<char32_t>(undrawn->character) : std::nullopt);
  document.set_object(id.number, id.generation, std::move(copy));
  return {};
}

std::expected<void, AnnotError> regenerate_appearance(cos::Document& document, cos::ObjectId id) {
  const cos::ObjectPtr object = document.get_object(id.number);
  const cos::Dictionary* found = dictionary_of(*object);
  const cos::Dictionary dict = found != nullptr ? found->clone() : cos::Dictionary{};
  const auto subtype = dict.get_name("Subtype");
  const std::string kind = subtype ? cos::utf8::lossy(*subtype) : std::string();
  auto form = build_comment_appearance(document, dict);
  if (!form) return std::unexpected(AnnotError::cannot_restyle(kind));
  return install_appearance(document, id, dict, std::move(*form));
}

}  // namespace quill::annot
