#include "render/inspection_values.hpp"

#include <cmath>

#include <cos/text_string.hpp>
#include <cos/utf8.hpp>

#include "text/text_trim.hpp"
#include "text/unicode_text.hpp"

namespace quill::render {

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  cos::utf8::for_each_char(bytes, [&](char32_t c) { cos::utf8::append(out, c); });
  return out;
}

std::string decode_text_bytes(std::string_view bytes) { return cos::decode_text_string(bytes); }

const cos::Object& resolve_or_self(const ObjectSource& source, const cos::Object& object) {
  auto reached = source.dereference(object);
  return reached ? *reached->object : object;
}

const cos::Dictionary* resolve_dictionary(const ObjectSource& source, const cos::Object& object) {
  return resolve_or_self(source, object).dictionary_or_stream_dict();
}

const cos::Dictionary* entry_dictionary(const ObjectSource& source, const cos::Dictionary& dict,
                                        std::string_view key) {
  const cos::Object* value = dict.get(key);
  return value != nullptr ? resolve_dictionary(source, *value) : nullptr;
}

std::optional<std::string> name_value(const ObjectSource& source, const cos::Dictionary& dict,
                                      std::string_view key) {
  const cos::Object* value = dict.get(key);
  if (value == nullptr) return std::nullopt;
  const cos::Name* name = resolve_or_self(source, *value).as_name();
  if (name == nullptr) return std::nullopt;
  return lossy_utf8(name->bytes);
}

std::optional<std::string> text_value(const ObjectSource& source, const cos::Dictionary& dict,
                                      std::string_view key) {
  const cos::Object* value = dict.get(key);
  if (value == nullptr) return std::nullopt;
  const cos::Object& reached = resolve_or_self(source, *value);
  std::string text;
  if (const cos::Name* name = reached.as_name()) {
    text = lossy_utf8(name->bytes);
  } else if (const cos::String* string = reached.as_string()) {
    text = decode_text_bytes(string->bytes);
  } else {
    return std::nullopt;
  }
  text = trim_text(text, [](char32_t c) { return c == 0; });
  text = trim_text(text, unicode::is_white_space);
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::uint64_t> page_index_of(const InspectContext& context, const cos::Object& object) {
  if (auto id = object.as_reference()) {
    auto it = context.page_index.find(*id);
    if (it == context.page_index.end()) return std::nullopt;
    return it->second;
  }
  if (auto value = object.as_integer(); value && *value >= 0) return static_cast<std::uint64_t>(*value);
  return std::nullopt;
}

std::optional<float> number_value(const cos::Object& object) {
  if (auto i = object.as_integer()) return static_cast<float>(*i);
  if (object.is_real()) return static_cast<float>(std::get<double>(object.value()));
  return std::nullopt;
}

std::array<float, 4> rect_value(const cos::Object& object) {
  const cos::Array* array = object.as_array();
  if (array == nullptr || array->size() != 4) return {0, 0, 0, 0};
  std::array<float, 4> a{};
  for (std::size_t i = 0; i < 4; ++i) a[i] = number_value((*array)[i]).value_or(0.0f);
  // fmin and fmax take the other operand when one is NaN.
  return {std::fmin(a[0], a[2]), std::fmin(a[1], a[3]), std::fmax(a[0], a[2]), std::fmax(a[1], a[3])};
}

std::optional<float> entry_number(const ObjectSource& source, const cos::Dictionary& dict, std::string_view key) {
  const cos::Object* value = dict.get(key);
  if (value == nullptr) return std::nullopt;
  auto reached = source.dereference(*value);
  if (!reached) return std::nullopt;
  auto number = number_value(*reached->object);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

std::optional<std::int64_t> entry_integer(const ObjectSource& source, const cos::Object& object) {
  return resolve_or_self(source, object).as_integer();
}

std::optional<std::string_view> entry_string(const ObjectSource& source, const cos::Object& object) {
  const cos::String* string = resolve_or_self(source, object).as_string();
  if (string == nullptr) return std::nullopt;
  return std::string_view(string->bytes);
}

std::optional<bool> entry_bool(const ObjectSource& source, const cos::Object& object) {
  return resolve_or_self(source, object).as_bool();
}

std::expected<const cos::Array*, TypeMismatch> expect_array(const cos::Object& object) {
  if (const cos::Array* array = object.as_array()) return array;
  return std::unexpected(TypeMismatch{"Array", kind_name(object)});
}

LinkTarget default_remote_action() { return LinkTarget{LinkTarget::Other{"GoToR"}}; }

}  // namespace quill::render
