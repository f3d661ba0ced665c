#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "cos/limits.hpp"
#include "cos/xref.hpp"
#include "document_fixture.hpp"

using namespace quill;
using fixture::describe;
using fixture::open_xref;
using fixture::PdfText;
using fixture::row;

namespace {

// A small well-formed file: catalog 1, pages 2, a string 3; object 4 free.
PdfText three_objects() {
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.object(3, "(three)");
  return pdf;
}

std::string replace_once(std::string s, std::string_view from, std::string_view to) {
  auto at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// Every number up to `highest` looks the same in both documents.
void expect_same_lookups(const cos::Document& a, const cos::Document& b, std::uint32_t highest) {
  for (std::uint32_t n = 0; n <= highest; ++n)
    EXPECT_EQ(describe(a.xref_entry(n)), describe(b.xref_entry(n))) << "object " << n;
  EXPECT_EQ(a.xref->table.numbers_in_use(a.file_bytes()), b.xref->table.numbers_in_use(b.file_bytes()));
}

}  // namespace

TEST(Xref, WellFormedTableStaysOnDemand) {
  PdfText pdf = three_objects();
  auto at = pdf.table(5, "/Info 3 0 R");
  pdf.startxref(at);
  auto o = open_xref(pdf.bytes);
  ASSERT_FALSE(o.error) << o.error->message();
  EXPECT_TRUE(o.warnings.empty());
  ASSERT_FALSE(o.document.xref->table.is_rebuilt());
  EXPECT_EQ(o.data.highest_number, 4u);
  EXPECT_TRUE(o.data.has_entries);
  EXPECT_EQ(describe(o.document.xref_entry(0)), "f 65535");
  EXPECT_EQ(describe(o.document.xref_entry(1)), fmt::format("n {} 0", pdf.offsets[1]));
  EXPECT_EQ(describe(o.document.xref_entry(3)), fmt::format("n {} 0", pdf.offsets[3]));
  EXPECT_EQ(describe(o.document.xref_entry(4)), "f 0");
  EXPECT_EQ(describe(o.document.xref_entry(5)), "none");
  EXPECT_EQ(o.document.xref->table.numbers_in_use(o.document.file_bytes()), (std::vector<std::uint32_t>{1, 2, 3}));
  ASSERT_EQ(o.data.revisions.size(), 1u);
  EXPECT_EQ(o.data.revisions[0], (cos::XrefRevision{at, false, false}));
  // Structural keys are stripped, the rest kept in order.
  std::vector<std::string> keys;
  for (const auto& e : o.data.trailer.entries()) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Size", "Root", "Info"}));
}

TEST(Xref, StartxrefMustBeginWithinTheLastFourKilobytes) {
  PdfText pdf = three_objects();
  auto at = pdf.table(4);
  std::string base = pdf.bytes;
  std::string tail = fmt::format("startxref\n{}\n%%EOF\n", at);

  // Junk after %%EOF within the window is harmless.
  EXPECT_FALSE(open_xref(base + tail + std::string(4000, 'x')).error);

  std::string far = base + tail + std::string(4096, 'x');
  auto o = open_xref(far);
  ASSERT_TRUE(o.error);
  EXPECT_EQ(fixture::syntax_text(*o.error), fmt::format("no startxref @{}", far.size()));

  // Of several keywords the last one counts.
  auto twice = open_xref(base + "startxref\n99999\n%%EOF\n" + tail);
  ASSERT_FALSE(twice.error);
  EXPECT_EQ(twice.data.revisions.at(0).offset, at);

  std::string bad = base + "startxref\n-5\n%%EOF\n";
  auto b = open_xref(bad);
  ASSERT_TRUE(b.error);
  EXPECT_EQ(fixture::syntax_text(*b.error), fmt::format("bad startxref value @{}", base.size()));
}

TEST(Xref, RowShapesDecideBetweenOnDemandAndMap) {
  struct Case {
    const char* name;
    std::vector<std::string> eols;  // one per row 0..3
    bool on_demand;
  } cases[] = {
      {"canonical 20-byte rows", {" \n", " \n", "\r\n", " \r"}, true},
      {"19-byte rows", {"\n", "\n", "\n", "\n"}, true},
      {"mixed 19 and 20", {"\n", " \n", "\n", "\n"}, false},
      {"extra spaces", {" \n", "   \n", " \n", " \n"}, false},
  };
  for (const auto& c : cases) {
    PdfText pdf = three_objects();
    std::uint64_t at = pdf.raw("xref\n0 4\n");
    pdf.raw(row(0, 65535, 'f', c.eols[0]));
    for (std::uint32_t n = 1; n <= 3; ++n) pdf.raw(row(pdf.offsets[n], 0, 'n', c.eols[n]));
    pdf.raw("trailer\n<< /Size 4 /Root 1 0 R >>\n");
    pdf.startxref(at);
    auto o = open_xref(pdf.bytes);
    ASSERT_FALSE(o.error) << c.name << ": " << o.error->message();
    EXPECT_EQ(!o.document.xref->table.is_rebuilt(), c.on_demand) << c.name;
    EXPECT_TRUE(o.warnings.empty()) << c.name;
    for (std::uint32_t n = 1; n <= 3; ++n)
      EXPECT_EQ(describe(o.document.xref_entry(n)), fmt::format("n {} 0", pdf.offsets[n])) << c.name;
    if (c.on_demand) {
      auto& pairs = std::get<cos::XrefTable::Sections>(o.document.xref->table.shape).pairs;
      EXPECT_EQ(pairs.at(0).main.subsections.at(0).stride, c.eols[1].size() == 1 ? 19u : 20u) << c.name;
    }
  }
}

TEST(Xref, SubsectionNumberedFromOneIsReadFromZeroWhenRowTwoPointsAtObjectOne) {
  for (bool header_present : {true, false}) {
    PdfText pdf;
    auto off1 = pdf.object(1, "<< /Type /Catalog >>");
    if (!header_present) pdf.bytes.replace(off1, 7, "1 0 xxx");
    auto off2 = pdf.object(2, "(two)");
    std::uint64_t at = pdf.raw("xref\n1 3\n");
    pdf.raw(row(0, 65535, 'f') + row(off1, 0, 'n') + row(off2, 0, 'n'));
    pdf.raw("trailer\n<< /Size 3 /Root 1 0 R >>\n");
    pdf.startxref(at);
    auto o = open_xref(pdf.bytes);
    ASSERT_FALSE(o.error) << o.error->message();
    if (header_present) {
      EXPECT_EQ(o.warnings, (std::vector<std::string>{fmt::format(
                                "xref subsection at {} is numbered from 1 but begins with object 0's entry; read from 0",
                                at)}));
      EXPECT_FALSE(o.document.xref->table.is_rebuilt());
      EXPECT_EQ(describe(o.document.xref_entry(0)), "f 65535");
      EXPECT_EQ(describe(o.document.xref_entry(1)), fmt::format("n {} 0", off1));
      EXPECT_EQ(describe(o.document.xref_entry(2)), fmt::format("n {} 0", off2));
      EXPECT_EQ(cos::subsection_first_number(o.document.file_bytes(), 0, at + 9, 1, 3), 0u);
    } else {
      EXPECT_TRUE(o.warnings.empty());
      // Rows taken at face value: 3 lies beyond /Size 3, so the map is used.
      EXPECT_TRUE(o.document.xref->table.is_rebuilt());
      EXPECT_EQ(describe(o.document.xref_entry(1)), "f 65535");
      EXPECT_EQ(describe(o.document.xref_entry(2)), fmt::format("n {} 0", off1));
      EXPECT_EQ(describe(o.document.xref_entry(3)), fmt::format("n {} 0", off2));
    }
  }
}

TEST(Xref, StreamSectionWidths) {
  struct Case {
    const char* w;
    std::string expected;  // error text, or the entries of 1 and 2
  } cases[] = {
      {"[1 2 1 5]", "n 15 0|c 3 1"},
      {"[1 2.0 1]", "n 15 0|c 3 1"},
      {"[1 2]", "xref stream /W invalid"},
      {"[0 0 0]", "xref stream row width 0"},
      {"[0 3 1]", "n 65551 0|n 131075 1"},
      {"/NotAnArray", "xref stream /W invalid"},
  };
  for (const auto& c : cases) {
    PdfText pdf;
    // Three rows of four bytes each: type, two-byte field 2, one-byte field 3.
    std::string data = std::string("\x00\x00\x00\xff", 4) + std::string("\x01\x00\x0f\x00", 4) +
                       std::string("\x02\x00\x03\x01", 4);
    std::uint64_t at = pdf.raw(fmt::format("5 0 obj\n<< /Type /XRef /Size 3 /W {} /Root 1 0 R /Length {} >>\nstream\n",
                                           c.w, data.size()));
    pdf.raw(data + "\nendstream\nendobj\n");
    pdf.startxref(at);
    auto o = open_xref(pdf.bytes);
    std::string got;
    if (o.error)
      got = std::get<cos::Error::Syntax>(o.error->detail).message;
    else
      got = describe(o.document.xref_entry(1)) + "|" + describe(o.document.xref_entry(2));
    EXPECT_EQ(got, c.expected) << c.w;
    if (o.error) {
      EXPECT_EQ(std::get<cos::Error::Syntax>(o.error->detail).offset, at) << c.w;
    }
  }
}

TEST(Xref, StreamSectionsOnDemandAndAsMap) {
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  std::vector<PdfText::Row> rows = {{0, 0, 65535}, {1, pdf.offsets[1], 0}, {1, pdf.offsets[2], 0}, {2, 9, 4}};
  std::uint64_t at = pdf.xref_stream(7, rows, "/Size 8 /Index [0 3 6 1] /Root 1 0 R");
  pdf.startxref(at);
  auto o = open_xref(pdf.bytes);
  ASSERT_FALSE(o.error) << o.error->message();
  EXPECT_FALSE(o.document.xref->table.is_rebuilt());
  EXPECT_EQ(o.data.highest_number, 6u);
  EXPECT_EQ(describe(o.document.xref_entry(6)), "c 9 4");
  EXPECT_EQ(describe(o.document.xref_entry(3)), "none");
  EXPECT_TRUE(o.data.revisions.at(0).is_stream);
  EXPECT_FALSE(o.data.trailer.contains_key("W"));
  EXPECT_FALSE(o.data.trailer.contains_key("Index"));

  // /Size 1 does not cover number 6: same answers from the map.
  auto m = open_xref(replace_once(pdf.bytes, "/Size 8", "/Size 1"));
  ASSERT_FALSE(m.error);
  EXPECT_TRUE(m.document.xref->table.is_rebuilt());
  expect_same_lookups(o.document, m.document, 8);

  // A row type above 2 makes the number a suspect of the map.
  rows[3].type = 3;
  PdfText bad;
  bad.object(1, "<< /Type /Catalog >>");
  auto bad_at = bad.xref_stream(7, rows, "/Size 8 /Index [0 3 6 1]");
  bad.startxref(bad_at);
  auto s = open_xref(bad.bytes);
  ASSERT_FALSE(s.error);
  EXPECT_TRUE(s.document.xref->table.is_rebuilt());
  EXPECT_EQ(s.data.suspects, (std::vector<cos::XrefSuspect>{{bad_at, 6}}));
  EXPECT_EQ(describe(s.document.xref_entry(6)), "none");
}

TEST(Xref, StreamListingMoreThanTwoMillionNumbersIsReadAsMap) {
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  std::uint64_t at = pdf.xref_stream(2, {{0, 0, 65535}, {1, pdf.offsets[1], 0}}, "/Size 2000001");
  pdf.startxref(at);
  auto o = open_xref(pdf.bytes);
  ASSERT_FALSE(o.error) << o.error->message();
  EXPECT_TRUE(o.document.xref->table.is_rebuilt());
  EXPECT_EQ(describe(o.document.xref_entry(1)), fmt::format("n {} 0", pdf.offsets[1]));
  EXPECT_EQ(o.document.xref->table.map()->size(), 2u);
}

TEST(Xref, StreamDecodingToMoreThanSixtyFourMebibytesIsReadAsMap) {
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog >>");
  std::string rows(3 * 24, '\0');
  auto put = [&](std::size_t at, std::uint64_t value) {
    for (int i = 7; i >= 0; --i) rows[at + 7 - i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(0 * 24 + 16, 65535);
  put(1 * 24, 1);
  put(1 * 24 + 8, pdf.offsets[1]);
  rows.resize(cos::limits::max_on_demand_xref_bytes + 24, '\0');  // rows of zeros beyond /Size
  auto stream = cos::Stream::new_flate(cos::Dictionary(), rows);
  auto at = pdf.raw(fmt::format("2 0 obj\n<< /Type /XRef /W [8 8 8] /Size 2 /Filter /FlateDecode /Length {} >>\nstream\n",
                                stream.data.size()));
  pdf.raw(std::string(stream.data.view()) + "\nendstream\nendobj\n");
  pdf.startxref(at);
  auto o = open_xref(pdf.bytes);
  ASSERT_FALSE(o.error) << o.error->message();
  EXPECT_TRUE(o.warnings.empty());
  EXPECT_TRUE(o.document.xref->table.is_rebuilt());
  EXPECT_EQ(describe(o.document.xref_entry(0)), "f 65535");
  EXPECT_EQ(describe(o.document.xref_entry(1)), fmt::format("n {} 0", pdf.offsets[1]));
}

TEST(Xref, HybridFiles) {
  // The table lists 1..3 in the file and 4 as free; the /XRefStm stream
  // gives 4 as a member of object stream 9, and 3 either as the table does
  // or at another offset.
  for (bool agree : {true, false}) {
    PdfText pdf = three_objects();
    std::uint64_t three = agree ? pdf.offsets[3] : pdf.offsets[2];
    std::uint64_t stm = pdf.xref_stream(10, {{1, three, 0}, {2, 9, 0}}, "/Size 11 /Index [3 2]");
    std::uint64_t at = pdf.table(5, fmt::format("/XRefStm {}", stm));
    pdf.startxref(at);
    auto o = open_xref(pdf.bytes);
    ASSERT_FALSE(o.error) << o.error->message();
    EXPECT_TRUE(o.warnings.empty());
    EXPECT_EQ(o.document.xref->table.is_rebuilt(), !agree);
    // The table's in-use entry wins; its free entry gives way to the stream's.
    EXPECT_EQ(describe(o.document.xref_entry(3)), fmt::format("n {} 0", pdf.offsets[3]));
    EXPECT_EQ(describe(o.document.xref_entry(4)), "c 9 0");
    if (agree) {
      EXPECT_TRUE(o.data.suspects.empty());
    } else {
      EXPECT_EQ(o.data.suspects, (std::vector<cos::XrefSuspect>{{at, 3}}));
    }
    EXPECT_EQ(o.document.xref->table.numbers_in_use(o.document.file_bytes()),
              (std::vector<std::uint32_t>{1, 2, 3, 4}));
  }

  // An unreadable stream only warns.
  PdfText pdf = three_objects();
  std::uint64_t at = pdf.table(4, "/XRefStm 12");
  pdf.startxref(at);
  auto o = open_xref(pdf.bytes);
  ASSERT_FALSE(o.error);
  ASSERT_EQ(o.warnings.size(), 1u);
  EXPECT_EQ(o.warnings[0].rfind("hybrid /XRefStm at 12 unreadable: syntax error at byte 12: ", 0), 0u)
      << o.warnings[0];
}

TEST(Xref, PrevChains) {
  // An older section with object 3 in use; the newer one frees it.
  PdfText pdf = three_objects();
  std::uint64_t old_at = pdf.table(4);
  pdf.object(7, fmt::format("{}", old_at));  // the offset, stored in an object
  std::uint64_t at = pdf.raw("xref\n3 1\n" + row(0, 1, 'f') + "7 1\n" + row(pdf.offsets[7], 0, 'n'));
  std::string newest = pdf.bytes + "trailer\n<< /Size 8 /Prev {} >>\n";
  auto with_prev = [&](std::string_view prev) {
    std::string s = newest;
    s.replace(s.find("{}"), 2, prev);
    s += fmt::format("startxref\n{}\n%%EOF\n", at);
    return s;
  };

  struct Case {
    std::string prev;
    std::vector<std::string> warnings;
    std::size_t revisions;
  } cases[] = {
      {fmt::format("{}", old_at), {}, 2},
      {"7 0 R",
       {fmt::format("the trailer at {} gives /Prev as the reference 7 0 R; reading the offset {} it holds", at,
                    old_at)},
       2},
      {fmt::format("{}", at), {fmt::format("cross-reference chain loops at offset {}; stopped", at)}, 1},
      {"/Name", {fmt::format("the trailer at {} has a /Prev that is not an offset; the sections before it are "
                             "unreachable",
                             at)},
       1},
  };
  for (const auto& c : cases) {
    auto o = open_xref(with_prev(c.prev));
    ASSERT_FALSE(o.error) << c.prev << ": " << o.error->message();
    EXPECT_EQ(o.warnings, c.warnings) << c.prev;
    EXPECT_EQ(o.data.revisions.size(), c.revisions) << c.prev;
    // Only the newest trailer survives: it has no /Root.
    EXPECT_FALSE(o.data.trailer.contains_key("Root")) << c.prev;
    // The newer free entry hides the older in-use one.
    EXPECT_EQ(describe(o.document.xref_entry(3)), "f 1") << c.prev;
    if (c.revisions == 2) {
      EXPECT_EQ(o.data.revisions[0].offset, old_at);
      EXPECT_EQ(describe(o.document.xref_entry(1)), fmt::format("n {} 0", pdf.offsets[1])) << c.prev;
      // The same answers when the map has to be used.
      auto m = open_xref(replace_once(with_prev(c.prev), "/Size 8", "/Size 0"));
      ASSERT_FALSE(m.error);
      EXPECT_TRUE(m.document.xref->table.is_rebuilt());
      expect_same_lookups(o.document, m.document, 9);
      EXPECT_EQ(m.warnings, c.warnings);
    }
  }
}

TEST(Xref, PrevReferenceThatCannotBeResolvedIsReadAsAnOffset) {
  // "%PDF-1\n" is seven bytes long, so the older section starts at offset 7.
  PdfText pdf("%PDF-1\n");
  std::uint64_t old_at = pdf.raw("xref\n0 2\n" + row(0, 65535, 'f') + row(100, 0, 'n') +
                                 "trailer\n<< /Size 2 /Root 1 0 R >>\n");
  ASSERT_EQ(old_at, 7u);
  std::uint64_t at = pdf.raw("xref\n0 1\n" + row(0, 65535, 'f') + "trailer\n<< /Size 2 /Prev 7 0 R >>\n");
  pdf.startxref(at);
  auto o = open_xref(pdf.bytes);
  ASSERT_FALSE(o.error) << o.error->message();
  EXPECT_EQ(o.warnings, (std::vector<std::string>{fmt::format(
                            "the trailer at {} gives /Prev as the reference 7 0 R; reading it as offset 7", at)}));
  EXPECT_EQ(describe(o.document.xref_entry(1)), "n 100 0");
}

TEST(Xref, UntrustworthyRowsAndSizesSwitchToTheMap) {
  struct Case {
    const char* name;
    std::string size;
    bool zero_offset_row;
    bool expect_map;
  } cases[] = {
      {"regular", "/Size 4", false, false},
      {"size below a listed number", "/Size 3", false, true},
      {"size missing", "", false, true},
      {"size too large", "/Size 4294967296", false, true},
      {"n row with offset 0", "/Size 4", true, true},
  };
  for (const auto& c : cases) {
    PdfText pdf = three_objects();
    std::uint64_t at = pdf.raw("xref\n0 4\n" + row(0, 65535, 'f') + row(pdf.offsets[1], 0, 'n') +
                               row(c.zero_offset_row ? 0 : pdf.offsets[2], 0, 'n') + row(pdf.offsets[3], 0, 'n'));
    pdf.raw(fmt::format("trailer\n<< {} /Root 1 0 R >>\n", c.size));
    pdf.startxref(at);
    auto o = open_xref(pdf.bytes);
    ASSERT_FALSE(o.error) << c.name;
    EXPECT_EQ(o.document.xref->table.is_rebuilt(), c.expect_map) << c.name;
    EXPECT_TRUE(o.warnings.empty()) << c.name;
    if (c.zero_offset_row) {
      EXPECT_EQ(o.data.suspects, (std::vector<cos::XrefSuspect>{{at, 2}}));
      EXPECT_EQ(describe(o.document.xref_entry(2)), "none");
    }
    EXPECT_EQ(describe(o.document.xref_entry(3)), fmt::format("n {} 0", pdf.offsets[3])) << c.name;
  }
}

TEST(Xref, UnorderedSubsectionsAreReadAsMap) {
  PdfText pdf = three_objects();
  std::uint64_t at = pdf.raw("xref\n2 2\n" + row(pdf.offsets[2], 0, 'n') + row(pdf.offsets[3], 0, 'n') + "0 2\n" +
                             row(0, 65535, 'f') + row(pdf.offsets[1], 0, 'n') + "5 0\n" +
                             "trailer\n<< /Size 4 >>\n");
  pdf.startxref(at);
  auto o = open_xref(pdf.bytes);
  ASSERT_FALSE(o.error);
  EXPECT_TRUE(o.document.xref->table.is_rebuilt());
  for (std::uint32_t n = 1; n <= 3; ++n)
    EXPECT_EQ(describe(o.document.xref_entry(n)), fmt::format("n {} 0", pdf.offsets[n]));
}

TEST(Xref, SectionErrors) {
  PdfText base = three_objects();
  std::string head = base.bytes;
  auto at = head.size();
  struct Case {
    std::string section;
    std::string expected;  // message @ offset relative to the section
    std::size_t offset;
  } cases[] = {
      {"xref\n0 1\n" + row(0, 65535, 'x') + "trailer << /Size 1 >>\n", "bad xref entry", 5 + 4 + 18},
      {"xref\n0 2\n" + row(0, 65535, 'f') + "abcdefghij 00000 n \ntrailer << >>\n", "bad xref entry", 9 + 20 + 18},
      {"xref\n0 x\n", "bad xref subsection header", 8},
      {"xref\n0 1\n" + row(0, 65535, 'f'), "bad xref subsection header", 9 + 20 + 9},  // stops after "startxref"
      {"xref\n4294967295 2\n", "invalid xref object range", 17},
      {"xref\n0 10000001\n", "invalid xref object range", 15},
      {"xref\n-1 1\n", "invalid xref object range", 9},
      {"xref\n0 0\ntrailer 5\n", "trailer is not a dictionary", 18},
      {"1 0 obj\n(not a stream)\nendobj\n", "expected xref table or stream", 0},
      {"1 0 obj\n<< /Type /XRefx /Length 0 >>\nstream\n\nendstream\n", "stream at startxref is not /Type /XRef", 0},
      {"garbage", "expected object header", 0},
  };
  for (const auto& c : cases) {
    std::string file = head + c.section + fmt::format("startxref\n{}\n%%EOF\n", at);
    auto o = open_xref(file);
    ASSERT_TRUE(o.error) << c.expected;
    EXPECT_EQ(fixture::syntax_text(*o.error), fmt::format("{} @{}", c.expected, at + c.offset)) << c.section;
  }
}

TEST(Xref, OlderUnreadableSectionFailsTheReadWithAWarning) {
  PdfText pdf = three_objects();
  std::uint64_t at = pdf.table(4, "/Prev 3");
  pdf.startxref(at);
  auto o = open_xref(pdf.bytes);
  ASSERT_TRUE(o.error);
  EXPECT_EQ(fixture::syntax_text(*o.error), "expected object header @3");
  EXPECT_EQ(o.warnings, (std::vector<std::string>{"older cross-reference section at 3 is unreadable: syntax error at "
                                                  "byte 3: expected object header"}));
}

TEST(Xref, OffsetsCountedFromTheHeaderAreRetried) {
  // 200 bytes of junk before "%PDF-"; the offsets were counted from there.
  std::string junk(200, '#');
  junk.back() = '\n';
  PdfText pdf(junk + "%PDF-1.6\n");
  pdf.object(1, "<< /Type /Catalog >>");
  std::uint64_t at = pdf.table(2, "", -200);
  pdf.startxref(at - 200);
  auto o = open_xref(pdf.bytes, 200);
  ASSERT_FALSE(o.error) << o.error->message();
  ASSERT_EQ(o.warnings.size(), 1u);
  EXPECT_EQ(o.warnings[0].rfind(fmt::format("xref at {} unreadable (syntax error at byte {}: ", at - 200, at - 200), 0),
            0u)
      << o.warnings[0];
  EXPECT_TRUE(o.warnings[0].ends_with("); retrying relative to the header"));
  EXPECT_EQ(o.data.revisions.at(0), (cos::XrefRevision{at - 200, false, true}));
  EXPECT_FALSE(o.document.xref->table.is_rebuilt());
  EXPECT_EQ(describe(o.document.xref_entry(1)), fmt::format("n {} 0", pdf.offsets[1] - 200));
}

TEST(Xref, ChainStopsAfterTenThousandSections) {
  PdfText pdf;
  std::uint64_t previous = 0;
  for (int i = 0; i < 10001; ++i) {
    std::string prev = i == 0 ? "" : fmt::format("/Prev {}", previous);
    previous = pdf.raw("xref\n0 1\n" + row(0, 65535, 'f') + fmt::format("trailer\n<< /Size 1 {} >>\n", prev));
  }
  pdf.startxref(previous);
  auto o = open_xref(pdf.bytes);
  ASSERT_FALSE(o.error);
  EXPECT_EQ(o.data.revisions.size(), 10000u);
  ASSERT_EQ(o.warnings.size(), 1u);
  EXPECT_EQ(o.warnings[0], "cross-reference chain loops at offset 9; stopped");
}

// ---- Real files against qpdf ----

namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
  }
  return out;
}

bool have_qpdf() { return std::system("qpdf --version > /dev/null 2>&1") == 0; }

}  // namespace

