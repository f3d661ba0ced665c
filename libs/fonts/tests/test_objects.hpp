// Short builders for the PDF objects and in-memory documents of the tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

#include <cos/document.hpp>
#include <cos/object.hpp>

namespace quill::fonts::test_support {


inline cos::Object name(std::string_view bytes) { return cos::Object::new_name(bytes); }
inline cos::Object str(std::string_view bytes) { return cos::Object::new_string(bytes); }
inline cos::Object real(double value) { return cos::Object(value); }
inline cos::Object arr(std::initializer_list<cos::Object> items) { return cos::Object(cos::Array(items)); }

inline cos::Dictionary dict(std::initializer_list<std::pair<std::string_view, cos::Object>> entries) {
  cos::Dictionary d;
  for (const auto& [key, value] : entries) d.set(key, value);
  return d;
}
inline cos::Object obj(cos::Dictionary d) { return cos::Object(std::move(d)); }

inline cos::Object stream(std::string_view data, cos::Dictionary d = {}) {
  return cos::Object(cos::Stream::create(std::move(d), data));
}
inline cos::Object stream(const std::vector<std::uint8_t>& data, cos::Dictionary d = {}) {
  return cos::Object(cos::Stream::create(std::move(d), data));
}
inline cos::Object flate(std::string_view data, cos::Dictionary d = {}) {
  return cos::Object(cos::Stream::new_flate(std::move(d), data));
}

// A document of its own objects, added to the changed-object overlay.
struct TestDocument {
  cos::Document doc = cos::Document::new_empty();
  cos::Object add(cos::Object object) { return cos::Object::reference(doc.add_object(std::move(object))); }
};

}  // namespace quill::fonts::test_support
