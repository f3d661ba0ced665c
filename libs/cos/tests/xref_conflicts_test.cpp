// Hybrid sections whose /XRefStm stream contradicts their own table: the
// document keeps the table's entry and lists each contradiction, so that
// readers can tell which revision brought it.

#include <gtest/gtest.h>

#include "cos/document.hpp"
#include "document_fixture.hpp"

namespace {

using namespace quill;
using fixture::PdfText;
using fixture::row;

cos::Document load(std::string_view bytes) {
  auto document = cos::Document::load(fixture::buffer_of(bytes), cos::SecuritySource::none());
  EXPECT_TRUE(document) << document.error().message();
  return std::move(*document);
}

struct TwoRevisions {
  std::string bytes;
  std::uint64_t first_end = 0;  // length of the first revision
  std::uint64_t first_table = 0, second_table = 0;
};

// Revision 1: catalog 1, pages 2, strings 3 and 4, a hybrid table whose
// stream lists 3 at object 2's offset (or where the table has it). Revision 2
// replaces 4 and its stream lists 4 at object 2's offset (or agrees).
TwoRevisions two_revisions(bool first_conflicts, bool second_conflicts) {
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.object(3, "(three)");
  pdf.object(4, "(four)");
  const std::uint64_t three = first_conflicts ? pdf.offsets[2] : pdf.offsets[3];
  const std::uint64_t stm1 = pdf.xref_stream(10, {{1, three, 0}}, "/Size 12 /Index [3 1]");
  TwoRevisions out;
  out.first_table = pdf.table(5, fmt::format("/XRefStm {}", stm1));
  pdf.startxref(out.first_table);
  out.first_end = pdf.bytes.size();

  const std::uint64_t four = pdf.object(4, "(four again)");
  // Number 1 is not in this section's table, so the stream's entry for it
  // is simply taken; number 4 is, and may be contradicted.
  const std::uint64_t four_in_stream = second_conflicts ? pdf.offsets[2] : four;
  const std::uint64_t stm2 =
      pdf.xref_stream(11, {{1, pdf.offsets[1], 0}, {1, four_in_stream, 0}}, "/Size 12 /Index [1 1 4 1]");
  out.second_table = pdf.raw("xref\n0 1\n" + row(0, 65535, 'f') + "4 1\n" + row(four, 0, 'n'));
  pdf.raw(fmt::format("trailer\n<< /Size 12 /Root 1 0 R /Prev {} /XRefStm {} >>\n", out.first_table, stm2));
  pdf.startxref(out.second_table);
  out.bytes = pdf.bytes;
  return out;
}

TEST(XrefConflicts, EachHybridSectionListsItsContradictions) {
  struct Case {
    bool first, second;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    const auto file = two_revisions(c.first, c.second);
    const auto document = load(file.bytes);
    std::vector<cos::XrefConflict> expected;  // newest section first, as read
    if (c.second) expected.push_back({file.second_table, 4});
    if (c.first) expected.push_back({file.first_table, 3});
    ASSERT_TRUE(document.xref_conflicts);
    EXPECT_EQ(*document.xref_conflicts, expected) << c.first << c.second;
    // The table's entries stay in force.
    EXPECT_EQ(document.get_object(3)->as_string()->bytes, "three");
    EXPECT_TRUE(document.get_object(1)->as_dictionary());
    EXPECT_EQ(document.get_object(4)->as_string()->bytes, "four again");

    // The signed-revision view of the first revision has only its own.
    auto first = document.load_revision(fixture::buffer_of(std::string_view(file.bytes).substr(0, file.first_end)));
    ASSERT_TRUE(first) << first.error().message();
    std::vector<cos::XrefConflict> own;
    if (c.first) own.push_back({file.first_table, 3});
    EXPECT_EQ(*first->xref_conflicts, own);
    // Copies share the list.
    EXPECT_EQ(document.clone().xref_conflicts, document.xref_conflicts);
  }
}

TEST(XrefConflicts, PlainFilesAndFreeTableEntriesHaveNone) {
  // A free table entry gives way to the stream's entry without a conflict.
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  const std::uint64_t three = pdf.object(3, "(three)");
  pdf.offsets.erase(3);
  const std::uint64_t stm = pdf.xref_stream(10, {{1, three, 0}}, "/Size 11 /Index [3 1]");
  const std::uint64_t at = pdf.table(4, fmt::format("/XRefStm {}", stm));
  pdf.startxref(at);
  const auto hybrid = load(pdf.bytes);
  EXPECT_TRUE(hybrid.xref_conflicts->empty());
  EXPECT_EQ(hybrid.get_object(3)->as_string()->bytes, "three");

  PdfText plain;
  plain.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  plain.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  plain.startxref(plain.table(3));
  EXPECT_TRUE(load(plain.bytes).xref_conflicts->empty());
  EXPECT_TRUE(cos::Document::new_empty().xref_conflicts->empty());
}

}  // namespace
