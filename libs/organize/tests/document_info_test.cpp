#include <gtest/gtest.h>

#include <cos/text_string.hpp>

#include "fixture.hpp"
#include "organize/document_info.hpp"
#include "organize/object_edit.hpp"

namespace {

using namespace quill;
using fixture::TempDir;

const fixture::fs::path xmp_file = fixture::corpus / "sample-files/020-xmp/output_with_metadata_pymupdf.pdf";
const fixture::fs::path pdfa_file = fixture::corpus / "sample-files/021-pdfa/crazyones-pdfa.pdf";

std::string packet_text(const cos::Document& doc) {
  auto packet = organize::editable_xmp_packet(doc);
  return packet ? packet->text : std::string();
}

// A document whose catalog holds a metadata stream with the given text.
cos::Document with_packet(std::string_view text, std::string_view info = "") {
  std::map<std::uint32_t, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"},
      {4, fmt::format("<< /Type /Metadata /Subtype /XML /Length {} >>\nstream\n{}\nendstream", text.size(), text)},
  };
  if (!info.empty()) objects[5] = std::string(info);
  auto doc = fixture::load_bytes(fixture::pdf_of(objects, info.empty() ? "" : "/Info 5 0 R"));
  EXPECT_TRUE(doc);
  return doc ? std::move(*doc) : cos::Document::new_empty();
}

TEST(CustomPropertyName, RulesInOrder) {
  struct Case {
    std::string name;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"", "a custom property needs a name"},
      {"Title", "Title is a standard document property, not a custom one"},
      {"title", ""},
      {std::string(127, 'a'), ""},
      {std::string(128, 'a'), "a custom property name is at most 127 bytes"},
      {"a b", "a custom property name can't contain ' '"},
      {"a\tb", "a custom property name can't contain '\\t'"},
      {"a\x1f", "a custom property name can't contain '\\u{1f}'"},
      {"x(y)", "a custom property name can't contain '('"},
      {"a#", "a custom property name can't contain '#'"},
      {"Überschrift", ""},
  };
  for (const Case& c : cases) {
    auto result = organize::check_custom_property_name(c.name);
    if (c.error.empty())
      EXPECT_TRUE(result) << c.name;
    else
      EXPECT_EQ(result ? std::string() : result.error().message(), c.error) << c.name;
  }
}

TEST(DocumentProperties, SetsInfoAndMirrorsThePacket) {
  const std::string packet =
      "<x:xmpmeta><rdf:RDF><rdf:Description rdf:about='' pdf:Producer='P'>\n"
      "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Old</rdf:li></rdf:Alt></dc:title>\n"
      "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>S</rdf:li></rdf:Alt></dc:description>\n"
      "</rdf:Description></rdf:RDF></x:xmpmeta>";
  cos::Document doc = with_packet(packet);
  ASSERT_TRUE(organize::set_document_property(doc, "Title", "  Neue Übersicht  "));
  EXPECT_EQ(organize::info_text(doc, "Title"), "Neue Übersicht");
  EXPECT_NE(packet_text(doc).find(">Neue Übersicht</rdf:li>"), std::string::npos);
  ASSERT_TRUE(organize::set_document_property(doc, "Author", "A; B"));
  EXPECT_NE(packet_text(doc).find("<dc:creator><rdf:Seq><rdf:li>A; B</rdf:li></rdf:Seq></dc:creator>"),
            std::string::npos);
  ASSERT_TRUE(organize::set_document_property(doc, "Subject", "   "));
  EXPECT_EQ(organize::info_text(doc, "Subject"), std::nullopt);
  EXPECT_EQ(packet_text(doc).find("dc:description"), std::string::npos);
  ASSERT_TRUE(organize::set_document_property(doc, "Producer", "it's"));
  EXPECT_NE(packet_text(doc).find("pdf:Producer='it&apos;s'"), std::string::npos);

  // The written packet is plain: no filter, other keys in order.
  cos::ObjectPtr stream = doc.get_object(4);
  ASSERT_TRUE(stream && stream->is_stream());
  const auto& entries = stream->as_stream()->dict.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key, "Type");
  EXPECT_EQ(entries[1].key, "Subtype");

  // The title is UTF-16 in Info.
  auto info = doc.trailer.get_reference("Info");
  ASSERT_TRUE(info);
  auto title = doc.get_object(info->number)->as_dictionary()->get("Title");
  EXPECT_EQ(title->as_string()->bytes.substr(0, 2), "\xFE\xFF");
}

