#include <gtest/gtest.h>

#include "forms/af_calls.hpp"
#include "forms/form_model.hpp"
#include "forms/script_helpers.hpp"
#include "test_pdf.hpp"

namespace {

using namespace quill;

cos::Document form_with(const std::string& fields, const std::map<std::uint32_t, std::string>& objects) {
  std::map<std::uint32_t, std::string> all = {
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields + "] >> >>"},
      {2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>"},
      {4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >>"}};
  for (const auto& [n, t] : objects) all[n] = t;
  return forms_test::make_document(all);
}

TEST(WidgetRecords, RectanglesFlagsStatesAndLayout) {
  auto doc = form_with(
      "10 0 R 20 0 R 30 0 R 40 0 R",
      {{10, "<< /FT /Btn /T (C) /Kids [11 0 R 12 0 R 13 0 R 14 0 R] >>"},
       {11, "<< /Parent 10 0 R /Rect [100 200 50 150] /F 132.0 /AS /Yes /AP << /N << /Off 5 0 R /Yes 5 0 R >> >> >>"},
       {12, "<< /Parent 10 0 R /Rect [1 2 3] /F 2.5 /Ff 1 /AS 15 0 R /AP << /N << /Off 5 0 R >> >> >>"},
       {13, "(not a dictionary)"},
       {14, "<< /Parent 10 0 R /F 34 /AP << /N << /On#20it 5 0 R >> >> /Ff -1 >>"},
       {15, "/Yes"},
       {20, "<< /FT /Ch /T (L) /Rect [0 0 10 10] /TI 1 >>"},
       {30, "<< /FT /Btn /Ff 65536 /T (P) /Rect [0 0 10 10] /MK 31 0 R >>"},
       {31, "<< /CA 32 0 R /R 270 >>"},
       {32, "(Go)"},
       {40, "<< /FT /Tx /T (T) /Rect [0 0 10 10] /Ff 4294967296 >>"}});
  const auto model = forms::build_form_model(doc);
  ASSERT_EQ(model.fields.size(), 4u);
  const auto& check = model.fields[0].widgets;
  ASSERT_EQ(check.size(), 3u);  // the non-dictionary kid is left out
  EXPECT_EQ(check[0].rect, (std::array<double, 4>{50, 150, 100, 200}));
  EXPECT_EQ(check[0].on_state, "Yes");
  EXPECT_EQ(check[0].appearance_state, "Yes");
  EXPECT_TRUE(check[0].locked);
  EXPECT_FALSE(check[0].read_only);
  EXPECT_EQ(check[1].rect, (std::array<double, 4>{0, 0, 0, 0}));
  EXPECT_FALSE(check[1].on_state);
  EXPECT_FALSE(check[1].appearance_state);
  EXPECT_FALSE(check[1].hidden);
  EXPECT_TRUE(check[1].read_only);
  EXPECT_EQ(check[2].on_state, "On it");
  EXPECT_TRUE(check[2].hidden);
  EXPECT_FALSE(check[2].read_only);
  EXPECT_EQ(check[2].object_id.number, 14u);

  const auto& list = model.fields[1].widgets.at(0);
  ASSERT_TRUE(list.list_metrics);
  EXPECT_EQ(list.list_metrics->font_size, 12);
  EXPECT_EQ(list.list_metrics->top_index, 1u);
  EXPECT_FALSE(list.on_state);
  const auto& button = model.fields[2].widgets.at(0);
  EXPECT_EQ(button.caption, "Go");
  EXPECT_EQ(button.rotation, 270u);
  EXPECT_FALSE(model.fields[3].widgets.at(0).read_only);
}

TEST(ListBuilders, OptionsNamesAndTexts) {
  auto doc = form_with("10 0 R", {{10, "<< /FT /Ch /T (L) /Rect [0 0 1 1] /Opt [(Apple) [(Red) (Crimson)] [(One)] "
                                       "/Nm#20x 5 0 R [(a) 7] 11 0 R] >>"},
                                  {5, "[/E (Shown) (extra)]"},
                                  {11, "(Pear)"},
                                  {20, "<< /T (Street) /Parent 21 0 R >>"},
                                  {21, "<< /T (Address) >>"},
                                  {22, "<< /V 1 >>"}});
  const auto model = forms::build_form_model(doc);
  ASSERT_EQ(model.fields.size(), 1u);
  EXPECT_EQ(model.fields[0].options,
            (std::vector<forms::FieldOption>{{"Apple", "Apple"}, {"Red", "Crimson"}, {"Nm x", "Nm x"},
                                             {"E", "Shown"}, {"Pear", "Pear"}}));

  const cos::Array fields = {cos::Object::reference(20), cos::Object::new_string("Zip"), cos::Object::new_name("N"),
                             cos::Object::reference(22), cos::Object(3)};
  EXPECT_EQ(forms::action_field_names(doc, fields), (std::vector<std::string>{"Street", "Zip", "N"}));

  forms::AfArguments args;
  args.push_back({forms::AfArgument::Number{3}});
  args.push_back({forms::AfArgument::Number{2.5}});
  args.push_back({forms::AfArgument::Number{1e21}});
  args.push_back({forms::AfArgument::Text{"x"}});
  EXPECT_EQ(forms::value_texts(args), (std::vector<std::string>{"3", "2.5", "1000000000000000000000", "x"}));
}

TEST(ListBuilders, TreeLeavesAndChangedCalculations) {
  auto doc = forms_test::make_document({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 2 0 R 4 0 R 3 0 R 5 0 R] >>"},
      {3, "<< /Type /Page /Parent 2 0 R /Kids [6 0 R] >>"},
      {4, "<< /Type /Pages /Kids [2 0 R 6 0 R] >>"},
      {5, "<< /Type /Pages /Kids 7 >>"},
      {6, "<< /Type /Page >>"},
  });
  EXPECT_EQ(forms::page_ids(doc), (std::vector<cos::ObjectId>{{3, 0}, {6, 0}}));

  forms::FormField a;
  a.name = "a";
  a.object_id = {10, 0};
  a.events.calculate = {forms::Calculation::Simple{forms::SimpleOperation::Sum, {"x", "y"}}};
  forms::FormField b = a;
  b.name = "b";
  b.object_id = {11, 0};
  b.events.calculate_script = "event.value = 1;";
  std::unordered_map<cos::ObjectId, const forms::FormField*, cos::ObjectIdHash> same = {{a.object_id, &a},
                                                                                         {b.object_id, &b}};
  EXPECT_TRUE(forms::changed_calculations({a, b}, same).empty());
  forms::FormField a2 = a;
  a2.events.calculate = {forms::Calculation::Simple{forms::SimpleOperation::Sum, {"x"}}};
  forms::FormField b2 = b;
  b2.events.calculate_script.reset();
  forms::FormField c = a;
  c.object_id = {12, 0};
  EXPECT_EQ(forms::changed_calculations({a2, b2, c}, same), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
