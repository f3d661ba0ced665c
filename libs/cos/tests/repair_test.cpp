#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cos/document.hpp"
#include "cos/encryption.hpp"
#include "cos/repair.hpp"
#include "document_fixture.hpp"
#include "load_fixture.hpp"

using namespace quill;
using fixture::describe;
using fixture::PdfText;
using fixture::row;
using load_fixture::buffer_of;

namespace {

using Warnings = std::vector<std::string>;

cos::Document open(std::string_view bytes) {
  auto doc = cos::Document::load(buffer_of(bytes), cos::SecuritySource::none());
  EXPECT_TRUE(doc) << doc.error().message();
  return doc ? std::move(*doc) : cos::Document::new_empty();
}

std::string error_text(std::string_view bytes) {
  auto doc = cos::Document::load(buffer_of(bytes), cos::SecuritySource::none());
  return doc ? std::string("opened") : doc.error().message();
}

// An uncompressed object stream holding the given members.
std::string object_stream(const std::vector<std::pair<std::uint32_t, std::string>>& members) {
  std::string pairs, bodies;
  for (const auto& [number, body] : members) {
    pairs += fmt::format("{} {} ", number, bodies.size());
    bodies += body + "\n";
  }
  return fmt::format("<< /Type /ObjStm /N {} /First {} /Length {} >>\nstream\n{}{}\nendstream", members.size(),
                     pairs.size(), pairs.size() + bodies.size(), pairs, bodies);
}

const std::string unreadable_end = "; rebuilding from object headers";

}  // namespace

TEST(RootIsCatalog, ScoresTheTrailersRoot) {
  cos::Document doc = cos::Document::new_empty();
  doc.set_object(10, 0, cos::Object(cos::Dictionary()));
  cos::Dictionary pages_typed;
  pages_typed.set("Type", cos::Object::new_name("Pages"));
  doc.set_object(11, 0, cos::Object(pages_typed));
  cos::Dictionary with_pages;
  with_pages.set("Type", cos::Object::new_name("Other"));
  with_pages.set("Pages", cos::Object::reference(1));
  doc.set_object(12, 0, cos::Object(with_pages));
  doc.set_object(13, 0, cos::Object(5));

  struct Case {
    std::optional<cos::Object> root;
    cos::CatalogCheck expected;
  };
  const Case cases[] = {
      {cos::Object::reference(2), cos::CatalogCheck::Yes},   // the catalog of new_empty
      {cos::Object::reference(12), cos::CatalogCheck::Yes},  // another /Type, but /Pages
      {cos::Object::reference(10), cos::CatalogCheck::No},
      {cos::Object::reference(11), cos::CatalogCheck::No},
      {cos::Object::reference(13), cos::CatalogCheck::Unusable},
      {cos::Object::reference(99), cos::CatalogCheck::Unusable},
      {cos::Object(cos::Dictionary()), cos::CatalogCheck::Unusable},
      {std::nullopt, cos::CatalogCheck::Unusable},
  };
  for (const Case& c : cases) {
    cos::Dictionary trailer;
    if (c.root) trailer.set("Root", *c.root);
    EXPECT_EQ(doc.root_is_catalog(trailer), c.expected) << (c.root ? c.root->kind() == cos::Object::Kind::Reference : 0);
  }
}

// ---- Augmentation ----

