#include "forms/script_references.hpp"

#include <unordered_set>

#include <cos/utf8.hpp>

#include "forms/af_scripts.hpp"
#include "forms/display_format.hpp"
#include "forms/unicode.hpp"

namespace quill::forms {

namespace {

std::vector<std::string_view> comma_pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = from.empty() ? std::string_view::npos : text.find(from, start);
    if (at == std::string_view::npos) break;
    out.append(text.substr(start, at - start));
    out.append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

// The names a reference gives.
std::vector<std::string> names_of(const ScriptReference& reference) {
  if (reference.kind != ScriptReference::NameList) return {reference.text};
  std::vector<std::string> names;
  for (const auto piece : comma_pieces(reference.text)) {
    const auto trimmed = unicode::trim(piece);
    if (!trimmed.empty()) names.emplace_back(trimmed);
  }
  return names;
}

}  // namespace

std::string notation_name(std::string_view name) {
  std::string out;
  std::size_t pos = 0;
  bool first = true;
  while (pos < name.size()) {
    const std::size_t start = pos;
    const char32_t c = cos::utf8::next(name, pos);
    const bool special = c == '+' || c == '-' || c == '*' || c == '/' || c == '(' || c == ')' || c == '\\';
    const bool leading = first && ((c >= '0' && c <= '9') || c == '.');
    if (special || leading || unicode::is_white_space(c)) out += '\\';
    out.append(name.substr(start, pos - start));
    first = false;
  }
  return out;
}

std::optional<Replacement> ReferenceEdits::next() {
  while (position_ < references_->size()) {
    const ScriptReference& reference = (*references_)[position_++];
    switch (reference.kind) {
      case ScriptReference::OneName:
        if (reference.text == old_name_)
          return Replacement{reference.start, reference.end, quote_script_string(new_name_)};
        break;
      case ScriptReference::Notation:
        if (reference.text == old_name_) return Replacement{reference.start, reference.end, notation_name(new_name_)};
        break;
      case ScriptReference::NameList: {
        auto pieces = comma_pieces(reference.text);
        bool named = false;
        std::string joined;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
          if (i > 0) joined += ',';
          if (unicode::trim(pieces[i]) == old_name_) {
            named = true;
            joined += replace_all(pieces[i], old_name_, new_name_);
          } else {
            joined += pieces[i];
          }
        }
        if (named) return Replacement{reference.start, reference.end, quote_script_string(joined)};
        break;
      }
    }
  }
  return std::nullopt;
}

std::vector<Replacement> reference_edits(const std::vector<ScriptReference>& references, std::string_view old_name,
                                         std::string_view new_name) {
  std::vector<Replacement> edits;
  ReferenceEdits sequence(references, std::string(old_name), std::string(new_name));
  while (auto edit = sequence.next()) edits.push_back(std::move(*edit));
  return edits;
}

std::vector<std::string> referenced_names_after_rename(const std::vector<ScriptReference>& references,
                                                       std::string_view old_name, std::string_view new_name) {
  std::vector<std::string> names;
  for (const auto& reference : references)
    for (auto& name : names_of(reference)) names.push_back(name == old_name ? std::string(new_name) : std::move(name));
  return names;
}

std::vector<std::string> unique_referenced_names(const std::vector<ScriptReference>& references) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const auto& reference : references)
    for (auto& name : names_of(reference))
      if (seen.insert(name).second) names.push_back(std::move(name));
  return names;
}

std::vector<double> simple_calculation_numbers(const std::vector<std::string>& names, const ValueLookup& lookup) {
  std::vector<double> numbers;
  for (const auto& name : names)
    for (const auto& text : lookup(name)) numbers.push_back(read_number(text).value_or(0));
  return numbers;
}

}  // namespace quill::forms
