#include "fonts/object_readers.hpp"

#include "document/resolved.hpp"

namespace quill::fonts {

std::optional<cos::Dictionary> resolve_dictionary(const cos::Document& document,
                                                         const cos::Object* value) {
  const Resolved resolved = Resolved::of(document, value);
  if (!resolved) return std::nullopt;
  if (const auto* dict = resolved->dictionary_or_stream_dict()) return *dict;
  return std::nullopt;
}

std::vector<double> number_array(const cos::Document& document, const cos::Object* value) {
  const Resolved resolved = Resolved::of(document, value);
  const cos::Array* array = resolved.array();
  if (array == nullptr) return {};
  std::vector<double> numbers;
  numbers.reserve(array->size());
  for (const auto& element : *array) numbers.push_back(Resolved::of(document, &element).number().value_or(0.0));
  return numbers;
}

}  // namespace quill::fonts