TEST(DocumentProperties, TrappedIsANameAndInfoOnly) {
  cos::Document doc = with_packet("<rdf:RDF></rdf:RDF>");
  ASSERT_TRUE(organize::set_document_property(doc, "Trapped", " True "));
  auto info = doc.trailer.get_reference("Info");
  ASSERT_TRUE(info);
  EXPECT_TRUE(doc.get_object(info->number)->as_dictionary()->get("Trapped")->is_name("True"));
  EXPECT_EQ(packet_text(doc), "<rdf:RDF></rdf:RDF>");
  auto bad = organize::set_document_property(doc, "Trapped", "maybe");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "Trapped must be True, False or Unknown");
}

TEST(DocumentProperties, InfoDictionaryForms) {
  // No Info: clearing creates nothing; setting makes an indirect one.
  cos::Document doc = fixture::flat_pages(1);
  ASSERT_TRUE(organize::set_document_property(doc, "Title", " "));
  EXPECT_EQ(doc.trailer.get("Info"), nullptr);
  ASSERT_TRUE(organize::set_document_property(doc, "Title", "T"));
  ASSERT_TRUE(doc.trailer.get_reference("Info"));
  EXPECT_EQ(organize::info_text(doc, "Title"), "T");

  // A direct Info dictionary is moved into a new object with its entries.
  cos::Document direct = fixture::flat_pages(1);
  cos::Dictionary inline_info;
  inline_info.set("Author", cos::Object::new_string("A"));
  direct.trailer.set("Info", cos::Object(inline_info));
  ASSERT_TRUE(organize::set_document_property(direct, "Title", "T"));
  auto id = direct.trailer.get_reference("Info");
  ASSERT_TRUE(id);
  EXPECT_EQ(organize::info_text(direct, "Author"), "A");
  EXPECT_EQ(organize::info_text(direct, "Title"), "T");
}

TEST(DocumentProperties, CustomListing) {
  std::string info = "<< /Title (t) /N (  1 ) /Num 5 /Blank (  ) /Nul (\\000\\000) ";
  for (int i = 0; i < 300; ++i) info += fmt::format("/K{} (v{}) ", i, i);
  info += ">>";
  cos::Document doc = with_packet("<rdf:RDF></rdf:RDF>", info);
  auto list = organize::custom_properties(doc);
  ASSERT_EQ(list.size(), 256u);
  EXPECT_EQ(list[0], (organize::CustomProperty{"N", "1"}));
  EXPECT_EQ(list[1].key, "K0");
  EXPECT_EQ(list[255].key, "K254");

  auto tasn = fixture::load_path(fixture::libtasn1);
  if (!tasn) GTEST_SKIP() << "libtasn1.pdf is not installed";
  auto custom = organize::custom_properties(*tasn);
  ASSERT_EQ(custom.size(), 1u);
  EXPECT_EQ(custom[0].key, "PTEX.Fullbanner");
}

TEST(DocumentProperties, RemoveIdentification) {
  cos::Document doc = with_packet("<rdf:RDF><d pdfaid:part='2'><pdfaid:part>2</pdfaid:part></d></rdf:RDF>",
                                  "<< /GTS_PDFXVersion (PDF/X-4) >>");
  ASSERT_TRUE(organize::remove_identification(doc, organize::ConformanceStandard::PdfA));
  EXPECT_EQ(packet_text(doc), "<rdf:RDF><d></d></rdf:RDF>");
  auto again = organize::remove_identification(doc, organize::ConformanceStandard::PdfA);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "the document doesn't declare PDF/A");
  ASSERT_TRUE(organize::remove_identification(doc, organize::ConformanceStandard::PdfX));
  EXPECT_EQ(organize::info_text(doc, "GTS_PDFXVersion"), std::nullopt);
  auto none = organize::remove_identification(doc, organize::ConformanceStandard::PdfX);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "the document doesn't declare PDF/X");
}

