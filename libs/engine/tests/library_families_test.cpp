// The edit families performed by the page organisation and forms libraries,
// driven through the session: each succeeds with its label, undo gives back
// the saved bytes exactly, and a refusal leaves document and history alone.

#include <gtest/gtest.h>

#include <functional>

#include <forms/form_model.hpp>
#include <measure/page_list.hpp>
#include <organize/document_info.hpp>
#include <organize/initial_view.hpp>

#include <cmath>

#include "engine/document_loading.hpp"
#include "engine/session.hpp"
#include "edit_round_trip.hpp"
#include "engine_fixture.hpp"

namespace quill::engine {
namespace {

using namespace test;

// Three pages; the first carries a text field "Name" of at most 8
// characters, and the catalog an XMP packet declaring PDF/A-1b.
std::string form_pdf() {
  const std::string xmp =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
      "<pdfaid:part>1</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n"
      "</rdf:Description>\n</rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R] /DA (/Helv 0 Tf 0 g) "
      "/DR << /Font << /Helv 11 0 R >> >> >> /Metadata 12 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
  };
  for (int i = 0; i < 3; ++i)
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(7 + i) +
                      " 0 R /Resources << /Font << /F1 6 0 R >> >>" + (i == 0 ? " /Annots [10 0 R]" : "") + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < 3; ++i) {
    std::string content = "BT /F1 24 Tf 72 700 Td (Page " + std::to_string(i + 1) + " text) Tj ET";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  objects.push_back(
      "<< /FT /Tx /T (Name) /MaxLen 8 /Type /Annot /Subtype /Widget /Rect [72 600 300 630] /P 3 0 R "
      "/F 4 /DA (/Helv 12 Tf 0 g) >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  objects.push_back("<< /Type /Metadata /Subtype /XML /Length " + std::to_string(xmp.size()) + " >>\nstream\n" +
                    xmp + "\nendstream");
  return assemble_pdf(objects);
}

struct FamilyCase {
  const char* what;
  std::function<EditOp()> edit;
  const char* label;
  std::function<void(const cos::Document&)> check;
  std::function<EditOp()> refused;
  const char* refusal;
};

void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.what; }

class LibraryFamilies : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(LibraryFamilies, AppliesUndoesAndRefusesWithoutTrace) {
  const FamilyCase& c = GetParam();
  expect_edit_round_trip(form_pdf(), c.edit(), c.label, c.check, c.refused(), c.refusal);
}

// The decoded content of a page whose /Contents is one stream.
std::string page_text(const cos::Document& document, std::size_t index) {
  auto pages = measure::page_list(document);
  if (index >= pages.size()) return "<no page>";
  const cos::Object* contents = pages[index].dictionary.get("Contents");
  if (!contents) return "<no contents>";
  cos::ObjectPtr stream = document.resolve(*contents);
  if (!stream || !stream->as_stream()) return "<not a stream>";
  auto data = stream->as_stream()->decode_lenient(1 << 20);
  if (!data) return "<undecodable>";
  return std::string(data->begin(), data->end());
}

organize::InitialView two_pages_at(double percent) {
  organize::InitialView view;
  view.page = 1;
  view.zoom = organize::OpenZoom::percentage(percent);
  view.page_layout = organize::PageLayout::TwoColumnLeft;
  view.page_mode = organize::PageMode::UseOutlines;
  return view;
}

OtherPdf three_pages() { return OtherPdf{buffer_of(three_page_pdf()), std::nullopt}; }

std::string field_value(const cos::Document& document, std::string_view name) {
  const forms::FormModel model = forms::build_form_model(document);
  const forms::FormField* field = forms::find_field(model, name);
  if (!field || field->value.empty()) return "<none>";
  return field->value.front();
}

