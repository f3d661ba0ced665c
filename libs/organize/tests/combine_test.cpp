#include <gtest/gtest.h>

#include <cos/text_string.hpp>

#include "fixture.hpp"
#include "organize/combine.hpp"
#include "organize/document_info.hpp"
#include "organize/embedded_files.hpp"
#include "organize/extract_pages.hpp"
#include "organize/page_tree.hpp"
#include "organize/production_properties.hpp"

namespace {

using namespace quill;
using fixture::TempDir;

const fixture::fs::path attachment_file = fixture::corpus / "sample-files/025-attachment/with-attachment.pdf";
const fixture::fs::path forms_file = fixture::corpus / "sample-files/010-pdflatex-forms/pdflatex-forms.pdf";
const fixture::fs::path pdfa_file = fixture::corpus / "sample-files/021-pdfa/crazyones-pdfa.pdf";

cos::Object file_spec(cos::Document& doc, std::string_view data) {
  cos::Dictionary ef;
  ef.set("F", cos::Object::reference(doc.add_object(cos::Object(cos::Stream::create(cos::Dictionary(), data))), 0));
  cos::Dictionary spec;
  spec.set("Type", cos::Object::new_name("Filespec"));
  spec.set("EF", cos::Object(std::move(ef)));
  return cos::Object(std::move(spec));
}

TEST(EmbeddedFiles, UniqueNamesInReadingOrder) {
  std::vector<organize::EmbeddedFileEntry> entries = {
      {"a (2)", cos::Object()}, {"a", cos::Object()}, {"a", cos::Object()}, {"r", cos::Object()}, {"r", cos::Object()}};
  entries.push_back({cos::encode_text_string("Übersicht"), cos::Object()});
  entries.push_back({cos::encode_text_string("Übersicht"), cos::Object()});
  organize::make_names_unique(entries);
  EXPECT_EQ(entries[2].name, "a (3)");
  EXPECT_EQ(entries[4].name, "r (2)");
  EXPECT_EQ(cos::decode_text_string(entries[6].name), "Übersicht (2)");
}

TEST(EmbeddedFiles, SelfListingTreeIsReadOnce) {
  std::map<std::uint32_t, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles 4 0 R /Dests 9 0 R >> >>"},
      {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
      {4, "<< /Kids [4 0 R 4 0 R 5 0 R] >>"},
      {5, "<< /Names [(b) << /Type /Filespec >> /n 1 (a) << /Type /Filespec >> (odd)] >>"},
  };
  auto doc = fixture::document_of(objects);
  std::vector<organize::EmbeddedFileEntry> entries;
  cos::Document target = cos::Document::new_empty();
  ASSERT_TRUE(organize::collect_embedded_files(target, doc, entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "b");
  ASSERT_TRUE(organize::write_embedded_files(doc, entries));
  auto catalog = doc.get_object(1)->as_dictionary();
  auto names = catalog->get("Names")->as_dictionary();
  EXPECT_TRUE(names->contains_key("Dests"));
  auto leaf = doc.get_object(names->get_reference("EmbeddedFiles")->number)->as_dictionary();
  auto array = leaf->get("Names")->as_array();
  ASSERT_EQ(array->size(), 4u);
  EXPECT_EQ((*array)[0].as_string()->bytes, "a");
}

TEST(Combine, GroupsOrderAndBookmarks) {
  cos::Document a = fixture::flat_pages(4);
  cos::Document b = fixture::flat_pages(2);
  std::vector<organize::CombineInput> inputs = {
      {"A", &a, 0, std::vector<std::uint64_t>{2, 3}},
      {"B", &b, 1, std::nullopt},
      {"A again", &a, 0, std::vector<std::uint64_t>{0}},
      {"Empty", &b, 2, std::vector<std::uint64_t>{}},
  };
  auto combined = organize::combine_documents(inputs, false);
  ASSERT_TRUE(combined) << combined.error().message();
  auto pages = organize::page_tree_walk(combined->document);
  ASSERT_TRUE(pages);
  ASSERT_EQ(pages->size(), 5u);
  // Page k of flat_pages is object 3 + k; its copy keeps no trace of that, so
  // the order is checked through the import order: A's three pages first.
  auto root = combined->document.trailer.get_reference("Root");
  auto catalog = combined->document.get_object(root->number)->as_dictionary();
  EXPECT_TRUE(catalog->get("PageMode")->is_name("UseOutlines"));
  auto outlines = combined->document.get_object(catalog->get_reference("Outlines")->number)->as_dictionary();
  auto first = combined->document.get_object(outlines->get_reference("First")->number)->as_dictionary();
  EXPECT_EQ(first->get("Title")->as_string()->bytes, "A");
  EXPECT_EQ((*first->get("Dest")->as_array())[0].as_reference(), (*pages)[0].id);
  auto second = combined->document.get_object(first->get_reference("Next")->number)->as_dictionary();
  EXPECT_EQ(second->get("Title")->as_string()->bytes, "B");
  EXPECT_EQ((*second->get("Dest")->as_array())[0].as_reference(), (*pages)[2].id);
  EXPECT_EQ(second->get("Next"), nullptr);

  auto bad = organize::combine_documents({{"A", &a, 0, std::vector<std::uint64_t>{9}}}, false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "page 10 does not exist");
}

// Identical attachments of two inputs: merging identical objects must not
// leave the second one pointing at a freed stream.
TEST(Combine, IdenticalAttachmentsSurvive) {
  auto make = [] {
    cos::Document doc = fixture::flat_pages(1);
    cos::Object spec = file_spec(doc, "same bytes");
    cos::Dictionary leaf;
    leaf.set("Names", cos::Object(cos::Array{cos::Object::new_string("f.txt"), spec}));
    cos::Dictionary names;
    names.set("EmbeddedFiles", cos::Object::reference(doc.add_dictionary(std::move(leaf)), 0));
    auto root = doc.trailer.get_reference("Root");
    cos::Object catalog = doc.get_object(root->number)->clone();
    catalog.as_dictionary_mut()->set("Names", cos::Object(std::move(names)));
    doc.set_object(root->number, root->generation, std::move(catalog));
    return doc;
  };
  cos::Document one = make();
  cos::Document two = make();
  organize::CombineBuilder builder(false);
  ASSERT_TRUE(builder.add("one", one));
  ASSERT_TRUE(builder.add("two", two));
  auto doc = std::move(builder).finish_document();
  ASSERT_TRUE(doc);
  std::vector<organize::EmbeddedFileEntry> entries;
  cos::Document scratch = cos::Document::new_empty();
  ASSERT_TRUE(organize::collect_embedded_files(scratch, *doc, entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].name, "f.txt (2)");
  for (const auto& entry : entries) {
    auto ef = entry.value.as_dictionary()->get("EF")->as_dictionary();
    cos::ObjectPtr stream = scratch.get_object(ef->get_reference("F")->number);
    ASSERT_TRUE(stream && stream->is_stream());
    auto data = stream->as_stream()->decode_lenient(1 << 20);
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->begin(), data->end()), "same bytes");
  }
}