TEST(DocumentProperties, UndecodablePacketIsLeftAlone) {
  cos::Document doc = with_packet("<rdf:RDF>\xFF\xFE</rdf:RDF><dc:title>x</dc:title>");
  ASSERT_TRUE(organize::set_document_property(doc, "Title", "New"));
  EXPECT_EQ(organize::info_text(doc, "Title"), "New");
  EXPECT_FALSE(organize::editable_xmp_packet(doc));
  EXPECT_FALSE(doc.overlay.contains(4));
}

// Lines of the two packets that differ, as (before, after).
std::vector<std::pair<std::string, std::string>> changed_lines(const std::string& a, const std::string& b) {
  auto lines = [](const std::string& s) {
    std::vector<std::string> out;
    std::string line;
    for (char c : s) {
      if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    out.push_back(line);
    return out;
  };
  auto la = lines(a), lb = lines(b);
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t front = 0;
  while (front < la.size() && front < lb.size() && la[front] == lb[front]) ++front;
  std::size_t back = 0;
  while (back < la.size() - front && back < lb.size() - front && la[la.size() - 1 - back] == lb[lb.size() - 1 - back])
    ++back;
  std::string ra, rb;
  for (std::size_t i = front; i < la.size() - back; ++i) ra += la[i] + "\n";
  for (std::size_t i = front; i < lb.size() - back; ++i) rb += lb[i] + "\n";
  if (!ra.empty() || !rb.empty()) out.emplace_back(ra, rb);
  return out;
}

TEST(DocumentPropertiesAgainstTools, TitleShowsInPdfinfo) {
  if (!fixture::have_tool("pdfinfo")) GTEST_SKIP();
  auto doc = fixture::load_path(xmp_file);
  if (!doc) GTEST_SKIP() << "corpus missing";
  TempDir dir;
  auto before = fixture::run("pdfinfo -meta " + fixture::quoted(xmp_file));
  ASSERT_TRUE(organize::set_document_property(*doc, "Title", "  Neue Übersicht  "));
  ASSERT_TRUE(fixture::save_incremental(*doc, dir / "out.pdf"));
  auto info = fixture::run("pdfinfo " + fixture::quoted(dir / "out.pdf"));
  ASSERT_TRUE(info);
  EXPECT_NE(info->find("Title:           Neue Übersicht\n"), std::string::npos) << *info;
  auto after = fixture::run("pdfinfo -meta " + fixture::quoted(dir / "out.pdf"));
  ASSERT_TRUE(before && after);
  auto diff = changed_lines(*before, *after);
  ASSERT_EQ(diff.size(), 1u);
  EXPECT_NE(diff[0].first.find("<dc:title>"), std::string::npos);
  EXPECT_EQ(diff[0].second,
            "            <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Neue Übersicht</rdf:li></rdf:Alt>"
            "</dc:title>\n");
  if (fixture::have_tool("xmllint")) {
    fixture::write_file(dir / "packet.xml", *after);
    EXPECT_EQ(fixture::run_status("xmllint --noout " + fixture::quoted(dir / "packet.xml")).status, 0);
  }
}

TEST(DocumentPropertiesAgainstTools, PdfAClaimRemoved) {
  if (!fixture::have_tool("pdfinfo")) GTEST_SKIP();
  auto doc = fixture::load_path(pdfa_file);
  if (!doc) GTEST_SKIP() << "corpus missing";
  TempDir dir;
  auto before = fixture::run("pdfinfo -meta " + fixture::quoted(pdfa_file));
  ASSERT_TRUE(organize::remove_identification(*doc, organize::ConformanceStandard::PdfA));
  ASSERT_TRUE(fixture::save_incremental(*doc, dir / "out.pdf"));
  auto after = fixture::run("pdfinfo -meta " + fixture::quoted(dir / "out.pdf"));
  ASSERT_TRUE(before && after);
  EXPECT_EQ(after->find("pdfaid:"), std::string::npos);
  std::string expected = *before;
  const std::string claim = " pdfaid:part='1' pdfaid:conformance='B'";
  ASSERT_NE(expected.find(claim), std::string::npos);
  expected.erase(expected.find(claim), claim.size());
  EXPECT_EQ(*after, expected);
  auto again = organize::remove_identification(*doc, organize::ConformanceStandard::PdfA);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "the document doesn't declare PDF/A");
  EXPECT_EQ(fixture::run_status("qpdf --check " + fixture::quoted(dir / "out.pdf")).status, 0);
}

