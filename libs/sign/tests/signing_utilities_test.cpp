#include <gtest/gtest.h>

#include "fonts/typed_signature.hpp"
#include "sign/signing_utilities.hpp"

namespace quill::sign {
namespace {

using Lines = std::vector<std::string>;

TEST(WrapInterLines, BreaksAndParagraphs) {
  const double size = 10;
  const double wide = 1000;
  EXPECT_EQ(wrap_inter_lines("one\r\ntwo", size, wide), (Lines{"one", "two"}));
  EXPECT_EQ(wrap_inter_lines("one\rtwo", size, wide), (Lines{"one", "two"}));
  EXPECT_EQ(wrap_inter_lines("one\n", size, wide), (Lines{"one", ""}));
  EXPECT_EQ(wrap_inter_lines("", size, wide), (Lines{""}));
  EXPECT_EQ(wrap_inter_lines("a\n\nb", size, wide), (Lines{"a", "", "b"}));
  EXPECT_EQ(wrap_inter_lines("a  b", size, wide), (Lines{"a  b"}));
}

TEST(WrapInterLines, WordsMoveWholeOrBreakBetweenCharacters) {
  const double size = 10;
  if (fonts::inter_text_width("Signed", size) <= 0) GTEST_SKIP() << "Inter is not built in";
  const double fits_one = fonts::inter_text_width("Signed", size) + 0.01;
  EXPECT_EQ(wrap_inter_lines("Signed Signed", size, fits_one), (Lines{"Signed", "Signed"}));
  const double m = fonts::inter_text_width("M", size);
  auto broken = wrap_inter_lines("MMMMM", size, m * 2 + 0.01);
  EXPECT_EQ(broken, (Lines{"MM", "MM", "M"}));
  // The first character is placed even when it alone is too wide.
  EXPECT_EQ(wrap_inter_lines("MM", size, m / 2), (Lines{"M", "M"}));
}

TEST(SigningUtilities, ImageDictionaryAndPhrases) {
  auto d = image_xobject_dictionary(640, 480, "DeviceRGB");
  ASSERT_EQ(d.size(), 6u);
  EXPECT_EQ(d.get_name("Type"), "XObject");
  EXPECT_EQ(d.get_name("Subtype"), "Image");
  EXPECT_EQ(d.get_integer("Width"), 640);
  EXPECT_EQ(d.get_integer("Height"), 480);
  EXPECT_EQ(d.get_name("ColorSpace"), "DeviceRGB");
  EXPECT_EQ(d.get_integer("BitsPerComponent"), 8);
  EXPECT_EQ(d.entries()[4].key, std::string("ColorSpace"));
  EXPECT_EQ(key_group_phrase(KeyGroup::Rsa), "an RSA");
  EXPECT_EQ(key_group_phrase(KeyGroup::Ecdsa), "an ECDSA");
  EXPECT_EQ(key_group_phrase(KeyGroup::Ecdh), "a Ecdh");
  EXPECT_FALSE(signer_certificate(as_bytes("not cms")));
}

}  // namespace
}  // namespace quill::sign