TEST(XrefReal, IndexAgreesWithQpdf) {
  if (!have_qpdf()) GTEST_SKIP() << "qpdf not installed";
  std::vector<std::filesystem::path> files;
  for (const char* p :
       {"/usr/share/doc/libtasn1-doc/libtasn1.pdf", "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf"})
    if (std::filesystem::exists(p)) files.emplace_back(p);
  if (files.empty()) GTEST_SKIP() << "libtasn1.pdf and shared-mime-info-spec.pdf not installed";

  auto temp = std::filesystem::temp_directory_path() / fmt::format("quill-xref-{}", ::getpid());
  std::filesystem::create_directories(temp);
  std::vector<std::filesystem::path> all = files;
  for (const auto& f : files) {
    auto copy = temp / ("plain-" + f.filename().string());
    run(fmt::format("qpdf --object-streams=disable '{}' '{}'", f.string(), copy.string()));
    ASSERT_TRUE(std::filesystem::exists(copy));
    all.push_back(copy);
  }
  for (const auto& f : all) {
    auto o = open_xref(read_file(f));
    ASSERT_FALSE(o.error) << f << ": " << o.error->message();
    EXPECT_TRUE(o.warnings.empty()) << f;
    EXPECT_FALSE(o.document.xref->table.is_rebuilt()) << f;
    EXPECT_EQ(fixture::describe_in_use(o.document), run(fmt::format("qpdf --show-xref '{}'", f.string()))) << f;
  }
  std::filesystem::remove_all(temp);
}

