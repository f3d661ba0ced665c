#include <gtest/gtest.h>

#include <cos/text_helpers.hpp>

#include "organize/xmp_text.hpp"

namespace {

using namespace quill;
using organize::XmpValueForm;

TEST(TextHelpers, TrimFindReplace) {
  EXPECT_EQ(rt::trim_end_len("ab \t\n"), 2u);
  EXPECT_EQ(rt::trim_end_len("ab\xC2\xA0\xE3\x80\x80"), 2u);  // NBSP, ideographic space
  EXPECT_EQ(rt::trim_end_len("  "), 0u);
  EXPECT_EQ(rt::find_char("x\xC3\xBCy", U'y'), 3u);
  EXPECT_EQ(rt::find_char("abc", U'z'), std::nullopt);
  EXPECT_EQ(rt::replace_char("a'b'", U'\'', "&apos;"), "a&apos;b&apos;");
  EXPECT_EQ(rt::replace_char("a-b", U'-', ""), "ab");
}

TEST(XmlEscape, DropsControlsAndEscapes) {
  EXPECT_EQ(organize::xml_escape("a&b<c>\"d'\x01\x0B\t\n"), "a&amp;b&lt;c&gt;&quot;d'\t\n");
  EXPECT_EQ(organize::xml_escape("x\xEF\xBF\xBFy\xC2\x85z"), "xyz");
  EXPECT_EQ(organize::xml_unescape("&amp;lt; &lt; &apos; &quot;"), "&lt; < ' \"");
}

const std::string packet =
    "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
    " <rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
    "  <rdf:Description rdf:about='uuid:1' xmlns:pdf='http://ns.adobe.com/pdf/1.3/' pdf:Producer='Old'>\n"
    "   <dc:titleX>keep</dc:titleX>\n"
    "   <dc:title>\n    <rdf:Alt><rdf:li xml:lang='x-default'>Old title</rdf:li></rdf:Alt>\n   </dc:title>\n"
    "   <pdf:Trapped> False </pdf:Trapped>\n"
    "  </rdf:Description>\n"
    " </rdf:RDF>\n"
    "</x:xmpmeta>\n"
    "                    \n"
    "<?xpacket end='w'?>";

TEST(XmpSetProperty, ReplacesOnlyTheElement) {
  auto out = organize::xmp_set_property(packet, "dc:title", "", XmpValueForm::LanguageAlternative, "New");
  ASSERT_TRUE(out);
  std::string expected = packet;
  const auto from = expected.find("<dc:title>");
  const auto to = expected.find("</dc:title>") + 11;
  expected.replace(from, to - from, "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">New</rdf:li></rdf:Alt></dc:title>");
  EXPECT_EQ(*out, expected);
  // dc:titleX is not taken for dc:title.
  EXPECT_NE(out->find("<dc:titleX>keep</dc:titleX>"), std::string::npos);
}

TEST(XmpSetProperty, EmptyElementAndAttributes) {
  std::string empty = "<r><dc:title/></r>";
  EXPECT_EQ(*organize::xmp_set_property(empty, "dc:title", "", XmpValueForm::Simple, "T"), "<r><dc:title>T</dc:title></r>");

  auto producer = organize::xmp_set_property(packet, "pdf:Producer", "", XmpValueForm::Simple, "Bob's tool");
  ASSERT_TRUE(producer);
  EXPECT_NE(producer->find("pdf:Producer='Bob&apos;s tool'"), std::string::npos);
  std::string dq = "<rdf:Description pdf:Producer=\"x\"/>";
  EXPECT_EQ(*organize::xmp_set_property(dq, "pdf:Producer", "", XmpValueForm::Simple, "it's"),
            "<rdf:Description pdf:Producer=\"it's\"/>");
}

TEST(XmpSetProperty, AttributeMovesIntoNewDescription) {
  std::string p =
      "<rdf:RDF><rdf:Description rdf:about=\"a\" xmlns:dc=\"d\" dc:title=\"t\"/>\n</rdf:RDF>";
  auto out = organize::xmp_set_property(p, "dc:title", "http://purl.org/dc/elements/1.1/",
                                        XmpValueForm::LanguageAlternative, "N");
  ASSERT_TRUE(out);
  EXPECT_EQ(*out,
            "<rdf:RDF><rdf:Description rdf:about=\"a\" xmlns:dc=\"d\"/>\n"
            "<rdf:Description rdf:about=\"a\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt>"
            "<rdf:li xml:lang=\"x-default\">N</rdf:li></rdf:Alt></dc:title></rdf:Description>\n</rdf:RDF>");
  // Without </rdf:RDF> there is no place for it.
  EXPECT_FALSE(organize::xmp_set_property("<x/>", "dc:title", "ns", XmpValueForm::Simple, "v"));
}

TEST(XmpSetProperty, RemovalOneAtATime) {
  std::string p = "<a><pdf:Keywords>k</pdf:Keywords><pdf:Keywords>j</pdf:Keywords></a>";
  auto once = organize::xmp_set_property(p, "pdf:Keywords", "", XmpValueForm::Simple, std::nullopt);
  ASSERT_TRUE(once);
  EXPECT_EQ(*once, "<a><pdf:Keywords>j</pdf:Keywords></a>");
  auto twice = organize::xmp_set_property(*once, "pdf:Keywords", "", XmpValueForm::Simple, "");
  EXPECT_EQ(*twice, "<a></a>");
  EXPECT_FALSE(organize::xmp_set_property(*twice, "pdf:Keywords", "", XmpValueForm::Simple, std::nullopt));
  std::string attr = "<d x='1' pdfaid:part='1'/>";
  EXPECT_EQ(*organize::xmp_set_property(attr, "pdfaid:part", "", XmpValueForm::Simple, std::nullopt), "<d x='1'/>");
}

TEST(XmpFindAttribute, NeedsWhiteSpaceAndATag) {
  EXPECT_FALSE(organize::xmp_find_attribute("<d xpdf:Producer='a'/>", "pdf:Producer"));
  EXPECT_FALSE(organize::xmp_find_attribute("<d> pdf:Producer='a'</d>", "pdf:Producer"));
  auto span = organize::xmp_find_attribute("<d\n  pdf:Producer = \"a\"/>", "pdf:Producer");
  ASSERT_TRUE(span);
  EXPECT_EQ(span->start, 2u);
  EXPECT_EQ(span->quote, '"');
  EXPECT_EQ(span->value_end - span->value_start, 1u);
}

TEST(XmpGetProperty, AttributeAndElementForms) {
  EXPECT_EQ(organize::xmp_get_property("<d pdf:Trapped=\"True\"/>", "pdf:Trapped"), "True");
  EXPECT_EQ(organize::xmp_get_property(packet, "pdf:Trapped"), "False");
  EXPECT_EQ(organize::xmp_get_property("<pdf:Trapped></pdf:Trapped>", "pdf:Trapped"), std::nullopt);
  EXPECT_EQ(organize::xmp_get_property("<a:b>x &amp;lt;</a:b>", "a:b"), "x &lt;");
}

}  // namespace
