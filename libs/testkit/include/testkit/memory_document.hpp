// Documents built in memory from object texts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include <cos/document.hpp>
#include <cos/parser.hpp>

namespace quill::testkit {

inline cos::Object parse(std::string_view text) {
  cos::parser::Cursor cursor(text);
  auto object = cos::parser::parse_object(cursor);
  EXPECT_TRUE(object.has_value()) << text;
  return object ? std::move(*object) : cos::Object{};
}

// Objects by number; the trailer's /Root is 1 0 R unless the text says otherwise.
inline cos::Document make_doc(std::initializer_list<std::pair<std::uint32_t, std::string_view>> objects,
                              std::string_view trailer = "<< /Root 1 0 R >>") {
  cos::Document doc = cos::Document::new_empty();
  for (std::uint32_t n : doc.object_numbers()) doc.overlay.erase(n);
  for (const auto& [number, text] : objects) doc.set_object(number, 0, parse(text));
  doc.trailer = *parse(trailer).as_dictionary();
  return doc;
}

// The object's PDF syntax, as the writer puts it in a file.
inline std::string text(const cos::Object& object) {
  std::string out;
  object.write(out);
  return out;
}

}  // namespace quill::testkit