TEST(ProductionProperties, ReadCompareApply) {
  auto make = [](std::string_view info, bool packet) {
    std::map<std::uint32_t, std::string> objects = {
        {1, std::string("<< /Type /Catalog /Pages 2 0 R /OutputIntents [6 0 R] ") + (packet ? "/Metadata 8 0 R" : "") +
                " >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"},
        {5, std::string(info)},
        {6, "<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (FOGRA39) /DestOutputProfile 7 0 R >>"},
        {7, "<< /N 4 /Length 7 /Filter /ASCIIHexDecode >>\nstream\n414243>\nendstream"},
        {8, "<< /Type /Metadata /Subtype /XML /Length 60 >>\nstream\n"
            "<x><pdfxid:GTS_PDFXVersion>PDF/X-1a</pdfxid:GTS_PDFXVersion></x>\nendstream"},
    };
    auto doc = fixture::load_bytes(fixture::pdf_of(objects, "/Info 5 0 R"));
    EXPECT_TRUE(doc);
    return std::move(*doc);
  };
  cos::Document source = make("<< /GTS_PDFXVersion ( PDF/X-4 ) /Trapped (True) /Title (T&x) >>", true);
  auto props = organize::read_production_properties(source);
  EXPECT_EQ(props.pdfx_version, "PDF/X-4");
  EXPECT_EQ(props.trapped, "True");
  EXPECT_TRUE(props.has_xmp);
  ASSERT_EQ(props.output_intents.size(), 1u);
  EXPECT_EQ(props.output_intents[0].profile, "ABC");
  EXPECT_EQ(props.output_intents[0].subtype, "GTS_PDFX");

  cos::Document lower = make("<< /Trapped /true >>", true);
  auto lower_props = organize::read_production_properties(lower);
  EXPECT_EQ(lower_props.trapped, std::nullopt);
  EXPECT_EQ(lower_props.pdfx_version, "PDF/X-1a");
  EXPECT_FALSE(props.eq(lower_props));

  auto out = organize::extract_pages(source, {0});
  ASSERT_TRUE(out) << out.error().message();
  auto info = out->get_object(out->trailer.get_reference("Info")->number)->as_dictionary();
  EXPECT_TRUE(info->get("Trapped")->is_name("True"));
  EXPECT_EQ(organize::info_text(*out, "GTS_PDFXVersion"), "PDF/X-4");
  auto carried = organize::read_production_properties(*out);
  EXPECT_TRUE(carried.eq(props));
  auto packet = organize::editable_xmp_packet(*out);
  ASSERT_TRUE(packet);
  const std::string expected =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "<rdf:Description rdf:about=\"\"\n"
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
      "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n"
      "xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\">\n"
      "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">T&amp;x</rdf:li></rdf:Alt></dc:title>\n"
      "   <pdf:Trapped>True</pdf:Trapped>\n"
      "   <pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion>\n"
      "  </rdf:Description>\n"
      "</rdf:RDF>\n"
      "</x:xmpmeta>\n"
      "<?xpacket end=\"w\"?>";
  EXPECT_EQ(packet->text, expected);

  // Disagreeing inputs carry nothing.
  auto combined = organize::combine_documents({{"a", &source, 0, std::nullopt}, {"b", &lower, 1, std::nullopt}}, false);
  ASSERT_TRUE(combined);
  EXPECT_EQ(organize::info_text(combined->document, "GTS_PDFXVersion"), std::nullopt);
  auto none = organize::read_production_properties(combined->document);
  EXPECT_FALSE(none.output_intents_object);

  organize::ProductionProperties with_intents = props;
  auto failed = organize::apply_production_properties(combined->document, nullptr, with_intents, {});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "the output intents' source document was not kept");
}