TEST(Augment, SuspectWithoutEntryIsLocatedByItsHeader) {
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.object(3, "(three)");
  pdf.object(4, "(four)");
  // Object 3 is listed "in use at offset 0": no entry, a suspect. Object 4
  // is simply absent and stays so: it is no suspect.
  auto at = pdf.raw(fmt::format("xref\n0 4\n{}{}{}{}trailer\n<< /Size 4 /Root 1 0 R >>\n", row(0, 65535, 'f'),
                                row(pdf.offsets[1], 0, 'n'), row(pdf.offsets[2], 0, 'n'), row(0, 0, 'n')));
  pdf.startxref(at);
  cos::Document doc = open(pdf.bytes);
  EXPECT_EQ(*doc.warnings, (Warnings{"the cross-reference data leaves out 1 objects the file contains; located "
                                     "them by their object headers"}));
  EXPECT_TRUE(doc.xref->table.is_rebuilt());
  EXPECT_EQ(describe(doc.xref_entry(3)), fmt::format("n {} 0", pdf.offsets[3]));
  EXPECT_EQ(describe(doc.xref_entry(4)), "none");
  EXPECT_EQ(doc.get_object(3)->as_string()->bytes, "three");
  // The scanned headers stay as a fallback index; revisions are kept.
  EXPECT_EQ(doc.header_index->size(), 4u);
  EXPECT_EQ(doc.revisions->size(), 1u);
  EXPECT_EQ(doc.next_number_hint, 4u);
}

TEST(Augment, TableWithoutObjectZerosEntryGetsItsLastObject) {
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.object(3, "(three)");
  // Rows for 1, 2, 3 numbered from 0.
  auto at = pdf.raw(fmt::format("xref\n0 3\n{}{}{}trailer\n<< /Size 3 /Root 1 0 R >>\n", row(pdf.offsets[1], 0, 'n'),
                                row(pdf.offsets[2], 0, 'n'), row(pdf.offsets[3], 0, 'n')));
  pdf.startxref(at);
  cos::Document doc = open(pdf.bytes);
  EXPECT_EQ(*doc.warnings, (Warnings{"the cross-reference data leaves out 1 objects the file contains; located "
                                     "them by their object headers"}));
  EXPECT_EQ(describe(doc.xref_entry(3)), fmt::format("n {} 0", pdf.offsets[3]));
  // The other numbers are found through the header map despite their rows.
  EXPECT_EQ(doc.get_object(1)->as_dictionary()->get_name("Type"), "Catalog");
  EXPECT_EQ(doc.get_object(2)->as_dictionary()->get_name("Type"), "Pages");
  EXPECT_EQ(doc.get_object(3)->as_string()->bytes, "three");

  // Without the header of object 3 nothing is added, but the scan is kept.
  PdfText short_pdf;
  short_pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  short_pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  at = short_pdf.raw(fmt::format("xref\n0 3\n{}{}{}trailer\n<< /Size 3 /Root 1 0 R >>\n", row(9, 0, 'n'),
                                 row(short_pdf.offsets[1], 0, 'n'), row(short_pdf.offsets[2], 0, 'n')));
  short_pdf.startxref(at);
  cos::Document kept = open(short_pdf.bytes);
  EXPECT_TRUE(kept.warnings->empty());
  EXPECT_FALSE(kept.xref->table.is_rebuilt());
  EXPECT_EQ(kept.header_index->size(), 2u);
}

TEST(Augment, NothingToDoWithoutAReason) {
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.object(5, "(not listed)");
  auto at = pdf.table(3);
  pdf.startxref(at);
  cos::Document doc = open(pdf.bytes);
  EXPECT_TRUE(doc.warnings->empty());
  EXPECT_TRUE(doc.header_index->empty());
  EXPECT_EQ(describe(doc.xref_entry(5)), "none");
  EXPECT_FALSE(cos::xref_needs_augmenting(doc));
}

// ---- Rebuild ----

TEST(Rebuild, LaterHeaderWinsAndHeadersInsideStreamsCount) {
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.object(5, "(first version)");
  pdf.object(6, "<< /Length 36 >>\nstream\n12 0 obj (inside a stream) endobj\n\nendstream");
  pdf.object(5, "(second version)");
  pdf.raw("trailer\n<< /Root 1 0 R >>\n");
  cos::Document doc = open(pdf.bytes);
  ASSERT_EQ(doc.warnings->size(), 2u);
  EXPECT_TRUE(doc.warnings->at(0).ends_with(unreadable_end));
  EXPECT_EQ(doc.warnings->at(1), "rebuilt cross-reference index from 5 object headers");
  EXPECT_EQ(doc.get_object(5)->as_string()->bytes, "second version");
  EXPECT_EQ(doc.get_object(12)->as_string()->bytes, "inside a stream");
  EXPECT_TRUE(doc.revisions->empty());
}