namespace {

// Where "%PDF-" stands within the first 1024 bytes, as a load finds it.
std::uint64_t header_offset_of(std::string_view bytes) {
  auto at = bytes.substr(0, 1024).find("%PDF-");
  return at == std::string_view::npos ? 0 : at;
}

}  // namespace

TEST(XrefReal, CorpusIndexesAgreeWithQpdfAndEveryObjectLoadsOrFailsCleanly) {
  std::filesystem::path corpus = QUILL_CORPUS_DIR;
  if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  bool qpdf = have_qpdf();
  std::size_t files = 0, indexed = 0, compared = 0, objects = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".pdf") continue;
    ++files;
    std::string bytes = read_file(entry.path());
    auto o = open_xref(bytes, header_offset_of(bytes));
    if (o.error) continue;  // left to the repair of a load
    ++indexed;
    for (auto n : o.document.object_numbers()) {
      auto loaded = o.document.load_object(n);
      ++objects;
      if (!loaded) {
        // Only the errors an object load can give.
        const auto& e = loaded.error();
        EXPECT_TRUE(e.is<cos::Error::MissingObject>() || e.is<cos::Error::UnreadableObject>() || e.is<cos::Error::Syntax>() ||
                    e.is<cos::Error::Decode>())
            << entry.path() << " object " << n << ": " << e.message();
      }
    }
    // Files that neither we nor qpdf find anything wrong with list the same entries.
    if (!qpdf || !o.warnings.empty() || !o.data.suspects.empty()) continue;
    std::string theirs = run(fmt::format("qpdf --show-xref '{}' 2>&1; echo \"exit $?\"", entry.path().string()));
    if (!theirs.ends_with("exit 0\n")) continue;
    theirs.erase(theirs.size() - 7);
    EXPECT_EQ(fixture::describe_in_use(o.document), theirs) << entry.path();
    ++compared;
  }
  EXPECT_GT(indexed, files / 2);
  std::printf("%zu files, %zu indexed, %zu compared with qpdf, %zu objects loaded\n", files, indexed, compared,
              objects);
}
