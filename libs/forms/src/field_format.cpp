#include "forms/field_format.hpp"

#include "forms/af_calls.hpp"
#include "forms/script_helpers.hpp"
#include "forms/unicode.hpp"

namespace quill::forms {

const char* const date_format_patterns[14] = {
    "m/d",     "m/d/yy",  "mm/dd/yy",    "mm/yy",        "d-mmm",          "d-mmm-yy",       "dd-mmm-yy",
    "yy-mm-dd", "mmm-yy", "mmmm-yy",     "mmm d, yyyy",  "mmmm d, yyyy",   "m/d/yy h:MM tt", "m/d/yy HH:MM"};
const char* const time_format_patterns[4] = {"HH:MM", "h:MM tt", "HH:MM:ss", "h:MM:ss tt"};

std::string_view operation_name(SimpleOperation operation) {
  switch (operation) {
    case SimpleOperation::Sum: return "SUM";
    case SimpleOperation::Product: return "PRD";
    case SimpleOperation::Average: return "AVG";
    case SimpleOperation::Minimum: return "MIN";
    case SimpleOperation::Maximum: return "MAX";
  }
  return "SUM";
}

namespace {

std::optional<std::string> text_argument(const AfArguments& arguments, std::size_t index) {
  if (index >= arguments.size()) return std::nullopt;
  return as_text(arguments[index]);
}

// The result of one format name once its call was found and read; none when
// the arguments make no format (the search still ends there).
std::optional<FieldFormat> format_of(int order, const AfArguments& a) {
  switch (order) {
    case 0: {
      FieldFormat::Number n;
      n.decimals = index_argument(a, 0);
      n.separator_style = index_argument(a, 1);
      n.negative_style = index_argument(a, 2);
      n.currency = text_argument(a, 4).value_or("");
      n.currency_before = a.size() <= 5 ? true : truth_of(a[5]);
      return FieldFormat{n};
    }
    case 1: return FieldFormat{FieldFormat::Percent{index_argument(a, 0), index_argument(a, 1)}};
    case 2:
      if (auto p = text_argument(a, 0)) return FieldFormat{FieldFormat::Date{std::move(*p)}};
      return std::nullopt;
    case 3: {
      const auto i = index_argument(a, 0);
      if (i >= 14) return std::nullopt;
      return FieldFormat{FieldFormat::Date{date_format_patterns[i]}};
    }
    case 4:
      if (auto p = text_argument(a, 0)) return FieldFormat{FieldFormat::Time{std::move(*p)}};
      return std::nullopt;
    case 5: {
      const auto i = index_argument(a, 0);
      if (i >= 4) return std::nullopt;
      return FieldFormat{FieldFormat::Time{time_format_patterns[i]}};
    }
    case 6: {
      const auto k = index_argument(a, 0);
      return FieldFormat{FieldFormat::Special{static_cast<std::uint8_t>(k > 3 ? 3 : k)}};
    }
    case 7:
      if (auto m = text_argument(a, 0)) return FieldFormat{FieldFormat::Mask{std::move(*m)}};
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<FieldFormat> af_format_builtins(std::string_view script) {
  static constexpr std::string_view names[] = {"AFNumber_Format", "AFPercent_Format", "AFDate_FormatEx",
                                               "AFDate_Format",   "AFTime_FormatEx",  "AFTime_Format",
                                               "AFSpecial_Format", "AFSpecial_KeystrokeEx"};
  for (int order = 0; order < 8; ++order) {
    if (const auto arguments = find_call(script, names[order])) return format_of(order, *arguments);
  }
  return std::nullopt;
}

std::optional<RangeValidation> recognise_range_validation(std::string_view script) {
  const auto a = find_call(script, "AFRange_Validate");
  if (!a) return std::nullopt;
  RangeValidation range;
  if (a->size() >= 2 && truth_of((*a)[0])) range.lower = as_number((*a)[1]);
  if (a->size() >= 4 && truth_of((*a)[2])) range.upper = as_number((*a)[3]);
  return range;
}

std::optional<Calculation> recognise_calculation(std::string_view script) {
  const std::size_t begin = script.find("BVCALC");
  const std::size_t end = script.find("EVCALC");
  if (begin != std::string_view::npos && end != std::string_view::npos) {
    if (end < begin + 6) return std::nullopt;
    return Calculation{Calculation::Sfn{std::string(unicode::trim(script.substr(begin + 6, end - begin - 6)))}};
  }
  const auto a = find_call(script, "AFSimple_Calculate");
  if (!a || a->empty()) return std::nullopt;
  const auto op = as_text((*a)[0]);
  if (!op) return std::nullopt;
  Calculation::Simple simple;
  if (*op == "SUM")
    simple.operation = SimpleOperation::Sum;
  else if (*op == "PRD")
    simple.operation = SimpleOperation::Product;
  else if (*op == "AVG")
    simple.operation = SimpleOperation::Average;
  else if (*op == "MIN")
    simple.operation = SimpleOperation::Minimum;
  else if (*op == "MAX")
    simple.operation = SimpleOperation::Maximum;
  else
    return std::nullopt;
  if (a->size() < 2) return std::nullopt;
  const auto& second = (*a)[1];
  if (const auto* t = std::get_if<AfArgument::Text>(&second.value))
    simple.fields = split_field_names(t->text);
  else if (const auto* l = std::get_if<AfArgument::List>(&second.value))
    simple.fields = list_item_texts(l->items);
  else
    return std::nullopt;
  return Calculation{std::move(simple)};
}

}  // namespace quill::forms
