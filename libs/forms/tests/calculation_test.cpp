#include "forms/calculation.hpp"

#include <bit>
#include <charconv>
#include <cstring>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "corpus_test.hpp"
#include "forms/af_calls.hpp"
#include "forms/af_scripts.hpp"
#include "forms/entry_checks.hpp"
#include "forms/form_model.hpp"
#include "forms/small_operations.hpp"

namespace {

using namespace quill;
using forms::Calculation;
using forms::SimpleOperation;

forms::ValueLookup lookup_of(std::map<std::string, std::vector<std::string>> values) {
  return [values = std::move(values)](std::string_view name) {
    auto it = values.find(std::string(name));
    return it == values.end() ? std::vector<std::string>{} : it->second;
  };
}

std::optional<std::string> simple(SimpleOperation op, std::vector<std::string> fields,
                                  const forms::ValueLookup& lookup) {
  return forms::evaluate_calculation({Calculation::Simple{op, std::move(fields)}}, lookup);
}

std::optional<std::string> sfn(std::string text, const forms::ValueLookup& lookup) {
  return forms::evaluate_calculation({Calculation::Sfn{std::move(text)}}, lookup);
}

TEST(Calculation, SimpleOperations) {
  const auto lookup = lookup_of({{"a", {"1", "", "abc"}}, {"none", {}}});
  EXPECT_EQ(simple(SimpleOperation::Sum, {"a"}, lookup), "1");
  EXPECT_EQ(simple(SimpleOperation::Average, {"a"}, lookup), forms::canonical_number_text(1.0 / 3.0));
  EXPECT_EQ(simple(SimpleOperation::Minimum, {"none"}, lookup), "0");
  EXPECT_EQ(simple(SimpleOperation::Maximum, {}, lookup), "0");
  EXPECT_EQ(simple(SimpleOperation::Product, {}, lookup), "1");
  EXPECT_EQ(simple(SimpleOperation::Sum, {}, lookup), "0");
  EXPECT_EQ(simple(SimpleOperation::Product, {"a", "a"}, lookup_of({{"a", {"1e300"}}})), "0");  // overflow
}

TEST(Calculation, GroupValuesReachDescendants) {
  std::vector<forms::FormField> fields(5);
  const char* names[] = {"Total", "Total.0", "Totals", "Total.1", "Total.2"};
  const char* values[] = {"1", "2", "100", "3", ""};
  for (int i = 0; i < 5; ++i) {
    fields[i].name = names[i];
    if (*values[i]) fields[i].value = {values[i]};
  }
  EXPECT_EQ(forms::group_values(fields, "Total"), (std::vector<std::string>{"1", "2", "3"}));
  const forms::ValueLookup lookup = [&](std::string_view name) { return forms::group_values(fields, name); };
  EXPECT_EQ(simple(SimpleOperation::Sum, {"Total"}, lookup), "6");
}

TEST(Calculation, SimplifiedNotation) {
  const auto lookup = lookup_of({{"A", {"1.5"}}, {"B", {"2"}}, {"C", {"3"}}, {"E", {""}}, {"Price 1", {"4"}}, {"Qty", {"2"}}});
  EXPECT_EQ(sfn("(A + B) * 2", lookup), "7");
  EXPECT_EQ(sfn("A / E", lookup), std::nullopt);
  EXPECT_EQ(sfn("-(C)", lookup), "-3");
  EXPECT_EQ(sfn("+A", lookup), std::nullopt);
  EXPECT_EQ(sfn("Price\\ 1 * Qty", lookup), "8");
  EXPECT_EQ(sfn("2 3", lookup), std::nullopt);
  EXPECT_EQ(sfn("1.2.3 + A", lookup), std::nullopt);
  EXPECT_EQ(sfn("", lookup), std::nullopt);
  EXPECT_EQ(sfn("2 + 3 * 4", lookup), "14");
  EXPECT_EQ(sfn("8 / 2 / 2", lookup), "2");
  EXPECT_EQ(sfn("- 2 * 3", lookup), "-6");
  EXPECT_EQ(sfn("0.1 + 0.2", lookup), "0.30000000000000004");
  auto nest = [](int n, const char* prefix, const char* suffix) {
    std::string s;
    for (int i = 0; i < n; ++i) s += prefix;
    s += "1";
    for (int i = 0; i < n; ++i) s += suffix;
    return s;
  };
  EXPECT_EQ(sfn(nest(64, "(", ")"), lookup), "1");
  EXPECT_EQ(sfn(nest(65, "(", ")"), lookup), std::nullopt);
  EXPECT_EQ(sfn(nest(64, "-", ""), lookup), "1");
  EXPECT_EQ(sfn(nest(65, "-", ""), lookup), std::nullopt);
}

TEST(Calculation, Tokens) {
  const auto tokens = forms::tokenize_sfn("N\\.CASS-N\\.X*.5 a\\");
  ASSERT_EQ(tokens.size(), 6u);
  EXPECT_EQ(tokens[0].text, "N.CASS");
  EXPECT_EQ(tokens[1].text, "-");
  EXPECT_EQ(tokens[2].text, "N.X");
  EXPECT_EQ(tokens[4].text, ".5");
  EXPECT_EQ(tokens[5].text, "a\\");
  EXPECT_EQ(tokens[0].start, 0u);
  EXPECT_EQ(tokens[0].end, 7u);
}

TEST(Calculation, ScriptsReadBack) {
  const Calculation price{Calculation::Sfn{"Price * Qty"}};
  const auto script = forms::calculation_script(price);
  ASSERT_TRUE(script);
  EXPECT_EQ(*script,
            "/** BVCALC Price * Qty EVCALC **/ event.value = AFMakeNumber(this.getField(\"Price\").value) * "
            "AFMakeNumber(this.getField(\"Qty\").value);");
  EXPECT_EQ(std::get<Calculation::Sfn>(forms::recognise_calculation(*script)->value).text, "Price * Qty");
  const Calculation sum{Calculation::Simple{SimpleOperation::Sum, {"A", "B"}}};
  EXPECT_EQ(forms::calculation_script(sum), "AFSimple_Calculate(\"SUM\", new Array(\"A\", \"B\"));");
  EXPECT_EQ(forms::calculation_script({Calculation::Simple{SimpleOperation::Sum, {}}}),
            "AFSimple_Calculate(\"SUM\", new Array());");
  EXPECT_FALSE(forms::calculation_script({}));
  EXPECT_EQ(forms::calculation_inputs({Calculation::Simple{SimpleOperation::Sum, {"A", "B", "A"}}}),
            (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(forms::calculation_inputs({Calculation::Sfn{"A + A * 2"}}), std::vector<std::string>{"A"});

  EXPECT_EQ(forms::range_validation_script(forms::RangeValidation{0.0, 100.0}), "AFRange_Validate(true, 0, true, 100);");
  EXPECT_EQ(forms::range_validation_script(forms::RangeValidation{std::nullopt, 2.5}),
            "AFRange_Validate(false, 0, true, 2.5);");
  EXPECT_FALSE(forms::range_validation_script(std::nullopt));

  EXPECT_EQ(forms::quote_script_string("\"\\\t\xC3\xA9"), "\"\\\"\\\\\\t\\u00E9\"");
  EXPECT_EQ(forms::quote_script_string("\xF0\x9F\x98\x80"), "\"\\uD83D\\uDE00\"");
  EXPECT_EQ(forms::quote_script_string(""), "\"\"");
  const std::string odd = "a\x01\x7F\xE2\x82\xAC\xF0\x9F\x98\x80\"'\\\n";
  std::size_t pos = 0;
  EXPECT_EQ(forms::parse_script_string(forms::quote_script_string(odd), pos), odd);
}

TEST(Calculation, CanonicalNumbersRoundTrip) {
  EXPECT_EQ(forms::canonical_number_text(-0.0), "0");
  EXPECT_EQ(forms::canonical_number_text(1e15), "1000000000000000");
  EXPECT_EQ(forms::canonical_number_text(-12), "-12");
  EXPECT_EQ(forms::canonical_number_text(1234.5), "1234.5");
  std::mt19937_64 random(12345);
  for (int i = 0; i < 100000; ++i) {
    double d;
    do {
      const std::uint64_t bits = random();
      std::memcpy(&d, &bits, sizeof d);
    } while (!std::isfinite(d));
    const std::string text = forms::canonical_number_text(d);
    ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(d == 0 ? 0.0 : d)) << text;
  }
}

TEST(SmallOperations, NamesValuesAndSubpaths) {
  std::vector<forms::FormField> fields(2);
  fields[0].name = "Text1.0";
  fields[1].name = "Text1.1";
  EXPECT_FALSE(forms::free_name_candidate(fields, "Text", 1));
  fields = std::vector<forms::FormField>(1);
  fields[0].name = "Text10";
  EXPECT_EQ(forms::free_name_candidate(fields, "Text", 1), "Text1");
  EXPECT_EQ(forms::unique_texts({"B", "A", "B", "C", "A"}), (std::vector<std::string>{"B", "A", "C"}));

  std::vector<forms::Subpath> collected;
  forms::Subpath path;
  path.vertices = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  forms::finish_subpath(path, collected);
  EXPECT_EQ(collected.size(), 1u);
  EXPECT_TRUE(path.vertices.empty());
  path.vertices = {{0, 0}, {1, 0}, {1, 1}};
  forms::finish_subpath(path, collected);
  EXPECT_EQ(collected.size(), 1u);
  path.vertices = {{0, 0}, {1, 0}};
  path.horizontal_segments = {{0, 0, 1, 0}};
  forms::finish_subpath(path, collected);
  EXPECT_EQ(collected.size(), 2u);
}

TEST(SmallOperations, ChangedCalculations) {
  std::vector<forms::FormField> first(2), second(3);
  for (int i = 0; i < 3; ++i) {
    second[i].object_id = {static_cast<std::uint32_t>(10 + i), 0};
    second[i].name = "f" + std::to_string(i);
    if (i < 2) first[i].object_id = second[i].object_id;
  }
  first[0].events.calculate = {Calculation::Simple{SimpleOperation::Sum, {"a", "b"}}};
  second[0].events.calculate = {Calculation::Simple{SimpleOperation::Product, {"a", "b"}}};
  first[1].events.calculate_script = "x = 1;";
  second[1].events.calculate_script = "x = 2;";
  second[2].events.calculate = {Calculation::Sfn{"a"}};
  EXPECT_EQ(forms::changed_calculations(first, second), (std::vector<std::string>{"f0", "f1"}));
  EXPECT_TRUE(forms::changed_calculations(second, second).empty());
}

// The names in a real form's simplified-notation calculations name fields
// (or parents of fields) of that form.
TEST(Calculation, RealNotationNamesFields) {
  LOAD_CORPUS_OR_SKIP(doc, "pdfjs/160F-2019.pdf");
  const auto model = forms::build_form_model(doc);
  std::size_t expressions = 0;
  for (const auto& field : model.fields) {
    const auto* notation = std::get_if<Calculation::Sfn>(&field.events.calculate.value);
    if (!notation) continue;
    ++expressions;
    for (const auto& token : forms::tokenize_sfn(notation->text)) {
      if (token.kind != forms::SfnToken::Kind::Name) continue;
      EXPECT_FALSE(forms::group_values(model.fields, token.text).empty() &&
                   std::none_of(model.fields.begin(), model.fields.end(), [&](const forms::FormField& f) {
                     return f.name == token.text || f.name.starts_with(token.text + ".");
                   }))
          << token.text;
    }
  }
  EXPECT_EQ(expressions, 2u);
}

}  // namespace