std::string texts(const fixture::fs::path& file) {
  return fixture::run("pdftotext -layout " + fixture::quoted(file) + " -").value_or("<pdftotext failed>");
}

TEST(CombineAgainstTools, FourDocuments) {
  for (const char* tool : {"qpdf", "pdftotext", "mutool", "md5sum"})
    if (!fixture::have_tool(tool)) GTEST_SKIP() << tool;
  auto a = fixture::load_path(fixture::libtasn1);
  auto b = fixture::load_path(fixture::mime_spec);
  auto c = fixture::load_path(attachment_file);
  auto d = fixture::load_path(attachment_file);
  if (!a || !b || !c || !d) GTEST_SKIP() << "inputs missing";
  auto combined = organize::combine_documents(
      {{"A", &*a, 0, std::nullopt}, {"B", &*b, 1, std::nullopt}, {"C", &*c, 2, std::nullopt}, {"D", &*d, 3, std::nullopt}},
      false);
  ASSERT_TRUE(combined) << combined.error().message();
  TempDir dir;
  const auto out = dir / "out.pdf";
  ASSERT_TRUE(fixture::save_full(combined->document, out));
  EXPECT_EQ(fixture::run_status("qpdf --check " + fixture::quoted(out)).status, 0);
  EXPECT_EQ(fixture::run("qpdf --show-npages " + fixture::quoted(out)), "55\n");
  ASSERT_TRUE(fixture::run(fmt::format("qpdf --empty --pages {} {} {} {} -- {}", fixture::quoted(fixture::libtasn1),
                                       fixture::quoted(fixture::mime_spec), fixture::quoted(attachment_file),
                                       fixture::quoted(attachment_file), fixture::quoted(dir / "exp.pdf"))));
  EXPECT_EQ(texts(out), texts(dir / "exp.pdf"));

  auto outline = fixture::run("mutool show " + fixture::quoted(out) + " outline");
  ASSERT_TRUE(outline);
  std::vector<std::string> top;
  std::istringstream lines(*outline);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] != '\t' && line.find("\t\"") == 1) top.push_back(line);
  ASSERT_EQ(top.size(), 4u) << *outline;
  EXPECT_TRUE(top[0].starts_with("+\t\"A\"\t#page=1&")) << top[0];
  EXPECT_TRUE(top[1].starts_with("+\t\"B\"\t#page=37&")) << top[1];
  EXPECT_TRUE(top[2].starts_with("|\t\"C\"\t#page=54&")) << top[2];
  EXPECT_TRUE(top[3].starts_with("|\t\"D\"\t#page=55&")) << top[3];
  auto root = combined->document.trailer.get_reference("Root");
  EXPECT_TRUE(combined->document.get_object(root->number)->as_dictionary()->get("PageMode")->is_name("UseOutlines"));

  auto list = fixture::run("qpdf --list-attachments " + fixture::quoted(out));
  ASSERT_TRUE(list);
  EXPECT_NE(list->find("image.png (2) ->"), std::string::npos) << *list;
  auto original = fixture::run("qpdf --show-attachment=image.png " + fixture::quoted(attachment_file) + " | md5sum");
  auto copy = fixture::run("qpdf --show-attachment='image.png (2)' " + fixture::quoted(out) + " | md5sum");
  ASSERT_TRUE(original && copy);
  EXPECT_EQ(*copy, *original);
  EXPECT_EQ(original->substr(0, 8), "4f7cb8b6");
}

