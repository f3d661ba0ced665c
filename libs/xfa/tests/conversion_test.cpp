#include <xfa/conversion.hpp>

#include <string_view>

#include <gtest/gtest.h>

#include <testkit/memory_document.hpp>

using namespace quill;

TEST(XfaState, FromTheCatalogAndAcroForm) {
  const struct {
    std::string_view catalog;
    xfa::XfaState state;
  } cases[] = {
      {"<< /Type /Catalog >>", xfa::XfaState::None},
      {"<< /Type /Catalog /AcroForm << /Fields [] >> >>", xfa::XfaState::None},
      {"<< /Type /Catalog /AcroForm << /XFA 9 0 R >> >>", xfa::XfaState::Static},
      {"<< /Type /Catalog /AcroForm 5 0 R >>", xfa::XfaState::Static},
      {"<< /Type /Catalog /AcroForm << /XFA 9 0 R >> /NeedsRendering false >>", xfa::XfaState::Static},
      {"<< /Type /Catalog /AcroForm << /XFA 9 0 R >> /NeedsRendering true >>", xfa::XfaState::Dynamic},
  };
  for (const auto& c : cases) {
    const cos::Document doc = testkit::make_doc({{1, c.catalog}, {5, "<< /XFA 9 0 R /Fields [] >>"}});
    EXPECT_EQ(xfa::detect_xfa_state(doc), c.state) << c.catalog;
  }
  EXPECT_EQ(xfa::detect_xfa_state(testkit::make_doc({{1, "<< >>"}}, "<< >>")), xfa::XfaState::None);
}

TEST(XfaConversion, StaticFormKeepsItsFieldsAndLosesTheXfa) {
  cos::Document direct =
      testkit::make_doc({{1, "<< /Type /Catalog /AcroForm << /XFA 9 0 R /Fields [] >> /NeedsRendering false >>"}});
  ASSERT_TRUE(xfa::convert_document(direct));
  EXPECT_EQ(testkit::text(*direct.get_object(1)),
            testkit::text(testkit::parse("<< /Type /Catalog /AcroForm << /Fields [] >> >>")));

  cos::Document indirect =
      testkit::make_doc({{1, "<< /Type /Catalog /AcroForm 5 0 R >>"}, {5, "<< /XFA 9 0 R /Fields [7 0 R] >>"}});
  ASSERT_TRUE(xfa::convert_document(indirect));
  EXPECT_EQ(testkit::text(*indirect.get_object(5)), testkit::text(testkit::parse("<< /Fields [7 0 R] >>")));
  EXPECT_EQ(xfa::detect_xfa_state(indirect), xfa::XfaState::None);

  cos::Document plain = testkit::make_doc({{1, "<< /Type /Catalog >>"}});
  EXPECT_TRUE(xfa::convert_document(plain));
}

TEST(XfaConversion, DynamicFormIsRefusedUnchanged) {
  cos::Document doc =
      testkit::make_doc({{1, "<< /Type /Catalog /AcroForm << /XFA 9 0 R >> /NeedsRendering true >>"}});
  const auto converted = xfa::convert_document(doc);
  ASSERT_FALSE(converted);
  EXPECT_EQ(converted.error().message(), "this dynamic XFA form can't be converted yet");
  EXPECT_EQ(xfa::detect_xfa_state(doc), xfa::XfaState::Dynamic);
}
