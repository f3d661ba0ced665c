#include "sign/signature_fields.hpp"

#include <testkit/pdf_file.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace quill::sign {
namespace {

std::string assemble(const std::vector<std::string>& objects) { return testkit::assemble_pdf(objects); }

std::vector<SignatureField> fields_of(const std::string& fields_entry, const std::vector<std::string>& more) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields " + fields_entry + " >> >>",
                                      "<< /Type /Pages /Kids [] /Count 0 >>"};
  objects.insert(objects.end(), more.begin(), more.end());
  const std::string bytes = assemble(objects);
  auto buffer = std::make_shared<const cos::Buffer>(bytes.begin(), bytes.end());
  auto document = cos::Document::load(buffer, cos::SecuritySource::none());
  EXPECT_TRUE(document);
  return document ? signature_fields(*document) : std::vector<SignatureField>{};
}

TEST(SignatureFields, SignedUnsignedAndInherited) {
  auto fields = fields_of("[3 0 R 4 0 R 5 0 R 8 0 R 9 0 R]",
                          {
                              "<< /FT /Sig /T (signed) /V 6 0 R >>",
                              "<< /FT /Sig /T (empty) /Subtype /Widget /Rect [0 0 10 10] >>",
                              "<< /FT /Sig /T (parent) /Kids [7 0 R 10 0 R] >>",
                              "<< /Type /Sig /Filter /Adobe.PPKLite /ByteRange [0 1 2 3] /Contents <00> >>",
                              "<< /T (child) /Parent 5 0 R /V << /ByteRange [0 1 2 3] /Contents <00> >> >>",
                              "<< /FT /Tx /T (text) /V (not a signature) >>",
                              "<< /T (A) /Kids [11 0 R] >>",
                              "<< /Subtype /Widget /Parent 5 0 R /Rect [1 2 3 4] >>",
                              "<< /T (B) /FT /Sig /Parent 9 0 R >>",
                          });
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[4].name, "A.B");
  EXPECT_EQ(fields[0].name, "signed");
  EXPECT_TRUE(fields[0].is_signed);
  EXPECT_TRUE(fields[0].widgets.empty());
  // A merged field and widget is its own single widget.
  EXPECT_EQ(fields[1].name, "empty");
  EXPECT_FALSE(fields[1].is_signed);
  ASSERT_EQ(fields[1].widgets.size(), 1u);
  EXPECT_EQ(fields[1].widgets[0].id, (cos::ObjectId{4, 0}));
  EXPECT_TRUE(fields[1].indirect);
  // A parent with its own name and kids is listed before its kids; a kid
  // inherits /FT.
  EXPECT_EQ(fields[2].name, "parent");
  ASSERT_EQ(fields[2].widgets.size(), 1u);
  EXPECT_EQ(fields[2].widgets[0].id, (cos::ObjectId{10, 0}));
  EXPECT_EQ(fields[3].name, "parent.child");
  EXPECT_TRUE(fields[3].is_signed);
  EXPECT_TRUE(has_signed_field(fields));
}

TEST(SignatureFields, NamesWithoutOwnTypeAndOwnName) {
  // A.B: the kid's first /FT is a name and counts; a nameless /Sig field is
  // not listed but its named kid is.
  auto fields = fields_of("[3 0 R 4 0 R]", {
                                               "<< /T (A) /Kids [5 0 R] >>",
                                               "<< /FT /Sig /Kids [6 0 R] >>",
                                               "<< /T (B) /FT /Sig >>",
                                               "<< /T (C) >>",
                                           });
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].name, "A.B");
  EXPECT_EQ(fields[1].name, "C");
  // An inherited /FT that is no name counts as absent.
  EXPECT_TRUE(fields_of("[3 0 R]", {"<< /T (P) /FT (Sig) /Kids [4 0 R] >>", "<< /T (K) >>"}).empty());
}

TEST(SignatureFields, ValuesThatAreNoSignatureAndLoops) {
  auto fields = fields_of("[3 0 R 3 0 R 4 0 R]", {
                                                     "<< /FT /Sig /T (text value) /V (abc) >>",
                                                     "<< /FT /Sig /T (loop) /Kids [5 0 R] >>",
                                                     "<< /T (kid) /Parent 4 0 R /Kids [4 0 R 5 0 R] >>",
                                                 });
  EXPECT_FALSE(has_signed_field(fields));
  ASSERT_EQ(fields.size(), 3u);  // the duplicate reference is listed once
  EXPECT_EQ(fields[0].name, "text value");
  EXPECT_EQ(fields[1].name, "loop");
  EXPECT_EQ(fields[2].name, "loop.kid");
  EXPECT_TRUE(fields_of("7", {}).empty());
}

TEST(SignatureFields, ValueKinds) {
  auto load = [](const std::string& value) {
    const std::string bytes = assemble({"<< /Type /Catalog >>", "<< /V " + value + " >>", "<< /Type /Sig >>"});
    auto buffer = std::make_shared<const cos::Buffer>(bytes.begin(), bytes.end());
    return cos::Document::load(buffer, cos::SecuritySource::none());
  };
  struct Case {
    const char* value;
    bool is_signed;
    bool foreign;
  };
  for (const Case& c : {Case{"3 0 R", true, false}, Case{"null", false, false}, Case{"(x)", false, true},
                        Case{"/Off", false, true}, Case{"[1]", false, true}, Case{"9 0 R", false, false}}) {
    auto document = load(c.value);
    ASSERT_TRUE(document);
    auto field = document->get_object(2);
    EXPECT_EQ(field_value_dictionary(*field->as_dictionary(), *document).has_value(), c.is_signed) << c.value;
    EXPECT_EQ(field_has_foreign_value(*field->as_dictionary(), *document), c.foreign) << c.value;
  }
}

}  // namespace
}  // namespace quill::sign
