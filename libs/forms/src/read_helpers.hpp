#pragma once
// Lenient readers shared by the form library's sources: a reference is
// resolved where a value is read, a stream's dictionary counts as a
// dictionary, an entry of the wrong type counts as absent.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <cos/document.hpp>
#include <cos/text_string.hpp>

#include "forms/names.hpp"

namespace quill::forms::detail {

// An object after resolving one reference; keeps a loaded object alive.
struct Resolved {
  cos::ObjectPtr holder;
  const cos::Object* object = nullptr;
  const cos::Object& operator*() const { return *object; }
  const cos::Object* operator->() const { return object; }
};

inline Resolved resolve(const cos::Document& document, const cos::Object& object) {
  if (const auto id = object.as_reference()) {
    auto loaded = document.get_object(id->number);
    const cos::Object* p = loaded.get();
    return {std::move(loaded), p};
  }
  return {nullptr, &object};
}

inline const cos::Object& null_object() {
  static const cos::Object null;
  return null;
}

// The entry resolved, or Null when absent.
inline Resolved resolve_entry(const cos::Document& document, const cos::Dictionary& dict, std::string_view key) {
  const cos::Object* value = dict.get(key);
  if (!value) return {nullptr, &null_object()};
  return resolve(document, *value);
}

inline const cos::Dictionary* dict_of(const cos::Object& object) { return object.dictionary_or_stream_dict(); }

// Saturating conversion of a whole finite double.
inline std::int64_t saturate(double d) {
  if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

// An Integer, or a Real that is finite and whole.
inline std::optional<std::int64_t> integer_of(const cos::Object& object) {
  if (const auto i = object.as_integer()) return i;
  if (object.is_real()) {
    const double d = *object.as_number();
    if (std::isfinite(d) && std::trunc(d) == d) return saturate(d);
  }
  return std::nullopt;
}

inline std::optional<std::uint32_t> flags_of(const cos::Object& object) {
  const auto i = integer_of(object);
  if (!i || *i < 0 || *i > 4294967295LL) return std::nullopt;
  return static_cast<std::uint32_t>(*i);
}

// A String decoded, or a Name escaped.
inline std::optional<std::string> text_of(const cos::Object& object) {
  if (const auto* s = object.as_string()) return cos::decode_text_string(s->bytes);
  if (const auto* n = object.as_name()) return escape_name(n->bytes);
  return std::nullopt;
}

}  // namespace quill::forms::detail
