#include "forms/delete_field.hpp"

#include "forms/form_model.hpp"

#include <gtest/gtest.h>

#include <cos/parser.hpp>

#include "test_pdf.hpp"

namespace {

using namespace quill;

std::string text_of(const cos::Document& doc, std::uint32_t number) {
  std::string out;
  doc.get_object(number)->write(out);
  return out;
}

// The object text as the writer spells it.
std::string written(std::string_view text) {
  cos::parser::Cursor cursor(text);
  const auto object = cos::parser::parse_object(cursor);
  EXPECT_TRUE(object.has_value()) << text;
  std::string out;
  if (object) object->write(out);
  return out;
}

// Two pages; "a" is top-level with a widget on each page, "p.k" is a kid
// of "p" with its widget merged into the field; CO names both.
cos::Document form_document() {
  return forms_test::make_document({
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 20 0 R] /CO [10 0 R 21 0 R] >> >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots [11 0 R 21 0 R 99 0 R] >>"},
      {4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots 5 0 R >>"},
      {5, "[12 0 R]"},
      {10, "<< /T (a) /FT /Tx /Kids [11 0 R 12 0 R] >>"},
      {11, "<< /Type /Annot /Subtype /Widget /Parent 10 0 R /Rect [0 0 10 10] >>"},
      {12, "<< /Type /Annot /Subtype /Widget /Parent 10 0 R /Rect [0 0 10 10] >>"},
      {20, "<< /T (p) /Kids [21 0 R] >>"},
      {21, "<< /T (k) /FT /Tx /Parent 20 0 R /Type /Annot /Subtype /Widget /Rect [0 0 10 10] >>"},
  });
}

TEST(DeleteField, TopLevelFieldLeavesPagesFieldsAndCalculationOrder) {
  cos::Document doc = form_document();
  ASSERT_TRUE(forms::delete_field(doc, "a"));
  EXPECT_EQ(text_of(doc, 3),
            written("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots [21 0 R 99 0 R] >>"));
  EXPECT_EQ(text_of(doc, 4), written("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots [] >>"));
  EXPECT_EQ(text_of(doc, 1),
            written("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [20 0 R] /CO [21 0 R] >> >>"));
  EXPECT_EQ(forms::build_form_model(doc).fields.size(), 1u);
}

TEST(DeleteField, KidLeavesItsParentOnly) {
  cos::Document doc = form_document();
  ASSERT_TRUE(forms::delete_field(doc, "p.k"));
  EXPECT_EQ(text_of(doc, 20), written("<< /T (p) /Kids [] >>"));
  EXPECT_EQ(text_of(doc, 3),
            written("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Annots [11 0 R 99 0 R] >>"));
  EXPECT_EQ(text_of(doc, 1),
            written("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 20 0 R] /CO [10 0 R] >> >>"));
}

TEST(DeleteField, UnknownNameIsAnErrorAndChangesNothing) {
  cos::Document doc = form_document();
  const std::string before = text_of(doc, 1) + text_of(doc, 3);
  const auto deleted = forms::delete_field(doc, "nope");
  ASSERT_FALSE(deleted);
  EXPECT_TRUE(deleted.error().is<forms::Error::NoSuchField>());
  EXPECT_EQ(text_of(doc, 1) + text_of(doc, 3), before);
}

}  // namespace