INSTANTIATE_TEST_SUITE_P(
    Engine, LibraryFamilies,
    ::testing::Values(
        FamilyCase{"duplicate",
                   [] { return EditOp(op::DuplicatePages{{0, 2}, std::nullopt}); },
                   "Duplicate pages",
                   [](const cos::Document& d) { EXPECT_EQ(measure::page_list(d).size(), 5u); },
                   [] { return EditOp(op::DuplicatePages{{7}, std::nullopt}); },
                   "page 8 does not exist"},
        FamilyCase{"replace",
                   [] { return EditOp(op::ReplacePages{{0}, "other.pdf", three_pages(), {2}}); },
                   "Replace page",
                   [](const cos::Document& d) {
                     EXPECT_EQ(measure::page_list(d).size(), 3u);
                     EXPECT_NE(page_text(d, 0).find("(Page 3 text)"), std::string::npos) << page_text(d, 0);
                     EXPECT_NE(page_text(d, 1).find("(Page 2 text)"), std::string::npos);
                   },
                   [] { return EditOp(op::ReplacePages{{0}, "other.pdf", three_pages(), {1, 2}}); },
                   "2 pages can't replace 1"},
        FamilyCase{"insert",
                   [] {
                     return EditOp(op::InsertPagesFrom{"other.pdf", std::nullopt, three_pages(), 1, 0});
                   },
                   "Insert pages from other.pdf",
                   [](const cos::Document& d) {
                     ASSERT_EQ(measure::page_list(d).size(), 6u);
                     const char* expected[] = {"Page 1", "Page 1", "Page 2", "Page 3", "Page 2", "Page 3"};
                     for (std::size_t i = 0; i < 6; ++i)
                       EXPECT_NE(page_text(d, i).find(expected[i]), std::string::npos) << i;
                   },
                   [] {
                     return EditOp(op::InsertPagesFrom{"other.pdf", std::nullopt,
                                                       OtherPdf{buffer_of("not a pdf at all"), std::nullopt}, 0, 0});
                   },
                   "couldn't use other.pdf: not a PDF file (no %PDF- header)"},
        FamilyCase{"initial_view",
                   [] { return EditOp(op::SetInitialView{two_pages_at(150)}); },
                   "Change initial view",
                   [](const cos::Document& d) { EXPECT_EQ(organize::read_initial_view(d), two_pages_at(150)); },
                   [] { return EditOp(op::SetInitialView{two_pages_at(NAN)}); },
                   "the zoom percentage must be a finite number"},
        FamilyCase{"metadata",
                   [] { return EditOp(op::SetMetadata{"Title", "  Quarterly report  "}); },
                   "Change Title",
                   [](const cos::Document& d) { EXPECT_EQ(organize::info_text(d, "Title"), "Quarterly report"); },
                   [] { return EditOp(op::SetMetadata{"Trapped", "Maybe"}); },
                   "Trapped must be True, False or Unknown"},
        FamilyCase{"identification",
                   [] { return EditOp(op::RemoveStandardIdentification{false}); },
                   "Remove PDF/A identification",
                   [](const cos::Document& d) {
                     auto packet = organize::editable_xmp_packet(d);
                     ASSERT_TRUE(packet);
                     EXPECT_EQ(packet->text.find("pdfaid:"), std::string::npos);
                     EXPECT_NE(packet->text.find("rdf:Description"), std::string::npos);
                   },
                   [] { return EditOp(op::RemoveStandardIdentification{true}); },
                   "the document doesn't declare PDF/X"},
        FamilyCase{"fill",
                   [] { return EditOp(op::FillField{"Name", forms::FieldValue::text("Ada")}); },
                   "Fill in Name",
                   [](const cos::Document& d) { EXPECT_EQ(field_value(d, "Name"), "Ada"); },
                   [] { return EditOp(op::FillField{"Name", forms::FieldValue::text("far too long")}); },
                   "\"Name\" takes at most 8 characters"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(OtherDocuments, InsertedFieldsWithClashingNamesAreRenamedAndReported) {
  Session session;
  const std::string input = form_pdf();
  auto id = open_into(session, input);
  ASSERT_TRUE(id);
  ASSERT_TRUE(
      session.apply_edit(*id, op::InsertPagesFrom{"copy.pdf", Pages{0}, {buffer_of(input), std::nullopt}, 3, 0}));
  const OpenDocument& record = *session.find(*id);
  EXPECT_EQ(record.undo_revisions.back().label.text, "Insert pages from copy.pdf \u2014 1 field renamed");
  const forms::FormModel model = forms::build_form_model(saved_document(session, *id));
  ASSERT_EQ(model.fields.size(), 2u);
  EXPECT_EQ(model.fields[0].name, "Name");
  EXPECT_NE(model.fields[1].name, "Name");
  bool warned = false;
  ASSERT_TRUE(record.document && record.document->warnings);
  for (const std::string& warning : *record.document->warnings)
    warned |= warning.starts_with("inserted pages renamed 1 form field to keep their names separate (Name \u2192 ");
  EXPECT_TRUE(warned);

  // A non-zero option keeps the names as they are.
  ASSERT_TRUE(session.undo(*id));
  ASSERT_TRUE(
      session.apply_edit(*id, op::InsertPagesFrom{"copy.pdf", Pages{0}, {buffer_of(input), std::nullopt}, 3, 1}));
  EXPECT_EQ(record.undo_revisions.back().label.text, "Insert pages from copy.pdf");
}

TEST(FormFilling, TheFieldListFollowsTheFilledValue) {
  Session session;
  auto id = open_into(session, form_pdf());
  ASSERT_TRUE(id);
  const OpenDocument& record = *session.find(*id);
  auto entry = [&]() -> const render::FieldInfo* {
    for (const render::FieldInfo& f : record.inspection.fields)
      if (f.name == "Name") return &f;
    return nullptr;
  };
  ASSERT_NE(entry(), nullptr);
  ASSERT_TRUE(session.apply_edit(*id, op::FillField{"Name", forms::FieldValue::text("Grace")}));
  EXPECT_EQ(entry()->value, "Grace");
  EXPECT_EQ(record.form_model->fields.at(0).value, std::vector<std::string>{"Grace"});
  ASSERT_TRUE(session.undo(*id));
  EXPECT_FALSE(entry()->value);

  auto missing = session.apply_edit(*id, op::FillField{"Nobody", forms::FieldValue::text("x")});
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().is<Error::Forms>());
  EXPECT_TRUE(record.undo_revisions.empty());
}

TEST(OtherDocuments, ProtectedSourcesAreRefusedByName) {
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  write_file(dir / "in.pdf", three_page_pdf());
  const std::string in = (dir / "in.pdf").string();
  ASSERT_EQ(run("qpdf --encrypt u o 256 -- " + in + " " + (dir / "open.pdf").string()).status, 0);
  ASSERT_EQ(run("qpdf --encrypt u o 256 --modify=none --assemble=n -- " + in + " " +
                (dir / "locked.pdf").string())
                .status,
            0);
  const cos::BufferPtr open = buffer_of(read_file(dir / "open.pdf"));
  const cos::BufferPtr locked = buffer_of(read_file(dir / "locked.pdf"));

  Session session;
  auto id = open_into(session, three_page_pdf());
  ASSERT_TRUE(id);
  struct Case {
    cos::BufferPtr bytes;
    std::optional<std::string> password;
    const char* message;
  };
  const Case cases[] = {
      {open, std::nullopt, "couldn't use s.pdf: it is password-protected"},
      {open, "x", "couldn't use s.pdf: the password is wrong"},
      {locked, "u", "couldn't use s.pdf: its security settings don't allow copying pages"},
  };
  for (const Case& c : cases) {
    auto refused = session.apply_edit(*id, op::InsertPagesFrom{"s.pdf", std::nullopt, {c.bytes, c.password}, 0, 0});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is<Error::CouldNotUse>());
    EXPECT_EQ(refused.error().message(), c.message);
  }
  EXPECT_TRUE(session.find(*id)->undo_revisions.empty());
  ASSERT_TRUE(session.apply_edit(*id, op::InsertPagesFrom{"s.pdf", Pages{0}, {locked, "o"}, 3, 0}));
  ASSERT_TRUE(session.apply_edit(*id, op::InsertPagesFrom{"s.pdf", Pages{1}, {open, "u"}, 3, 0}));
  EXPECT_EQ(session.find(*id)->page_count(), 5u);
}

}  // namespace
}  // namespace quill::engine
