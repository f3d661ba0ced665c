#include "sign/der_conversions.hpp"

namespace quill::sign {

std::optional<DerElement> first_context_zero_element(std::vector<DerElement> elements) {
  for (DerElement& element : elements) {
    if (element.tag == 0xA0) return element;
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> oid_text_list(std::vector<DerElement> elements) {
  std::vector<std::string> out;
  out.reserve(elements.size());
  for (const DerElement& element : elements) {
    auto text = der_oid_text(element);
    if (!text) return std::nullopt;
    out.push_back(std::move(*text));
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> left_pad_integer(std::size_t width, ByteView integer) {
  std::size_t first = 0;
  while (first < integer.size() && integer[first] == 0) ++first;
  const std::size_t length = integer.size() - first;
  if (length > width) return std::nullopt;
  std::vector<std::uint8_t> out(width - length, 0);
  out.insert(out.end(), integer.begin() + static_cast<std::ptrdiff_t>(first), integer.end());
  return out;
}

}  // namespace quill::sign
