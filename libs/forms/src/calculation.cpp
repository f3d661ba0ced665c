#include "forms/calculation.hpp"

#include <cmath>
#include <limits>

#include <cos/utf8.hpp>

#include "forms/af_calls.hpp"
#include "forms/display_format.hpp"
#include "forms/entry_checks.hpp"
#include "forms/limits.hpp"
#include "forms/script_references.hpp"
#include "forms/unicode.hpp"

namespace quill::forms {

namespace {

bool is_operator(char32_t c) { return c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/'; }

bool is_operator_token(const CalcToken& t, char op) { return t.kind == CalcToken::Kind::Operator && t.op == op; }

// A factor followed by any "*" and "/" factors.
std::optional<double> eval_term(const std::vector<CalcToken>& tokens, std::size_t& position, unsigned depth) {
  auto value = eval_factor(tokens, position, depth);
  if (!value) return std::nullopt;
  while (position < tokens.size() && (is_operator_token(tokens[position], '*') || is_operator_token(tokens[position], '/'))) {
    const char op = tokens[position++].op;
    const auto rhs = eval_factor(tokens, position, depth);
    if (!rhs) return std::nullopt;
    *value = op == '*' ? *value * *rhs : *value / *rhs;
  }
  return value;
}

}  // namespace

std::vector<SfnToken> tokenize_sfn(std::string_view text) {
  std::vector<SfnToken> tokens;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = cos::utf8::next(text, pos);
    if (unicode::is_white_space(c)) continue;
    if (is_operator(c)) {
      tokens.push_back({SfnToken::Kind::Operator, std::string(1, static_cast<char>(c)), start, pos});
      continue;
    }
    if ((c >= '0' && c <= '9') || c == '.') {
      while (pos < text.size() && ((text[pos] >= '0' && text[pos] <= '9') || text[pos] == '.')) ++pos;
      tokens.push_back({SfnToken::Kind::Number, std::string(text.substr(start, pos - start)), start, pos});
      continue;
    }
    std::string name;
    pos = start;
    while (pos < text.size()) {
      std::size_t at = pos;
      const char32_t d = cos::utf8::next(text, at);
      if (unicode::is_white_space(d) || is_operator(d)) break;
      if (d == '\\') {
        if (at >= text.size()) {
          name += '\\';
          pos = at;
          break;
        }
        std::size_t after = at;
        cos::utf8::next(text, after);
        name.append(text.substr(at, after - at));
        pos = after;
        continue;
      }
      name.append(text.substr(pos, at - pos));
      pos = at;
    }
    tokens.push_back({SfnToken::Kind::Name, std::move(name), start, pos});
  }
  return tokens;
}

std::optional<double> eval_factor(const std::vector<CalcToken>& tokens, std::size_t& position, unsigned depth) {
  if (depth > limits::max_expression_depth) return std::nullopt;
  if (position >= tokens.size()) return std::nullopt;
  const auto& t = tokens[position];
  if (t.kind == CalcToken::Kind::Number) {
    ++position;
    return t.value;
  }
  if (t.op == '(') {
    ++position;
    const auto value = eval_expression(tokens, position, depth + 1);
    if (!value) return std::nullopt;
    if (position >= tokens.size() || !is_operator_token(tokens[position], ')')) return std::nullopt;
    ++position;
    return value;
  }
  if (t.op == '-') {
    ++position;
    const auto value = eval_factor(tokens, position, depth + 1);
    if (!value) return std::nullopt;
    return -*value;
  }
  return std::nullopt;
}

std::optional<double> eval_expression(const std::vector<CalcToken>& tokens, std::size_t& position, unsigned depth) {
  auto value = eval_term(tokens, position, depth);
  if (!value) return std::nullopt;
  while (position < tokens.size() && (is_operator_token(tokens[position], '+') || is_operator_token(tokens[position], '-'))) {
    const char op = tokens[position++].op;
    const auto rhs = eval_term(tokens, position, depth);
    if (!rhs) return std::nullopt;
    *value = op == '+' ? *value + *rhs : *value - *rhs;
  }
  return value;
}

double field_number_by_name(const ValueLookup& lookup, std::string_view name) {
  const auto values = lookup(name);
  if (values.empty()) return 0;
  return read_number(values.front()).value_or(0);
}

std::optional<std::string> evaluate_calculation(const Calculation& calculation, const ValueLookup& lookup) {
  if (const auto* simple = std::get_if<Calculation::Simple>(&calculation.value)) {
    const std::vector<double> numbers = simple_calculation_numbers(simple->fields, lookup);
    double result = 0;
    switch (simple->operation) {
      case SimpleOperation::Sum:
        for (double n : numbers) result += n;
        break;
      case SimpleOperation::Product:
        result = 1;
        for (double n : numbers) result *= n;
        break;
      case SimpleOperation::Average:
        for (double n : numbers) result += n;
        result = numbers.empty() ? 0 : result / static_cast<double>(numbers.size());
        break;
      case SimpleOperation::Minimum:
        result = std::numeric_limits<double>::infinity();
        for (double n : numbers) result = n < result ? n : result;
        break;
      case SimpleOperation::Maximum:
        result = -std::numeric_limits<double>::infinity();
        for (double n : numbers) result = n > result ? n : result;
        break;
    }
    if (!std::isfinite(result)) return std::string("0");
    return canonical_number_text(result);
  }
  const auto* sfn = std::get_if<Calculation::Sfn>(&calculation.value);
  if (!sfn) return std::nullopt;
  std::vector<CalcToken> tokens;
  for (const auto& token : tokenize_sfn(sfn->text)) {
    switch (token.kind) {
      case SfnToken::Kind::Number: {
        const auto value = parse_decimal(token.text, false);
        if (!value) return std::nullopt;
        tokens.push_back({CalcToken::Kind::Number, 0, *value});
        break;
      }
      case SfnToken::Kind::Operator: tokens.push_back({CalcToken::Kind::Operator, token.text[0], 0}); break;
      case SfnToken::Kind::Name:
        tokens.push_back({CalcToken::Kind::Number, 0, field_number_by_name(lookup, token.text)});
        break;
    }
  }
  std::size_t position = 0;
  const auto value = eval_expression(tokens, position, 0);
  if (!value || position != tokens.size() || !std::isfinite(*value)) return std::nullopt;
  return canonical_number_text(*value);
}

}  // namespace quill::forms
