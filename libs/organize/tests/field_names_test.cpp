#include <gtest/gtest.h>

#include "fixture.hpp"
#include "organize/field_names.hpp"
#include "organize/optional_content.hpp"

using namespace quill;

namespace {

using Pairs = std::vector<organize::FieldNamePair>;

// Catalog 1 with /AcroForm /Fields [own...], pages 2, page 3 with the given
// annotations; more objects as given.
cos::Document form_document(const std::string& fields, const std::string& annots,
                            std::map<std::uint32_t, std::string> more) {
  more[1] = fmt::format("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [{}] >> >>", fields);
  more[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
  more[3] = fmt::format("<< /Type /Page /Parent 2 0 R /Annots [{}] >>", annots);
  return fixture::document_of(more);
}

std::vector<cos::ObjectId> ids(std::initializer_list<std::uint32_t> numbers) {
  std::vector<cos::ObjectId> out;
  for (auto n : numbers) out.push_back({n, 0});
  return out;
}

}  // namespace

TEST(FieldNames, JoinAndRoots) {
  EXPECT_EQ(organize::join_field_name("a", "b"), "a.b");
  EXPECT_EQ(organize::join_field_name("", "b"), "b");
  EXPECT_EQ(organize::join_field_name("a", ""), "a");
  EXPECT_EQ(organize::join_field_name("", ""), "");
  // /Fields first, then the widgets' tops; a direct widget gives nothing.
  auto doc = form_document("10 0 R", "12 0 R << /Subtype /Widget /T (d) >> 13 0 R",
                           {{10, "<< /T (A) /Kids [11 0 R] >>"},
                            {11, "<< /Parent 10 0 R /T (B) /FT /Tx >>"},
                            {12, "<< /Subtype /Widget /Parent 11 0 R >>"},
                            {13, "<< /Subtype /Widget /FT /Btn /T (C) >>"}});
  EXPECT_EQ(organize::form_field_roots(doc).value(), ids({10, 10, 13}));
}

TEST(FieldNames, RenamesClashingImportedFields) {
  auto doc = form_document("10 0 R 11 0 R", "",
                           {{10, "<< /T (Name) /FT /Tx >>"},
                            {11, "<< /T (A) /Kids [12 0 R] >>"},
                            {12, "<< /T (B) /Parent 11 0 R /FT /Tx >>"},
                            // imported:
                            {20, "<< /T (Name) /FT /Tx >>"},
                            {21, "<< /T (Name) /FT /Tx >>"},
                            {22, "<< /T (A) /Kids [23 0 R] >>"},
                            {23, "<< /T (B) /Parent 22 0 R /FT /Tx >>"},
                            {24, "<< /Kids [25 0 R] >>"},
                            {25, "<< /T (Name-1) /Parent 24 0 R /FT /Tx >>"},
                            {26, "<< /T (Free) /FT /Tx >>"}});
  auto renamed = organize::rename_imported_fields(doc, ids({20, 21, 22, 24, 26}));
  ASSERT_TRUE(renamed);
  // 25 (no parent name) is compared as Name-1, which 20 took first.
  EXPECT_EQ(*renamed, (Pairs{{"Name", "Name-1"}, {"Name", "Name-2"}, {"A", "A-1"}, {"Name-1", "Name-1-1"}}));
  auto t = [&](std::uint32_t n) { return doc.get_object(n)->as_dictionary()->get("T")->as_string()->bytes; };
  EXPECT_EQ(t(20), "Name-1");
  EXPECT_EQ(t(21), "Name-2");
  EXPECT_EQ(t(22), "A-1");
  EXPECT_EQ(t(23), "B");
  EXPECT_EQ(t(26), "Free");

  // A field tree deeper than 32 levels: the deep fields are not named.
  std::map<std::uint32_t, std::string> deep = {{10, "<< /T (x) /FT /Tx >>"}};
  for (std::uint32_t level = 0; level <= 33; ++level) {
    std::uint32_t n = 100 + level;
    deep[n] = level < 33 ? fmt::format("<< /T (f{}) /Kids [{} 0 R] >>", level, n + 1) : "<< /T (x) /FT /Tx >>";
  }
  auto deep_doc = form_document("10 0 R", "", deep);
  organize::NameSet names{"f0.f1"};
  auto plan = organize::plan_field_renames(deep_doc, ids({100}), names);
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].new_full, "f0.f1-1");
  EXPECT_EQ(names.size(), 33u + 1u);  // levels 0..32 named, plus the given name
}

TEST(FieldNames, CombinedPlans) {
  auto one = form_document("10 0 R", "", {{10, "<< /T (Total) /FT /Tx >>"}});
  auto two = form_document("10 0 R", "", {{10, "<< /T (Total) /FT /Tx >>"}});
  auto three = form_document("10 0 R 11 0 R", "", {{10, "<< /T (Total) /FT /Tx >>"}, {11, "<< /T (Other) /FT /Tx >>"}});
  std::vector<const cos::Document*> docs = {&one, &two, &three};
  auto plans = organize::plan_combined_field_renames(docs);
  ASSERT_EQ(plans.size(), 3u);
  EXPECT_TRUE(plans[0].empty());
  EXPECT_EQ(plans[1], (Pairs{{"Total", "Total-1"}}));
  EXPECT_EQ(plans[2], (Pairs{{"Total", "Total-2"}}));
}

TEST(OptionalContent, RegistersGroupsWithTheirStates) {
  auto source = fixture::document_of({
      {1, "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R 6 0 R] /D << /OFF [5 0 R] >> >> >>"},
      {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
      {5, "<< /Type /OCG /Name (off) >>"},
      {6, "<< /Type /OCG /Name (on) >>"},
  });
  auto target = fixture::document_of({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
  });
  std::vector<organize::GroupPair> pairs = {{{5, 0}, {50, 0}}, {{6, 0}, {60, 0}}, {{5, 0}, {50, 0}}};
  ASSERT_TRUE(organize::register_optional_content(target, source, pairs));
  std::string out;
  target.get_object(1)->as_dictionary()->get("OCProperties")->write(out);
  EXPECT_EQ(out, "<</OCGs [50 0 R 60 0 R]/D <</ON [60 0 R]/OFF [50 0 R]/Order [50 0 R 60 0 R]>>>>");

  // An indirect /D becomes a direct copy; Order grows at its top level.
  auto indirect = fixture::document_of({
      {1, "<< /Type /Catalog /Pages 2 0 R /OCProperties 3 0 R >>"},
      {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
      {3, "<< /OCGs [9 0 R] /D 4 0 R >>"},
      {4, "<< /Order [9 0 R [(x) 9 0 R]] /BaseState /ON >>"},
  });
  std::vector<organize::GroupPair> one = {{{6, 0}, {60, 0}}};
  ASSERT_TRUE(organize::register_optional_content(indirect, source, one));
  out.clear();
  indirect.get_object(3)->write(out);
  EXPECT_EQ(out, "<</OCGs [9 0 R 60 0 R]/D <</Order [9 0 R [(x) 9 0 R] 60 0 R]/BaseState /ON/ON [60 0 R]/OFF []>>>>");

  auto before = target.checkpoint();
  ASSERT_TRUE(organize::register_optional_content(target, source, {}));
  EXPECT_TRUE(before.matches(target));
}
