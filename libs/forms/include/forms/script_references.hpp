#pragma once
// The field names a calculation refers to: the numbers of a built-in
// calculation's fields, the text edits that rename a field inside a
// calculation script, and the names a script's references give. Pure
// functions over lists the form model supplies.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/calculation.hpp"

namespace quill::forms {

// One place in a calculation script that names fields.
struct ScriptReference {
  enum Kind : std::uint8_t {
    OneName = 0,   // a string literal naming one field
    NameList = 1,  // a string literal of field names separated by commas
    Notation = 2,  // a name in simplified field notation
  };
  std::size_t start = 0;  // byte range of the text to replace
  std::size_t end = 0;
  Kind kind = OneName;
  std::string text;  // the referenced text
};

struct Replacement {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string text;
  friend bool operator==(const Replacement&, const Replacement&) = default;
};

// The replacements that rename `old_name` to `new_name`, one per reference
// that names it, in reference order.
class ReferenceEdits {
 public:
  ReferenceEdits(const std::vector<ScriptReference>& references, std::string old_name, std::string new_name)
      : references_(&references), old_name_(std::move(old_name)), new_name_(std::move(new_name)) {}
  std::optional<Replacement> next();

 private:
  const std::vector<ScriptReference>* references_;
  std::size_t position_ = 0;
  std::string old_name_;
  std::string new_name_;
};
std::vector<Replacement> reference_edits(const std::vector<ScriptReference>& references, std::string_view old_name,
                                         std::string_view new_name);

// A name as simplified field notation writes it: a backslash before white
// space, + - * / ( ) and the backslash, and before a leading digit or ".".
std::string notation_name(std::string_view name);

// Every referenced name in order, `old_name` replaced by `new_name`.
std::vector<std::string> referenced_names_after_rename(const std::vector<ScriptReference>& references,
                                                       std::string_view old_name, std::string_view new_name);
// Every referenced name once, in order of first appearance.
std::vector<std::string> unique_referenced_names(const std::vector<ScriptReference>& references);

// The numbers a built-in calculation works on: every value of every named
// field, a text that is not a number counting 0. A name the lookup doesn't
// know contributes nothing; the names after it still count.
std::vector<double> simple_calculation_numbers(const std::vector<std::string>& names, const ValueLookup& lookup);

}  // namespace quill::forms
