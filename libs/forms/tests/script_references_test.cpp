#include "forms/script_references.hpp"

#include <array>
#include <cstdio>
#include <random>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "forms/calculation.hpp"

namespace {

using namespace quill;
using forms::CalcToken;

std::vector<CalcToken> tokens_of(std::string_view text) {
  std::vector<CalcToken> tokens;
  for (const auto& t : forms::tokenize_sfn(text)) {
    if (t.kind == forms::SfnToken::Kind::Operator)
      tokens.push_back({CalcToken::Kind::Operator, t.text[0], 0});
    else
      tokens.push_back({CalcToken::Kind::Number, 0, std::stod(t.text)});
  }
  return tokens;
}

// The value when the whole token list is one finite expression.
std::optional<double> evaluate(std::string_view text) {
  const auto tokens = tokens_of(text);
  std::size_t position = 0;
  const auto value = forms::eval_expression(tokens, position, 0);
  if (!value || position != tokens.size() || !std::isfinite(*value)) return std::nullopt;
  return value;
}

TEST(SimplifiedNotation, Evaluation) {
  EXPECT_EQ(evaluate("2 + 3 * 4"), 14);
  EXPECT_EQ(evaluate("(2 + 3) * 4"), 20);
  EXPECT_EQ(evaluate("- 2 * 3"), -6);
  EXPECT_EQ(evaluate("8 / 2 / 2"), 2);
  EXPECT_EQ(evaluate("2 - 3 - 4"), -5);
  for (const char* bad : {"2 + + 3", "* 3", "( 2", "+ 2", "2 3", "1 / 0", ""}) EXPECT_FALSE(evaluate(bad)) << bad;
  EXPECT_EQ(evaluate(std::string(64, '(') + "7" + std::string(64, ')')), 7);
  EXPECT_FALSE(evaluate(std::string(65, '(') + "7" + std::string(65, ')')));
  EXPECT_EQ(evaluate(std::string(64, '-') + "7"), 7);
  EXPECT_FALSE(evaluate(std::string(65, '-') + "7"));
}

std::string random_expression(std::mt19937& rng, int depth) {
  std::uniform_int_distribution<int> pick(0, 9);
  const int choice = pick(rng);
  if (depth > 4 || choice < 4) return fmt::format("{}.{}", pick(rng) * 7 + 1, pick(rng));
  if (choice == 4) return "(" + random_expression(rng, depth + 1) + ")";
  if (choice == 5) return "-" + random_expression(rng, depth + 1);
  static constexpr std::array<const char*, 4> ops = {" + ", " - ", " * ", " / "};
  return random_expression(rng, depth + 1) + ops[static_cast<std::size_t>(pick(rng) % 4)] +
         random_expression(rng, depth + 1);
}

TEST(SimplifiedNotation, AgreesWithPython) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 missing";
  std::mt19937 rng(20240611);
  std::vector<std::string> expressions;
  for (int i = 0; i < 1000; ++i) expressions.push_back(random_expression(rng, 0));
  const std::string input = ::testing::TempDir() + "expressions.txt";
  {
    FILE* f = std::fopen(input.c_str(), "w");
    ASSERT_TRUE(f);
    for (const auto& e : expressions) std::fprintf(f, "%s\n", e.c_str());
    std::fclose(f);
  }
  const std::string command =
      "python3 -c \"import sys\nfor l in open(sys.argv[1]):\n"
      "  try: print(repr(float(eval(l))))\n  except ZeroDivisionError: print('err')\" " + input;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::array<char, 256> line{};
  std::size_t i = 0, compared = 0;
  while (std::fgets(line.data(), line.size(), pipe) && i < expressions.size()) {
    std::string answer(line.data());
    answer.pop_back();
    const auto ours = evaluate(expressions[i]);
    if (answer == "err" || answer == "inf" || answer == "-inf" || answer == "nan") {
      EXPECT_FALSE(ours) << expressions[i];
    } else {
      ASSERT_TRUE(ours) << expressions[i];
      EXPECT_EQ(*ours, std::stod(answer)) << expressions[i];
      ++compared;
    }
    ++i;
  }
  pclose(pipe);
  EXPECT_EQ(i, expressions.size());
  EXPECT_GT(compared, 900u);
}

TEST(ScriptReferences, RenameEdits) {
  using R = forms::ScriptReference;
  EXPECT_EQ(forms::notation_name("Grand Total"), "Grand\\ Total");
  EXPECT_EQ(forms::notation_name("2nd"), "\\2nd");
  EXPECT_EQ(forms::notation_name(".5"), "\\.5");
  EXPECT_EQ(forms::notation_name("a-b"), "a\\-b");
  EXPECT_EQ(forms::notation_name("a\\b(c)"), "a\\\\b\\(c\\)");

  const std::vector<R> refs = {{0, 7, R::OneName, "Total"},
                               {10, 19, R::NameList, "A, Total, C"},
                               {20, 25, R::Notation, "Total"},
                               {30, 33, R::NameList, "A,B"},
                               {40, 43, R::OneName, "Other"}};
  const auto edits = forms::reference_edits(refs, "Total", "Grand Total");
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_EQ(edits[0], (forms::Replacement{0, 7, "\"Grand Total\""}));
  EXPECT_EQ(edits[1], (forms::Replacement{10, 19, "\"A, Grand Total, C\""}));
  EXPECT_EQ(edits[2], (forms::Replacement{20, 25, "Grand\\ Total"}));

  EXPECT_EQ(forms::referenced_names_after_rename(refs, "Total", "X"),
            (std::vector<std::string>{"X", "A", "X", "C", "X", "A", "B", "Other"}));
  EXPECT_EQ(forms::unique_referenced_names(refs), (std::vector<std::string>{"Total", "A", "C", "B", "Other"}));
}

TEST(ScriptReferences, SimpleCalculationNumbers) {
  const forms::ValueLookup lookup = [](std::string_view name) -> std::vector<std::string> {
    if (name == "a") return {"1", "abc"};
    if (name == "b") return {"2.5"};
    return {};
  };
  // A misspelt name adds nothing and the later names still count.
  EXPECT_EQ(forms::simple_calculation_numbers({"a", "typo", "b"}, lookup), (std::vector<double>{1, 0, 2.5}));
  const forms::Calculation sum{forms::Calculation::Simple{forms::SimpleOperation::Sum, {"a", "typo", "b"}}};
  EXPECT_EQ(forms::evaluate_calculation(sum, lookup), "3.5");
}

}  // namespace
