#include "forms/af_scripts.hpp"

#include <unordered_set>

#include <fmt/format.h>

#include <cos/utf8.hpp>

#include "forms/af_calls.hpp"
#include "forms/calculation.hpp"

namespace quill::forms {

std::string quote_script_string(std::string_view text) {
  std::string out = "\"";
  cos::utf8::for_each_char(text, [&](char32_t c) {
    switch (c) {
      case U'\t': out += "\\t"; return;
      case U'\n': out += "\\n"; return;
      case U'\r': out += "\\r"; return;
      case U'"': out += "\\\""; return;
      case U'\\': out += "\\\\"; return;
      default: break;
    }
    if (c >= 0x20 && c <= 0x7E) {
      out += static_cast<char>(c);
    } else if (c > 0xFFFF) {
      const char32_t v = c - 0x10000;
      out += fmt::format("\\u{:04X}\\u{:04X}", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
    } else {
      out += fmt::format("\\u{:04X}", static_cast<std::uint32_t>(c));
    }
  });
  out += '"';
  return out;
}

std::optional<std::string> range_validation_script(const std::optional<RangeValidation>& range) {
  if (!range) return std::nullopt;
  return fmt::format("AFRange_Validate({}, {}, {}, {});", range->lower ? "true" : "false",
                     shortest_decimal(range->lower.value_or(0)), range->upper ? "true" : "false",
                     shortest_decimal(range->upper.value_or(0)));
}

std::string sfn_to_script(std::string_view notation) {
  std::string out;
  std::size_t copied = 0;
  for (const auto& token : tokenize_sfn(notation)) {
    if (token.kind != SfnToken::Kind::Name || token.start < copied) continue;
    out.append(notation.substr(copied, token.start - copied));
    out += "AFMakeNumber(this.getField(" + quote_script_string(token.text) + ").value)";
    copied = token.end;
  }
  out.append(notation.substr(copied));
  return out;
}

std::optional<std::string> calculation_script(const Calculation& calculation) {
  if (const auto* simple = std::get_if<Calculation::Simple>(&calculation.value)) {
    std::string names;
    for (std::size_t i = 0; i < simple->fields.size(); ++i) {
      if (i > 0) names += ", ";
      names += quote_script_string(simple->fields[i]);
    }
    return fmt::format("AFSimple_Calculate({}, new Array({}));", quote_script_string(operation_name(simple->operation)),
                       names);
  }
  if (const auto* sfn = std::get_if<Calculation::Sfn>(&calculation.value))
    return fmt::format("/** BVCALC {} EVCALC **/ event.value = {};", sfn->text, sfn_to_script(sfn->text));
  return std::nullopt;
}

std::vector<std::string> calculation_inputs(const Calculation& calculation) {
  std::vector<std::string> names;
  if (const auto* simple = std::get_if<Calculation::Simple>(&calculation.value)) {
    names = simple->fields;
  } else if (const auto* sfn = std::get_if<Calculation::Sfn>(&calculation.value)) {
    for (const auto& token : tokenize_sfn(sfn->text))
      if (token.kind == SfnToken::Kind::Name) names.push_back(token.text);
  }
  std::unordered_set<std::string> seen;
  std::vector<std::string> unique;
  for (auto& n : names)
    if (seen.insert(n).second) unique.push_back(std::move(n));
  return unique;
}

std::optional<std::pair<std::string, std::string>> format_scripts(const FieldFormat& format) {
  struct Visitor {
    std::optional<std::pair<std::string, std::string>> operator()(const FieldFormat::None&) const { return std::nullopt; }
    std::optional<std::pair<std::string, std::string>> operator()(const FieldFormat::Number& f) const {
      const std::string args = fmt::format("{}, {}, {}, 0, {}, {}", f.decimals, f.separator_style, f.negative_style,
                                           quote_script_string(f.currency), f.currency_before ? "true" : "false");
      return std::pair{"AFNumber_Format(" + args + ");", "AFNumber_Keystroke(" + args + ");"};
    }
    std::optional<std::pair<std::string, std::string>> operator()(const FieldFormat::Percent& f) const {
      const std::string args = fmt::format("{}, {}", f.decimals, f.separator_style);
      return std::pair{"AFPercent_Format(" + args + ");", "AFPercent_Keystroke(" + args + ");"};
    }
    std::optional<std::pair<std::string, std::string>> operator()(const FieldFormat::Date& f) const {
      const auto p = quote_script_string(f.pattern);
      return std::pair{"AFDate_FormatEx(" + p + ");", "AFDate_KeystrokeEx(" + p + ");"};
    }
    std::optional<std::pair<std::string, std::string>> operator()(const FieldFormat::Time& f) const {
      const auto p = quote_script_string(f.pattern);
      return std::pair{"AFTime_FormatEx(" + p + ");", "AFTime_KeystrokeEx(" + p + ");"};
    }
    std::optional<std::pair<std::string, std::string>> operator()(const FieldFormat::Special& f) const {
      return std::pair{fmt::format("AFSpecial_Format({});", f.kind), fmt::format("AFSpecial_Keystroke({});", f.kind)};
    }
    std::optional<std::pair<std::string, std::string>> operator()(const FieldFormat::Mask& f) const {
      return std::pair{std::string(), "AFSpecial_KeystrokeEx(" + quote_script_string(f.mask) + ");"};
    }
  };
  return std::visit(Visitor{}, format.value);
}

}  // namespace quill::forms
