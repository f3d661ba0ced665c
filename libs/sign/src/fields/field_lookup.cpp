#include "sign/field_lookup.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace quill::sign {

Result<SignatureField> find_signature_field(const cos::Document& document, std::string_view name) {
  for (SignatureField& field : signature_fields(document)) {
    if (field.name == name) return std::move(field);
  }
  return std::unexpected(SignError::signing(fmt::format("there is no signature field {}", name)));
}

std::array<double, 4> normalized_rect(const std::vector<double>& numbers) {
  // std::fmin/fmax take the other operand when one is NaN.
  return {std::fmin(numbers[0], numbers[2]), std::fmin(numbers[1], numbers[3]), std::fmax(numbers[0], numbers[2]),
          std::fmax(numbers[1], numbers[3])};
}

std::string next_signature_field_name(const std::set<std::string>& names_in_use) {
  for (std::uint64_t n = 1;; ++n) {
    std::string name = fmt::format("Signature{}", n);
    if (!names_in_use.contains(name)) return name;
  }
}

std::optional<cos::Object> acroform_entry(const cos::Dictionary& catalog) {
  if (const cos::Object* entry = catalog.get("AcroForm")) return entry->clone();
  return std::nullopt;
}

std::vector<cos::DictEntry> entries_without_keys(const cos::Dictionary& dictionary,
                                                 const std::vector<std::string_view>& keys) {
  std::vector<cos::DictEntry> out;
  for (const cos::DictEntry& entry : dictionary.entries()) {
    if (std::find(keys.begin(), keys.end(), std::string_view(entry.key)) == keys.end()) out.push_back(entry);
  }
  return out;
}

std::vector<cos::DictEntry> entries_without_sigflags_and_fields(const cos::Dictionary& dictionary) {
  return entries_without_keys(dictionary, {"SigFlags", "Fields"});
}

std::vector<cos::DictEntry> acroform_entries_for_comparison(const cos::Dictionary& acroform) {
  auto entries = entries_without_sigflags_and_fields(acroform);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const cos::DictEntry& a, const cos::DictEntry& b) { return a.key < b.key; });
  return entries;
}

cos::Object resolve_remembering(const cos::Document& document, const cos::Object& object, RememberedObjects& seen) {
  const auto ref = object.as_reference();
  if (!ref) return object.clone();
  seen.try_emplace(*ref, true);
  return document.get_object(ref->number)->clone();
}

std::optional<std::string> first_string_element(const cos::Document& document, const cos::Array& elements) {
  for (const cos::Object& element : elements) {
    auto resolved = document.resolve(element);
    if (const cos::String* string = resolved->as_string()) return string->bytes;
  }
  return std::nullopt;
}

}  // namespace quill::sign
