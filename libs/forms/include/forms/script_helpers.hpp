#pragma once
// List builders that turn PDF arrays and parsed call arguments into plain
// lists of texts. None fails: an element that can't be used is left out.

#include <string>
#include <string_view>
#include <vector>

#include <cos/document.hpp>

#include "forms/af_calls.hpp"

namespace quill::forms {

// The items of a ResetForm /Fields array: a text or name gives its text, a
// reference to a dictionary its own partial name T.
std::vector<std::string> action_field_names(const cos::Document& document, const std::vector<cos::Object>& items);
inline std::vector<std::string> names_of_objects(const std::vector<cos::Object>& items, const cos::Document& document) {
  return action_field_names(document, items);
}

// Text items as they are, number items in shortest decimal form; others
// left out.
std::vector<std::string> value_texts(const AfArguments& items);
inline std::vector<std::string> list_item_texts(const AfArguments& items) { return value_texts(items); }

// The items of a Hide action's T array, each through target_field_name.
std::vector<std::string> target_field_names(const std::vector<cos::Object>& items, const cos::Document& document);

// The pieces between commas, each trimmed of white space, empty ones left out.
std::vector<std::string> split_field_names(std::string_view text);

}  // namespace quill::forms