TEST(CombineAgainstTools, FieldRenamesMatchThePlan) {
  auto forms = fixture::load_path(forms_file);
  if (!forms) GTEST_SKIP() << "corpus missing";
  auto again = fixture::load_path(forms_file);
  auto combined =
      organize::combine_documents({{"1", &*forms, 0, std::nullopt}, {"2", &*again, 1, std::nullopt}}, false);
  ASSERT_TRUE(combined);
  std::vector<const cos::Document*> docs = {&*forms, &*again};
  auto plan = organize::plan_combined_field_renames(docs);
  std::vector<organize::FieldNamePair> planned;
  for (const auto& step : plan) planned.insert(planned.end(), step.begin(), step.end());
  EXPECT_EQ(combined->renamed_fields, planned);
  EXPECT_EQ(combined->renamed_fields.size(), 3u);
}

TEST(CombineAgainstTools, PdfAOutputIntentsCarried) {
  if (!fixture::have_tool("qpdf")) GTEST_SKIP();
  auto source = fixture::load_path(pdfa_file);
  if (!source) GTEST_SKIP() << "corpus missing";
  auto out = organize::extract_pages(*source, {0});
  ASSERT_TRUE(out);
  TempDir dir;
  ASSERT_TRUE(fixture::save_full(*out, dir / "out.pdf"));
  auto reloaded = fixture::load_path(dir / "out.pdf");
  ASSERT_TRUE(reloaded);
  auto before = organize::read_production_properties(*source);
  auto after = organize::read_production_properties(*reloaded);
  ASSERT_EQ(before.output_intents.size(), 1u);
  EXPECT_FALSE(before.output_intents[0].profile.empty());
  EXPECT_TRUE(after.eq(before));
  EXPECT_EQ(fixture::run_status("qpdf --check " + fixture::quoted(dir / "out.pdf")).status, 0);
}

}  // namespace
