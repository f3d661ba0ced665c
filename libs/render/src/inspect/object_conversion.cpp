#include "render/object_conversion.hpp"

#include "render/limits.hpp"

namespace quill::render {

double inspection_real(double value) { return static_cast<double>(static_cast<float>(value)); }

namespace {

bool stream_data_fits(const cos::SharedBytes& data) {
  return data.buffer() && data.start() < data.end() && data.end() <= data.buffer()->size();
}

std::expected<bool, SourceError> dictionary_in_form(const cos::Dictionary& dictionary, std::size_t depth) {
  if (depth > max_inspect_nesting) return std::unexpected(SourceError::nesting_depth());
  bool same = true;
  for (const cos::DictEntry& entry : dictionary.entries()) {
    auto value = in_inspection_form(entry.value, depth + 1);
    if (!value) return value;
    same = same && *value;
  }
  return same;
}

}  // namespace

std::expected<bool, SourceError> in_inspection_form(const cos::Object& object, std::size_t depth) {
  if (depth > max_inspect_nesting) return std::unexpected(SourceError::nesting_depth());
  switch (object.kind()) {
    case cos::Object::Kind::Real: {
      const double value = std::get<double>(object.value());
      return value == inspection_real(value) || value != value;
    }
    case cos::Object::Kind::Array: {
      bool same = true;
      for (const cos::Object& element : *object.as_array()) {
        auto e = in_inspection_form(element, depth + 1);
        if (!e) return e;
        same = same && *e;
      }
      return same;
    }
    case cos::Object::Kind::Dictionary: return dictionary_in_form(*object.as_dictionary(), depth + 1);
    case cos::Object::Kind::Stream: {
      const cos::Stream& stream = *object.as_stream();
      auto dict = dictionary_in_form(stream.dict, depth + 1);
      if (!dict) return dict;
      // An empty range converts to no data as well.
      return *dict && (stream_data_fits(stream.data) || stream.data.empty());
    }
    default: return true;
  }
}

std::expected<cos::Object, SourceError> convert_cos_object(const cos::Object& object, std::size_t depth) {
  if (depth > max_inspect_nesting) return std::unexpected(SourceError::nesting_depth());
  switch (object.kind()) {
    case cos::Object::Kind::Real: return cos::Object(inspection_real(std::get<double>(object.value())));
    case cos::Object::Kind::Array: {
      const cos::Array& in = *object.as_array();
      cos::Array out;
      out.reserve(in.size());
      for (const cos::Object& element : in) {
        auto converted = convert_cos_object(element, depth + 1);
        if (!converted) return std::unexpected(std::move(converted.error()));
        out.push_back(std::move(*converted));
      }
      return cos::Object(std::move(out));
    }
    case cos::Object::Kind::Dictionary: {
      auto converted = convert_cos_dictionary(*object.as_dictionary(), depth + 1);
      if (!converted) return std::unexpected(std::move(converted.error()));
      return cos::Object(std::move(*converted));
    }
    case cos::Object::Kind::Stream: {
      const cos::Stream& in = *object.as_stream();
      auto dict = convert_cos_dictionary(in.dict, depth + 1);
      if (!dict) return std::unexpected(std::move(dict.error()));
      // The data is shared rather than copied: the same bytes, read-only.
      return cos::Object(cos::Stream(std::move(*dict), stream_data_fits(in.data) ? in.data : cos::SharedBytes()));
    }
    default: return object;  // null, boolean, integer, string, name, reference: plain copies
  }
}

std::expected<cos::Dictionary, SourceError> convert_cos_dictionary(const cos::Dictionary& dictionary,
                                                                   std::size_t depth) {
  if (depth > max_inspect_nesting) return std::unexpected(SourceError::nesting_depth());
  cos::Dictionary out;
  auto& entries = out.entries_mut();
  entries.reserve(dictionary.size());
  for (const cos::DictEntry& entry : dictionary.entries()) {
    auto value = convert_cos_object(entry.value, depth + 1);
    if (!value) return std::unexpected(std::move(value.error()));
    entries.push_back(cos::DictEntry{entry.key, std::move(*value)});
  }
  return out;
}

}  // namespace quill::render