TEST(DocumentPropertiesAgainstTools, LibtasnPacketWithApostropheAttribute) {
  if (!fixture::have_tool("pdfinfo")) GTEST_SKIP();
  auto source = fixture::load_path(fixture::libtasn1);
  if (!source) GTEST_SKIP() << "libtasn1.pdf is not installed";
  const std::string packet =
      "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
      "  <rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
      "    <rdf:Description rdf:about='' xmlns:pdf='http://ns.adobe.com/pdf/1.3/' pdf:Producer='pdfTeX'\n"
      "        xmlns:dc='http://purl.org/dc/elements/1.1/'>\n"
      "      <dc:title>\n        <rdf:Alt><rdf:li xml:lang='x-default'>GNU Libtasn1</rdf:li></rdf:Alt>\n"
      "      </dc:title>\n"
      "    </rdf:Description>\n"
      "  </rdf:RDF>\n"
      "</x:xmpmeta>\n"
      "                                        \n"
      "<?xpacket end='w'?>";
  cos::Dictionary dict;
  dict.set("Type", cos::Object::new_name("Metadata"));
  dict.set("Subtype", cos::Object::new_name("XML"));
  const std::uint32_t number = source->add_object(cos::Object(cos::Stream::new_flate(std::move(dict), packet)));
  ASSERT_TRUE(organize::set_object_entry(*source, *source->trailer.get_reference("Root"), "Metadata",
                                         cos::Object::reference(number, 0)));
  TempDir dir;
  ASSERT_TRUE(fixture::save_full(*source, dir / "fixture.pdf"));
  auto doc = fixture::load_path(dir / "fixture.pdf");
  ASSERT_TRUE(doc);
  auto before = fixture::run("pdfinfo -meta " + fixture::quoted(dir / "fixture.pdf"));
  ASSERT_TRUE(organize::set_document_property(*doc, "Title", "  Neue Übersicht  "));
  ASSERT_TRUE(fixture::save_incremental(*doc, dir / "title.pdf"));
  auto after = fixture::run("pdfinfo -meta " + fixture::quoted(dir / "title.pdf"));
  ASSERT_TRUE(before && after);
  auto diff = changed_lines(*before, *after);
  ASSERT_EQ(diff.size(), 1u);
  EXPECT_EQ(diff[0].second,
            "      <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Neue Übersicht</rdf:li></rdf:Alt></dc:title>\n");
  auto info = fixture::run("pdfinfo " + fixture::quoted(dir / "title.pdf"));
  EXPECT_NE(info->find("Title:           Neue Übersicht\n"), std::string::npos) << *info;

  ASSERT_TRUE(organize::set_document_property(*doc, "Producer", "Bob's press"));
  ASSERT_TRUE(fixture::save_incremental(*doc, dir / "producer.pdf"));
  auto produced = fixture::run("pdfinfo -meta " + fixture::quoted(dir / "producer.pdf"));
  ASSERT_TRUE(produced);
  EXPECT_NE(produced->find("pdf:Producer='Bob&apos;s press'"), std::string::npos) << *produced;
  if (fixture::have_tool("xmllint")) {
    fixture::write_file(dir / "packet.xml", *produced);
    EXPECT_EQ(fixture::run_status("xmllint --noout " + fixture::quoted(dir / "packet.xml")).status, 0);
  }
  EXPECT_EQ(fixture::run_status("qpdf --check " + fixture::quoted(dir / "producer.pdf")).status, 0);
}

}  // namespace
