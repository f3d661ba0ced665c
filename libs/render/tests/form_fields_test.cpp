#include "render/form_fields.hpp"

#include <gtest/gtest.h>

#include "inspect_fixture.hpp"

using namespace quill;

namespace {

// Two pages (3 and 4); /AcroForm /Fields `fields`; page annotations as
// given; more objects from 5 on.
render::DocumentInspection form(const std::string& fields, const std::string& annots1, const std::string& annots2,
                                const std::vector<std::string>& more) {
  auto b = test::simple_document(2, "/AcroForm << /Fields [" + fields + "] >>");
  b.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots1 + "] >>");
  b.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots2 + "] >>");
  for (const auto& o : more) b.add(o);
  return test::structure_of(b.build());
}

std::vector<std::string> names(const render::DocumentInspection& report) {
  std::vector<std::string> out;
  for (const auto& f : report.fields) out.push_back(f.name);
  return out;
}

TEST(FormFields, FullNamesKindsAndInheritance) {
  const auto report = form("5 0 R 9 0 R 10 0 R 12 0 R 13 0 R 5 0 R", "7 0 R", "",
                           {
                               "<< /T (A) /FT /Tx /Kids [6 0 R] /TU (tip) >>",                    // 5
                               "<< /T (B) /Kids [7 0 R] /Ff 8 0 R >>",                            // 6
                               "<< /Subtype /Widget /Parent 6 0 R /Rect [10 20 110 40] /P 3 0 R >>",  // 7
                               "0",                                                               // 8
                               "<< /T (radio) /FT /Btn /Ff 49152 /Rect [0 0 1 1] /V /Off >>",     // 9
                               "<< /T (push) /FT /Btn /Ff 98304 /Kids [11 0 R] >>",               // 10
                               "<< /T ( ) /Rect [0 0 1 1] >>",                                    // 11
                               "<< /FT /Ch /V [(a) (b) /C] /Rect [0 0 1 1] >>",                   // 12
                               "<< /T (sig) /FT /Sig /V << /Type /Sig >> /Rect [0 0 1 1] >>",     // 13
                           });
  EXPECT_EQ(names(report), (std::vector<std::string>{"A.B", "radio", "push", "", "sig"}));
  const auto& ab = report.fields[0];
  EXPECT_EQ(ab.kind, render::FieldKind::Text);  // type inherited, the flag reference ignored
  EXPECT_EQ(ab.page, 0u);
  EXPECT_EQ(ab.rect, (std::array<float, 4>{10, 20, 110, 40}));
  EXPECT_EQ(ab.tooltip, std::nullopt);
  EXPECT_EQ(report.fields[1].kind, render::FieldKind::RadioButton);
  EXPECT_EQ(report.fields[1].value, "Off");
  EXPECT_EQ(report.fields[2].kind, render::FieldKind::PushButton);
  EXPECT_EQ(report.fields[3].kind, render::FieldKind::ListBox);
  EXPECT_EQ(report.fields[3].value, "a, b");
  EXPECT_EQ(report.fields[4].kind, render::FieldKind::Signature);
  EXPECT_EQ(report.fields[4].value, "signed");
  EXPECT_FALSE(report.has_javascript);
}

TEST(FormFields, PagesFromAnnotationsOrphansAndActions) {
  const auto report = form("5 0 R", "8 0 R 9 0 R", "7 0 R 10 0 R",
                           {
                               "<< /T (two) /FT /Tx /Kids [7 0 R 8 0 R] /V << /Not /Signed >> >>",  // 5
                               "<< /T (orphan) /FT /Ch /Ff 131072 /Kids [9 0 R] >>",               // 6
                               "<< /Subtype /Widget /Parent 5 0 R /Rect [0 0 5 5] >>",            // 7
                               "<< /Subtype /Widget /Parent 5 0 R /Rect [0 0 6 6] /AA << >> >>",  // 8
                               "<< /Subtype /Widget /Parent 6 0 R /Rect [0 0 7 7] /A << /S /JavaScript >> >>",  // 9
                               "<< /Subtype /Widget /FT /Tx /Rect [0 0 8 8] >>",                  // 10
                           });
  EXPECT_EQ(names(report), (std::vector<std::string>{"two", "orphan", ""}));
  EXPECT_EQ(report.fields[0].page, 0u) << "the smaller of the widgets' pages";
  EXPECT_EQ(report.fields[0].value, std::nullopt);
  EXPECT_FALSE(report.fields[0].has_actions) << "only the first widget counts";
  EXPECT_EQ(report.fields[1].kind, render::FieldKind::ComboBox);
  EXPECT_EQ(report.fields[1].page, 0u);
  EXPECT_TRUE(report.fields[1].has_actions);
  EXPECT_EQ(report.fields[2].page, 1u);
  EXPECT_TRUE(report.has_javascript);
}

TEST(FormFields, CyclesDepthAndLongParentChains) {
  // A kid that leads back to its ancestor.
  const auto cycle = form("5 0 R", "", "",
                          {"<< /T (a) /Kids [6 0 R] >>", "<< /T (b) /Kids [5 0 R 7 0 R] >>", "<< /T (c) >>"});
  EXPECT_EQ(names(cycle), (std::vector<std::string>{"a.b.c"}));

  // 40 levels: objects 5 ... 44, each the only kid of the one before.
  std::vector<std::string> deep;
  for (int i = 0; i < 40; ++i) {
    deep.push_back("<< /T (l" + std::to_string(i) + ") /FT /Tx" +
                   (i < 39 ? " /Kids [" + std::to_string(6 + i) + " 0 R]" : std::string()) + " >>");
  }
  EXPECT_TRUE(form("5 0 R", "", "", deep).fields.empty());

  // A widget below 70 ancestors is no orphan; one below 3 is.
  std::vector<std::string> chain{"<< /Subtype /Widget /Parent 6 0 R /Rect [0 0 1 1] >>"};  // 5
  for (int i = 0; i < 70; ++i) {
    chain.push_back("<< /T (p" + std::to_string(i) + ")" + (i < 69 ? " /Parent " + std::to_string(7 + i) + " 0 R" : std::string()) +
                    " /Kids [" + std::to_string(5 + i) + " 0 R] >>");
  }
  EXPECT_TRUE(form("", "5 0 R", "", chain).fields.empty());
  const auto shallow = form("", "5 0 R", "",
                            {"<< /Subtype /Widget /Parent 6 0 R /Rect [0 0 1 1] >>",
                             "<< /T (c) /Parent 7 0 R /Kids [5 0 R] >>", "<< /T (b) /Parent 8 0 R /Kids [6 0 R] >>",
                             "<< /T (a) /Kids [7 0 R] >>"});
  EXPECT_EQ(names(shallow), (std::vector<std::string>{"a.b.c"}));
}

}  // namespace
