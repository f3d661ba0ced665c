#include "forms/script_helpers.hpp"

#include "forms/button_action.hpp"
#include "forms/unicode.hpp"
#include "read_helpers.hpp"

namespace quill::forms {

std::vector<std::string> action_field_names(const cos::Document& document, const std::vector<cos::Object>& items) {
  std::vector<std::string> names;
  for (const auto& item : items) {
    if (auto text = detail::text_of(item)) {
      names.push_back(std::move(*text));
      continue;
    }
    const auto id = item.as_reference();
    if (!id) continue;
    const auto object = document.get_object(id->number);
    const auto* dict = detail::dict_of(*object);
    if (!dict) continue;
    if (auto t = detail::text_of(*detail::resolve_entry(document, *dict, "T"))) names.push_back(std::move(*t));
  }
  return names;
}

std::vector<std::string> value_texts(const AfArguments& items) {
  std::vector<std::string> texts;
  for (const auto& item : items) {
    if (const auto* t = std::get_if<AfArgument::Text>(&item.value))
      texts.push_back(t->text);
    else if (const auto* n = std::get_if<AfArgument::Number>(&item.value))
      texts.push_back(shortest_decimal(n->value));
  }
  return texts;
}

std::vector<std::string> target_field_names(const std::vector<cos::Object>& items, const cos::Document& document) {
  std::vector<std::string> names;
  for (const auto& item : items)
    if (auto name = target_field_name(document, item)) names.push_back(std::move(*name));
  return names;
}

std::vector<std::string> split_field_names(std::string_view text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const auto piece = unicode::trim(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
    if (!piece.empty()) names.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return names;
}

}  // namespace quill::forms