TEST(Rebuild, ObjectStreamMembersWhereNoHeaderClaimsTheNumber) {
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.object(7, "(direct seven)");
  pdf.object(20, object_stream({{7, "(compressed seven)"}, {8, "(eight from 20)"}, {9, "(nine from 20)"}}));
  pdf.object(21, object_stream({{9, "(nine from 21)"}, {10, "(ten from 21)"}}));
  pdf.raw("trailer\n<< /Root 1 0 R >>\n");
  cos::Document doc = open(pdf.bytes);
  EXPECT_EQ(doc.warnings->back(), "rebuilt cross-reference index from 8 object headers");
  EXPECT_EQ(describe(doc.xref_entry(7)), fmt::format("n {} 0", pdf.offsets[7]));
  EXPECT_EQ(describe(doc.xref_entry(8)), "c 20 1");
  EXPECT_EQ(describe(doc.xref_entry(9)), "c 20 2");
  EXPECT_EQ(describe(doc.xref_entry(10)), "c 21 1");
  EXPECT_EQ(doc.get_object(7)->as_string()->bytes, "direct seven");
  EXPECT_EQ(doc.get_object(9)->as_string()->bytes, "nine from 20");
  EXPECT_EQ(doc.get_object(10)->as_string()->bytes, "ten from 21");
}

TEST(Rebuild, TrailerCandidatesByScoreThenPosition) {
  struct Case {
    const char* name;
    std::vector<std::string> trailers;  // in file order, after the objects
    const char* winner;                 // the /Mark of the chosen trailer
  };
  const std::vector<Case> cases = {
      {"later wins a tie", {"<< /Root 1 0 R /Mark (a) >>", "<< /Root 1 0 R /Mark (b) >>"}, "b"},
      {"catalog beats no catalog", {"<< /Root 1 0 R /Mark (a) >>", "<< /Root 2 0 R /Mark (b) >>"}, "a"},
      {"no catalog beats nothing", {"<< /Root 2 0 R /Mark (a) >>", "<< /Root 9 0 R /Mark (b) >>"}, "a"},
      {"unusable are dropped", {"<< /Root 1 0 R /Mark (a) >>", "<< /Mark (b) >>", "[not a dictionary]"}, "a"},
  };
  for (const Case& c : cases) {
    PdfText pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    for (const auto& t : c.trailers) pdf.raw("trailer\n" + t + "\n");
    cos::Document doc = open(pdf.bytes);
    ASSERT_EQ(doc.warnings->size(), 2u) << c.name;
    EXPECT_EQ(cos::encrypt_entry_bytes(doc.trailer, doc, "Mark"), c.winner) << c.name;
  }
}

TEST(Rebuild, CrossReferenceStreamsOfferTheirDictionary) {
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.raw("trailer\n<< /Root 1 0 R /Mark (table) >>\n");
  pdf.xref_stream(3, {{0, 0, 65535}, {1, 9, 0}}, "/Index [0 2] /Size 4 /Root 1 0 R /Mark (stream) /Prev 5");
  std::string bytes = pdf.bytes;
  cos::Document doc = open(bytes);
  EXPECT_EQ(cos::encrypt_entry_bytes(doc.trailer, doc, "Mark"), "stream");
  // Stripped of the structure keys; the rest stays in order.
  std::vector<std::string> keys;
  for (const auto& e : doc.trailer.entries()) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Size", "Root", "Mark"}));

  // A stream whose /Type is not /XRef is no candidate.
  std::string other = bytes;
  other.replace(other.find("/Type /XRef"), 11, "/Type /XRaf");
  cos::Document doc2 = open(other);
  EXPECT_EQ(cos::encrypt_entry_bytes(doc2.trailer, doc2, "Mark"), "table");
}

