#include "sign/signature_fields.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace quill::sign {
namespace {

std::string assemble(const std::vector<std::string>& objects) {
  std::string out = "%PDF-1.7\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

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
  auto fields = fields_of("[3 0 R 4 0 R 5 0 R 8 0 R]",
                          {
                              "<< /FT /Sig /T (signed) /V 6 0 R >>",
                              "<< /FT /Sig /T (empty) >>",
                              "<< /FT /Sig /T (parent) /Kids [7 0 R] >>",
                              "<< /Type /Sig /Filter /Adobe.PPKLite /ByteRange [0 1 2 3] /Contents <00> >>",
                              "<< /T (child) /Parent 5 0 R /V << /ByteRange [0 1 2 3] /Contents <00> >> >>",
                              "<< /FT /Tx /T (text) /V (not a signature) >>",
                          });
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].name, "signed");
  EXPECT_TRUE(fields[0].is_signed);
  EXPECT_EQ(fields[1].name, "empty");
  EXPECT_FALSE(fields[1].is_signed);
  EXPECT_EQ(fields[2].name, "parent.child");
  EXPECT_TRUE(fields[2].is_signed);
  EXPECT_TRUE(has_signed_field(fields));
}

TEST(SignatureFields, ValuesThatAreNoSignatureAndLoops) {
  auto fields = fields_of("[3 0 R 3 0 R 4 0 R]", {
                                                     "<< /FT /Sig /T (text value) /V (abc) >>",
                                                     "<< /FT /Sig /T (loop) /Kids [5 0 R] >>",
                                                     "<< /T (kid) /Parent 4 0 R /Kids [4 0 R 5 0 R] >>",
                                                 });
  EXPECT_FALSE(has_signed_field(fields));
  EXPECT_EQ(fields.size(), 1u);
  EXPECT_TRUE(fields_of("7", {}).empty());
}

}  // namespace
}  // namespace quill::sign
