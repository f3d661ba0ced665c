// The document-level readers and a one-page extract over every corpus file
// that loads, and the PDF/X packet of an extract as pdfinfo prints it.
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "organize/combine.hpp"
#include "organize/document_info.hpp"
#include "organize/extract_pages.hpp"
#include "organize/initial_view.hpp"
#include "organize/object_edit.hpp"
#include "organize/page_tree.hpp"
#include "organize/production_properties.hpp"

namespace {

using namespace quill;
using fixture::TempDir;

TEST(DocumentsCorpus, ReadersAndOnePageExtracts) {
  if (!fixture::fs::exists(fixture::corpus) || !fixture::have_tool("qpdf")) GTEST_SKIP();
  TempDir dir;
  int extracted = 0;
  std::vector<fixture::fs::path> files;
  for (const auto& item : fixture::fs::recursive_directory_iterator(fixture::corpus))
    if (item.path().extension() == ".pdf") files.push_back(item.path());
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    auto doc = fixture::load_path(path);
    if (!doc) continue;
    (void)organize::read_initial_view(*doc);
    (void)organize::display_doc_title(*doc);
    (void)organize::custom_properties(*doc);
    (void)organize::read_production_properties(*doc);
    auto count = organize::page_count(*doc);
    if (!count || *count == 0) continue;
    auto checkpoint = doc->checkpoint();
    auto out = organize::extract_pages(*doc, {0});
    EXPECT_TRUE(checkpoint.matches(*doc)) << path;
    if (!out) continue;  // a page the copy refuses (nesting) is reported, not a fault
    const auto saved = dir / "out.pdf";
    if (!fixture::save_full(*out, saved)) continue;
    ++extracted;
    // Streams travel encoded, so a source stream that does not decode keeps
    // its warning in the extract: no extract may be worse than its source.
    auto check = fixture::run_status("qpdf --check " + fixture::quoted(saved));
    const int source_status = fixture::run_status("qpdf --check " + fixture::quoted(path)).status;
    if (source_status == 0 || source_status == 3) {
      EXPECT_TRUE(check.status == 0 || check.status == source_status) << path;
    } else {
      EXPECT_NE(check.status, -1) << path;
      continue;
    }
  }
  EXPECT_GT(extracted, 100);
}

TEST(DocumentsCorpus, PdfXExtractPacket) {
  if (!fixture::have_tool("pdfinfo")) GTEST_SKIP();
  auto doc = fixture::load_path(fixture::libtasn1);
  if (!doc) GTEST_SKIP() << "libtasn1.pdf is not installed";
  ASSERT_TRUE(organize::set_info_entry(*doc, "GTS_PDFXVersion", cos::Object::new_string("PDF/X-4")));
  ASSERT_TRUE(organize::set_info_entry(*doc, "Trapped", cos::Object::new_name("False")));
  cos::Dictionary dict;
  dict.set("Type", cos::Object::new_name("Metadata"));
  dict.set("Subtype", cos::Object::new_name("XML"));
  const std::uint32_t packet = doc->add_object(cos::Object(cos::Stream::create(
      std::move(dict), std::string_view("<x:xmpmeta><rdf:RDF><rdf:Description/></rdf:RDF></x:xmpmeta>"))));
  ASSERT_TRUE(organize::set_object_entry(*doc, *doc->trailer.get_reference("Root"), "Metadata",
                                         cos::Object::reference(packet, 0)));
  auto out = organize::extract_pages(*doc, {0});
  ASSERT_TRUE(out);
  TempDir dir;
  ASSERT_TRUE(fixture::save_full(*out, dir / "out.pdf"));
  auto meta = fixture::run("pdfinfo -meta " + fixture::quoted(dir / "out.pdf"));
  ASSERT_TRUE(meta);
  EXPECT_EQ(*meta,
            "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
            "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
            "<rdf:Description rdf:about=\"\"\n"
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
            "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n"
            "xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\">\n"
            "   <pdf:Trapped>False</pdf:Trapped>\n"
            "   <pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion>\n"
            "  </rdf:Description>\n"
            "</rdf:RDF>\n"
            "</x:xmpmeta>\n"
            "<?xpacket end=\"w\"?>\n");
  auto info = fixture::run("pdfinfo -custom " + fixture::quoted(dir / "out.pdf"));
  ASSERT_TRUE(info);
  EXPECT_NE(info->find("GTS_PDFXVersion: PDF/X-4"), std::string::npos) << *info;
  auto reloaded = fixture::load_path(dir / "out.pdf");
  auto trapped = reloaded->get_object(reloaded->trailer.get_reference("Info")->number)->as_dictionary()->get("Trapped");
  EXPECT_TRUE(trapped && trapped->is_name("False"));
  if (fixture::have_tool("xmllint")) {
    fixture::write_file(dir / "p.xml", *meta);
    EXPECT_EQ(fixture::run_status("xmllint --noout " + fixture::quoted(dir / "p.xml")).status, 0);
  }

  // Combined with the plain file, the identity is dropped.
  auto plain = fixture::load_path(fixture::libtasn1);
  auto combined = organize::combine_documents({{"x", &*doc, 0, std::nullopt}, {"p", &*plain, 1, std::nullopt}}, false);
  ASSERT_TRUE(combined);
  EXPECT_EQ(organize::info_text(combined->document, "GTS_PDFXVersion"), std::nullopt);
  EXPECT_FALSE(organize::editable_xmp_packet(combined->document));
}

}  // namespace
