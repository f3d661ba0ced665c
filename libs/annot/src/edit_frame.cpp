#include "annot/edit_frame.hpp"

#include <algorithm>
#include <cmath>

#include <cos/text_string.hpp>
#include <cos/utf8.hpp>

#include "annot/vocabulary.hpp"

namespace quill::annot {

namespace {

cos::Dictionary* mutable_dictionary_of(cos::Object& object) {
  if (cos::Dictionary* dict = object.as_dictionary_mut()) return dict;
  if (cos::Stream* stream = object.as_stream_mut()) return &stream->dict;
  return nullptr;
}

// Loads the annotation, lets `change` edit its dictionary, stamps /M and stores it.
template <class F>
std::expected<void, AnnotError> rewrite(cos::Document& document, cos::ObjectId id, const EditMeta& meta, F change) {
  cos::Object copy = document.get_object(id.number)->clone();
  cos::Dictionary* dict = mutable_dictionary_of(copy);
  if (dict == nullptr) return std::unexpected(AnnotError::cos(cos::Error::not_a_dictionary(id)));
  change(*dict);
  set_modified_date(*dict, meta);
  document.set_object(id.number, id.generation, std::move(copy));
  return {};
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

cos::Array box_array(const Box& rect) { return real_array({rect[0], rect[1], rect[2], rect[3]}); }

}  // namespace

std::string trim_text(std::string_view text) {
  std::vector<char32_t> chars;
  cos::utf8::for_each_char(text, [&](char32_t c) { chars.push_back(c); });
  std::size_t begin = 0, end = chars.size();
  while (begin < end && chars[begin] == 0) ++begin;
  while (end > begin && chars[end - 1] == 0) --end;
  while (begin < end && is_white_space(chars[begin])) ++begin;
  while (end > begin && is_white_space(chars[end - 1])) --end;
  std::string out;
  for (std::size_t i = begin; i < end; ++i) cos::utf8::append(out, chars[i]);
  return out;
}

std::expected<void, AnnotError> set_locked(cos::Document& document, std::uint64_t page_index,
                                           std::uint64_t comment_index, bool locked) {
  auto location = locate_comment(document, page_index, comment_index);
  if (!location) return std::unexpected(location.error());
  const std::int64_t flags = annotation_flags(document, location->annotation.number);
  const std::int64_t updated = (flags & ~flag_locked) | (locked ? flag_locked : 0);
  cos::Object copy = document.get_object(location->annotation.number)->clone();
  cos::Dictionary* dict = mutable_dictionary_of(copy);
  if (dict == nullptr) return std::unexpected(AnnotError::cos(cos::Error::not_a_dictionary(location->annotation)));
  dict->set("F", cos::Object(updated));
  document.set_object(location->annotation.number, location->annotation.generation, std::move(copy));
  return {};
}

cos::Dictionary annotation_dict(const cos::Document& document, std::uint32_t number) {
  const cos::ObjectPtr object = document.get_object(number);
  if (const cos::Dictionary* dict = object->dictionary_or_stream_dict()) return dict->clone();
  return {};
}

std::optional<std::string> dict_text(const cos::Document& document, const cos::Dictionary& dict,
                                     std::string_view key) {
  const cos::Object* value = dict.get(key);
  if (value == nullptr) return std::nullopt;
  const cos::ObjectPtr resolved = document.resolve(*value);
  std::string text;
  if (const cos::String* s = resolved->as_string()) {
    text = cos::decode_text_string(s->bytes);
  } else if (const cos::Name* n = resolved->as_name()) {
    text = cos::utf8::lossy(n->bytes);
  } else {
    return std::nullopt;
  }
  text = trim_text(text);
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::vector<Point>> dict_points(const cos::Dictionary& dict, std::string_view key) {
  const cos::Object* value = dict.get(key);
  const cos::Array* array = value != nullptr ? value->as_array() : nullptr;
  if (array == nullptr) return std::nullopt;
  std::vector<double> numbers;
  for (const cos::Object& element : *array) {
    if (const auto n = element.as_number()) numbers.push_back(*n);
  }
  if (numbers.size() < 4 || numbers.size() % 2 != 0) return std::nullopt;
  if (!std::all_of(numbers.begin(), numbers.end(), [](double v) { return std::isfinite(v); })) return std::nullopt;
  std::vector<Point> points;
  for (std::size_t i = 0; i < numbers.size(); i += 2) points.push_back({numbers[i], numbers[i + 1]});
  return points;
}

double border_width(const cos::Dictionary& dict) {
  const cos::Object* bs = dict.get("BS");
  const cos::Dictionary* style = bs != nullptr ? bs->dictionary_or_stream_dict() : nullptr;
  if (style == nullptr) return 1;
  const cos::Object* w = style->get("W");
  const auto width = w != nullptr ? w->as_number() : std::nullopt;
  if (!width) return 1;
  return std::max(*width, 0.0);
}

cos::Dictionary new_annotation_dict(std::string_view subtype, const Box& rect, cos::ObjectId page,
                                    std::string_view contents, std::string_view author, const EditMeta& meta) {
  cos::Dictionary dict;
  dict.set("Type", cos::Object::new_name("Annot"));
  dict.set("Subtype", cos::Object::new_name(subtype));
  dict.set("Rect", cos::Object(box_array(rect)));
  dict.set("Contents", cos::text_string_object(contents));
  if (!author.empty()) dict.set("T", cos::text_string_object(author));
  if (meta.date) {
    dict.set("M", cos::Object::new_string(*meta.date));
    dict.set("CreationDate", cos::Object::new_string(*meta.date));
  }
  if (!meta.nm.empty()) dict.set("NM", cos::text_string_object(meta.nm));
  dict.set("P", cos::Object(page));
  dict.set("F", cos::Object(4));
  return dict;
}

std::expected<void, AnnotError> write_points_and_rect(cos::Document& document, cos::ObjectId id,
                                                      std::string_view key, const std::vector<Point>& points,
                                                      const Box& rect, const EditMeta& meta) {
  return rewrite(document, id, meta, [&](cos::Dictionary& dict) {
    dict.set(key, cos::Object(real_array(flatten_points(points))));
    dict.set("Rect", cos::Object(box_array(rect)));
  });
}

std::expected<void, AnnotError> write_rect(cos::Document& document, cos::ObjectId id, const Box& rect,
                                           const EditMeta& meta) {
  return rewrite(document, id, meta, [&](cos::Dictionary& dict) { dict.set("Rect", cos::Object(box_array(rect))); });
}

std::expected<void, AnnotError> write_ink(cos::Document& document, cos::ObjectId id,
                                          const std::vector<std::vector<Point>>& strokes, const Box& rect,
                                          const EditMeta& meta) {
  return rewrite(document, id, meta, [&](cos::Dictionary& dict) {
    cos::Array ink;
    for (const auto& stroke : strokes) ink.emplace_back(real_array(flatten_points(stroke)));
    dict.set("InkList", cos::Object(std::move(ink)));
    dict.set("Rect", cos::Object(box_array(rect)));
  });
}

std::vector<std::vector<Point>> ink_strokes(const cos::Document& document, const cos::Dictionary& dict) {
  std::vector<std::vector<Point>> strokes;
  const cos::Object* ink = dict.get("InkList");
  if (ink == nullptr) return strokes;
  const cos::ObjectPtr list = document.resolve(*ink);
  if (!list->is_array()) return strokes;
  for (const cos::Object& element : *list->as_array()) {
    std::vector<Point> stroke;
    const cos::ObjectPtr resolved = document.resolve(element);
    if (const cos::Array* numbers = resolved->as_array()) {
      std::vector<double> values;
      for (const cos::Object& n : *numbers)
        if (const auto v = document.resolve(n)->as_number()) values.push_back(*v);
      for (std::size_t i = 0; i + 1 < values.size(); i += 2) stroke.push_back({values[i], values[i + 1]});
    }
    strokes.push_back(std::move(stroke));
  }
  return strokes;
}

std::expected<void, AnnotError> rewrite_annotation(cos::Document& document, cos::ObjectId id, const EditMeta& meta,
                                                   const std::function<void(cos::Dictionary&)>& change) {
  return rewrite(document, id, meta, change);
}

std::expected<void, AnnotError> refuse_locked(const cos::Document& document, cos::ObjectId annotation) {
  if ((annotation_flags(document, annotation.number) & flag_locked) != 0) {
    return std::unexpected(AnnotError::invalid("the comment is locked"));
  }
  return {};
}

}  // namespace quill::annot
