#pragma once
// Small helpers shared by the content tests.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <content/operation.hpp>
#include <cos/serializer.hpp>

namespace content_test {

inline std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// An operand as the serialiser writes it, for comparisons that look through
// the writer's normalisation (Real 1.0 is written as 1, and so on).
inline std::string written(const quill::cos::Object& object) { return quill::cos::to_bytes(object); }

inline std::string written(const quill::content::Operation& operation) {
  std::string out;
  operation.write(out);
  return out;
}

}  // namespace content_test