TEST(Rebuild, FirstCatalogWhenNoTrailerSurvives) {
  PdfText pdf;
  pdf.object(3, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.object(9, "<< /Type /Catalog /Pages 3 0 R /Mark (nine) >>", 2);
  pdf.object(5, "<< /Type /Catalog /Pages 3 0 R /Mark (five) >>");
  pdf.raw("trailer\n<< /Root 77 0 R >>\n");
  cos::Document doc = open(pdf.bytes);
  EXPECT_EQ(doc.root_reference(), (cos::ObjectId{5, 0}));
  EXPECT_EQ(doc.trailer.size(), 1u);

  PdfText none;
  none.object(3, "<< /Type /Pages /Kids [] /Count 0 >>");
  none.object(4, "(four)");
  EXPECT_EQ(error_text(none.bytes), "no document catalog found");

  EXPECT_EQ(error_text("%PDF-1.7\ntrailer << /Root 1 0 R >>\n%%EOF\n"), "no objects found");
}

TEST(Rebuild, CatalogCheckFailureWithAnIndexWarnsFirst) {
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.object(3, "<< /Type /Catalog /Pages 2 0 R /Mark (three) >>");
  auto at = pdf.table(4);
  pdf.startxref(at);
  // The table's trailer points at the page tree; a later trailer at 3.
  std::string bytes = pdf.bytes;
  bytes.replace(bytes.find("/Root 1 0 R"), 11, "/Root 2 0 R");
  bytes += "trailer\n<< /Root 3 0 R >>\n";
  cos::Document doc = open(bytes);
  EXPECT_EQ(*doc.warnings,
            (Warnings{"cross-reference data does not lead to a valid catalog; rebuilding from object headers",
                      "rebuilt cross-reference index from 3 object headers"}));
  EXPECT_EQ(doc.root_reference(), (cos::ObjectId{3, 0}));
}

TEST(Rebuild, ObjectsCachedThroughTheOldIndexAreForgotten) {
  PdfText pdf;
  pdf.object(1, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.object(2, "(two)");
  pdf.object(3, "<< /Type /Catalog /Pages 1 0 R >>");
  // The table lists 1 and 2 only; the catalog check loads 3 as null.
  auto at = pdf.raw(fmt::format("xref\n0 3\n{}{}{}trailer\n<< /Size 3 /Root 3 0 R >>\n", row(0, 65535, 'f'),
                                row(pdf.offsets[1], 0, 'n'), row(pdf.offsets[2], 0, 'n')));
  pdf.startxref(at);
  cos::Document doc = open(pdf.bytes);
  EXPECT_EQ(*doc.warnings,
            (Warnings{"cross-reference data does not lead to a valid catalog; rebuilding from object headers",
                      "rebuilt cross-reference index from 3 object headers"}));
  EXPECT_EQ(doc.root_reference(), (cos::ObjectId{3, 0}));
  EXPECT_EQ(doc.get_object(3)->as_dictionary()->get_name("Type"), "Catalog");
}

// Hostile files: headers, trailers, cross-reference stream candidates and
// streams without usable lengths by the thousand still load in one pass
// each (stream ends come from the file's keyword index).
TEST(Rebuild, ManyCandidatesStayLinear) {
  const int n = 4000;
  std::string streams = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n";
  std::string trailers = streams;
  std::string xrefs = "%PDF-1.4\n";
  for (int i = 3; i < n; ++i) {
    streams += fmt::format("{} 0 obj << /Length 99999999 >> stream\n", i);
    trailers += "trailer << /Root 1 0 R /a [";
    xrefs += fmt::format("{} 0 obj << /Type /XRef /Root 1 0 R /a [", i);
  }
  EXPECT_EQ(error_text(streams + "\nendstream\n"), "opened");
  EXPECT_EQ(error_text(trailers), "opened");
  EXPECT_EQ(error_text(xrefs), "no document catalog found");

  std::string object_streams = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n";
  for (int i = 3; i < n; ++i)
    object_streams += fmt::format("{} 0 obj {} endobj\n", i, object_stream({{100000u + i, "(m)"}, {2, "(p)"}}));
  cos::Document doc = open(object_streams);
  EXPECT_EQ(doc.warnings->back(), fmt::format("rebuilt cross-reference index from {} object headers", 2 * (n - 3) + 2));
}

// Objects whose dictionary, array, string or comment never ends, by the
// thousand: opening the file (a rebuild that loads every object) and then
// loading every object reads each one only up to the next object, never over
// the rest of the file. Each shape took minutes at these sizes when it did.
// Each is reported as unreadable, not as missing: its header is there.
void expect_every_object_fails_alone(std::string_view shape, std::uint32_t count, const std::string& body) {
  SCOPED_TRACE(shape);
  std::string text = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n";
  for (std::uint32_t n = 3; n < count + 3; ++n) text += fmt::format("{} 0 obj {}", n, body);
  cos::Document doc = open(text);
  EXPECT_EQ(*doc.warnings,
            (Warnings{fmt::format("cross-reference data unreadable (syntax error at byte {}: no startxref){}",
                                  text.size(), unreadable_end),
                      fmt::format("rebuilt cross-reference index from {} object headers", count + 1)}));
  EXPECT_EQ(doc.root_reference(), (cos::ObjectId{1, 0}));
  std::uint32_t failed = 0;
  for (std::uint32_t n : doc.object_numbers()) {
    auto object = doc.load_object(n);
    if (n == 1) {
      EXPECT_TRUE(object && (*object)->is_dictionary());
    } else if (!object && object.error().message().starts_with(fmt::format("object {} could not be read: ", n))) {
      ++failed;
    }
  }
  EXPECT_EQ(failed, count);
}

TEST(Rebuild, UnterminatedObjectsStayLinear) {
  expect_every_object_fails_alone("dictionaries", 2000, "<< /a 1 ");
  expect_every_object_fails_alone("strings", 8000, "( a \\) ");
  expect_every_object_fails_alone("arrays", 2000, "[ /a 1 ");
}

TEST(Rebuild, DeepNestingAndEndlessCommentsStayLinear) {
  std::string dictionaries;
  for (int i = 0; i < 130; ++i) dictionaries += "<<";
  expect_every_object_fails_alone("arrays nested too deep", 2000, std::string(130, '[') + "\n");
  expect_every_object_fails_alone("dictionaries nested too deep", 1000, dictionaries + "\n");
  expect_every_object_fails_alone("a MiB of <", 1, std::string(std::size_t{1} << 20, '<') + "\n");
  expect_every_object_fails_alone("comments", 10000, "% ");
  expect_every_object_fails_alone("comments in dictionaries", 10000, "<< /a % ");
}

// Trailer keywords by the ten thousand, each followed by a dictionary or a
// string that never closes: each candidate is read up to the next keyword.
TEST(Rebuild, UnterminatedTrailersStayLinear) {
  const std::string catalog = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n";
  std::string dictionaries = catalog, strings = catalog;
  for (int i = 0; i < 20000; ++i) {
    dictionaries += "trailer << /Root 1 0 R /a 1 ";
    strings += "trailer ( /Root 1 0 R ";
  }
  dictionaries += "trailer << /Root 1 0 R /Last true >>\n";
  cos::Document doc = open(dictionaries);
  EXPECT_TRUE(doc.trailer.get("Last"));
  EXPECT_FALSE(doc.trailer.get("a"));
  EXPECT_EQ(doc.root_reference(), (cos::ObjectId{1, 0}));

  cos::Document fallback = open(strings);  // no candidate: the first catalog
  EXPECT_EQ(fallback.trailer.entries().size(), 1u);
  EXPECT_EQ(fallback.root_reference(), (cos::ObjectId{1, 0}));
}
