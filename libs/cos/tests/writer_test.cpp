#include "cos/writer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <filters/flate.hpp>

#include "cos/document.hpp"
#include "cos/parser.hpp"
#include "cos/pdf_date.hpp"
#include "cos/serializer.hpp"
#include "save_fixture.hpp"

using namespace quill;
using namespace save_fixture;

namespace {

// ---- Dates ----

TEST(PdfDate, KnownDates) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "D:19700101000000Z"},
      {-1, "D:19691231235959Z"},
      {951782400, "D:20000229000000Z"},
      {951868799, "D:20000229235959Z"},
      {4107542400, "D:21000301000000Z"},  // 2100 is no leap year
      {253402300800, "D:100000101000000Z"},
      {-62167219200, "D:00000101000000Z"},
      {-62167219201, "D:-0011231235959Z"},
      {-62198755201, "D:-0021231235959Z"},
      {std::numeric_limits<std::int64_t>::max(), "D:2922770265961204153007Z"},
      {std::numeric_limits<std::int64_t>::min(), "D:-2922770226570127082952Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(cos::pdf_date_from_unix(c.seconds), c.text) << c.seconds;
}

bool leap(std::int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }
int month_days(std::int64_t y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}
std::string year_text(std::int64_t y) { return y < 0 ? fmt::format("-{:03}", -y) : fmt::format("{:04}", y); }

// Walks the calendar one day at a time from 1970 into the future and back
// past year 0, comparing each day with the formula.
TEST(PdfDate, AgreesWithADayByDayCalendar) {
  std::int64_t y = 1970;
  int m = 1, d = 1;
  for (std::int64_t day = 0; day < 200000; ++day) {
    ASSERT_EQ(cos::pdf_date_from_unix(day * 86400 + 3723), fmt::format("D:{}{:02}{:02}010203Z", year_text(y), m, d));
    if (++d > month_days(y, m)) {
      d = 1;
      if (++m > 12) m = 1, ++y;
    }
  }
  y = 1970, m = 1, d = 1;
  for (std::int64_t day = 0; day > -900000; --day) {
    ASSERT_EQ(cos::pdf_date_from_unix(day * 86400), fmt::format("D:{}{:02}{:02}000000Z", year_text(y), m, d));
    if (--d == 0) {
      if (--m == 0) m = 12, --y;
      d = month_days(y, m);
    }
  }
}

// ---- Cross-reference tables and streams ----

TEST(XrefTableWriter, RunsOfTwentyByteRows) {
  cos::XrefRows rows;
  rows[1] = {1, 15, 0, true};
  rows[2] = {2, 200, 0, true};
  rows[5] = {5, 0, 1, false};
  rows[6] = {6, 3000, 2, true};
  cos::Buffer out;
  cos::write_xref_table(out, rows, true);
  EXPECT_EQ(text_of(out),
            "xref\n0 3\n0000000000 65535 f \n0000000015 00000 n \n0000000200 00000 n \n"
            "5 2\n0000000000 00001 f \n0000003000 00002 n \n");

  out.clear();
  cos::write_xref_table(out, rows, false);
  EXPECT_TRUE(text_of(out).starts_with("xref\n1 2\n0000000015 00000 n \n"));

  out.clear();
  cos::write_xref_table(out, {}, false);
  EXPECT_EQ(text_of(out), "xref\n0 0\n");
}

struct ParsedXrefStream {
  cos::Dictionary dict;
  std::vector<std::uint8_t> encoded;  // after Flate, before the predictor
  std::vector<std::uint8_t> rows;     // fully decoded
};

ParsedXrefStream parse_stream_at(const cos::Buffer& out, std::size_t offset, std::uint32_t number) {
  auto parsed = cos::parser::parse_indirect_object(out, out.size(), nullptr, offset, {});
  EXPECT_TRUE(parsed.has_value());
  if (!parsed) return {};
  EXPECT_EQ(parsed->number, number);
  const cos::Stream* s = parsed->object.as_stream();
  EXPECT_NE(s, nullptr);
  if (!s) return {};
  auto raw = s->data.bytes();
  auto inflated = filters::inflate_limited(raw.subspan(2), 1 << 20);  // past the zlib header
  EXPECT_TRUE(inflated.has_value());
  return {s->dict, inflated.value_or(std::vector<std::uint8_t>{}), s->decode_strict().value()};
}

TEST(XrefStreamWriter, NarrowestWidthsIndexRunsAndPngUpRows) {
  cos::Buffer out(100, 'x');
  cos::XrefMap entries;
  entries.insert_or_assign(1, cos::XrefEntry::in_file(0, 70000));
  entries.insert_or_assign(2, cos::XrefEntry::compressed(7, 300));
  entries.insert_or_assign(3, cos::XrefEntry::free(1));
  entries.insert_or_assign(10, cos::XrefEntry::in_file(0, 5));
  cos::Dictionary trailer;
  trailer.set("Root", cos::Object::reference(1));
  trailer.set("Size", cos::Object(3));
  cos::write_xref_stream(out, 1000, trailer, entries, 11);

  EXPECT_TRUE(text_of(out).ends_with("\nendobj\nstartxref\n1100\n%%EOF\n"));
  EXPECT_EQ(trailer.get_integer("Size"), 12);
  auto s = parse_stream_at(out, 100, 11);
  EXPECT_EQ(cos::to_bytes(cos::Object(s.dict)),
            "<</Root 1 0 R/Size 12/Type /XRef/W [1 3 2]/Index [0 4 10 2]/Filter /FlateDecode"
            "/DecodeParms <</Predictor 12/Columns 6>>/Length " +
                std::to_string(s.dict.get_integer("Length").value_or(-1)) + ">>");
  // Object 0 is added (no /Prev), and the stream lists itself at base + 100.
  const std::vector<std::uint8_t> rows = {
      0, 0, 0, 0, 0xFF, 0xFF,     // 0: free, generation 65535
      1, 0x01, 0x11, 0x70, 0, 0,  // 1: offset 70000
      2, 0, 0, 7, 0x01, 0x2C,     // 2: stream 7, index 300
      0, 0, 0, 0, 0, 1,           // 3: free, generation 1
      1, 0, 0, 5, 0, 0,           // 10: offset 5
      1, 0, 0x04, 0x4C, 0, 0,     // 11: itself at 1100
  };
  EXPECT_EQ(s.rows, rows);
  ASSERT_EQ(s.encoded.size(), 6u * 7);
  for (std::size_t r = 0; r < 6; ++r) {
    EXPECT_EQ(s.encoded[r * 7], 2) << "row " << r;
    for (std::size_t k = 0; k < 6; ++k) {
      std::uint8_t above = r == 0 ? 0 : rows[(r - 1) * 6 + k];
      EXPECT_EQ(s.encoded[r * 7 + 1 + k], static_cast<std::uint8_t>(rows[r * 6 + k] - above));
    }
  }
}

TEST(XrefStreamWriter, UpdateWithPrevHasNoObjectZeroAndSizeDoesNotWrap) {
  cos::Buffer out;
  cos::Dictionary trailer;
  trailer.set("Prev", cos::Object(1234));
  cos::write_xref_stream(out, 0, trailer, {}, 4294967295u);
  EXPECT_EQ(trailer.get_integer("Size"), 4294967296);
  auto s = parse_stream_at(out, 0, 4294967295u);
  EXPECT_EQ(cos::to_bytes(*s.dict.get("Index")), "[4294967295 1]");
  EXPECT_EQ(cos::to_bytes(*s.dict.get("W")), "[1 1 1]");
  EXPECT_EQ(s.rows, (std::vector<std::uint8_t>{1, 0, 0}));
}

TEST(TrailerStructureKeys, ExactlyThirteen) {
  for (const char* key : {"W", "ID", "Info", "Prev", "Root", "Size", "Type", "Index", "Filter", "Length", "Encrypt",
                          "XRefStm", "DecodeParms"})
    EXPECT_TRUE(cos::is_trailer_structure_key(key)) << key;
  for (const char* key : {"", "Catalog", "size", "Pages", "AcroForm", "DocChecksum"})
    EXPECT_FALSE(cos::is_trailer_structure_key(key)) << key;
}

TEST(IndirectObjectWriter, Frame) {
  cos::Buffer out;
  cos::write_indirect_object(12, 3, cos::Object(cos::Array{cos::Object(1), cos::Object::new_name("A")}), out);
  cos::write_startxref(out, 99);
  EXPECT_EQ(text_of(out), "12 3 obj\n[1 /A]\nendobj\n\nstartxref\n99\n%%EOF\n");
}

// ---- Full write ----

cos::SaveOptions options(bool object_streams, std::optional<std::string> date = std::nullopt) {
  cos::SaveOptions o;
  o.use_object_streams = object_streams;
  o.modification_date = std::move(date);
  o.id_seed = 7;
  return o;
}

std::string object_text(const cos::Document& doc, std::uint32_t number) {
  auto loaded = doc.load_object(number);
  return loaded ? cos::to_bytes(**loaded) : "error: " + loaded.error().message();
}

// The bytes of a string object (encrypted strings come back in hex form).
std::string string_of(const cos::Document& doc, std::uint32_t number) {
  auto loaded = doc.get_object(number);
  return loaded->as_string() ? loaded->as_string()->bytes : "not a string: " + cos::to_bytes(*loaded);
}

cos::Dictionary dict(std::initializer_list<std::pair<const char*, cos::Object>> entries) {
  cos::Dictionary d;
  for (const auto& [key, value] : entries) d.set(key, value);
  return d;
}

// Catalog 2 and pages 1 from new_empty, and around them: 3 = [4 0 R 5 0 R],
// 4 a string, 5 null, 6 unreachable, 7 the information dictionary, 8 an
// integer named by a private trailer key, and a reference to the missing 99.
cos::Document graph_document() {
  auto doc = cos::Document::new_empty();
  auto catalog = doc.load_object(2).value()->clone();
  catalog.as_dictionary_mut()->set("Extra", cos::Object::reference(3));
  catalog.as_dictionary_mut()->set("Missing", cos::Object::reference(99));
  doc.set_object(2, 0, std::move(catalog));
  doc.set_object(3, 0, cos::Object(cos::Array{cos::Object::reference(4), cos::Object::reference(5)}));
  doc.set_object(4, 0, cos::Object::new_string("four"));
  doc.set_object(5, 0, cos::Object());
  doc.set_object(6, 0, cos::Object::new_string("unreachable"));
  doc.set_object(7, 0, cos::Object(dict({{"Title", cos::Object::new_string("graph")}})));
  doc.set_object(8, 0, cos::Object(42));
  doc.trailer.set("Info", cos::Object::reference(7));
  doc.trailer.set("Custom", cos::Object(cos::Array{cos::Object::reference(8)}));
  return doc;
}

TEST(FullWrite, NumbersBreadthFirstAndDropsWhatIsNullOrUnreachable) {
  const auto doc = graph_document();
  for (bool streams : {false, true}) {
    SCOPED_TRACE(streams ? "object streams" : "table");
    auto bytes = doc.write_full(options(streams));
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto out = open(*bytes);
    ASSERT_TRUE(out) << out.error().message();
    EXPECT_TRUE(out->warnings->empty());
    EXPECT_TRUE(text_of(*bytes).starts_with("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"));

    // Old 2, 7, 8 (the trailer's), then 1 and 3 (from the catalog), then 4.
    EXPECT_EQ(object_text(*out, 1), "<</Type /Catalog/Pages 4 0 R/Extra 5 0 R/Missing null>>");
    EXPECT_EQ(object_text(*out, 2), "<</Title (graph)>>");
    EXPECT_EQ(object_text(*out, 3), "42");
    EXPECT_EQ(object_text(*out, 4), "<</Type /Pages/Kids []/Count 0>>");
    EXPECT_EQ(object_text(*out, 5), "[6 0 R null]");
    EXPECT_EQ(object_text(*out, 6), "(four)");
    std::vector<std::uint32_t> expected{1, 2, 3, 4, 5, 6};
    if (streams) expected.insert(expected.end(), {7, 8});  // the object stream, then the xref stream
    EXPECT_EQ(out->object_numbers(), expected);
    EXPECT_EQ(cos::to_bytes(*out->trailer.get("Root")), "1 0 R");
    EXPECT_EQ(cos::to_bytes(*out->trailer.get("Info")), "2 0 R");
    EXPECT_EQ(cos::to_bytes(*out->trailer.get("Custom")), "[3 0 R]");
    EXPECT_EQ(out->trailer.get_integer("Size"), streams ? 9 : 7);
    const cos::Object* id = out->trailer.get("ID");
    ASSERT_TRUE(id && id->as_array() && id->as_array()->size() == 2);
  }
}

TEST(FullWrite, TableLayout) {
  auto bytes = cos::Document::new_empty().write_full(options(false)).value();
  const std::string text = text_of(bytes);
  const std::string expected_start =
      "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"
      "1 0 obj\n<</Type /Catalog/Pages 2 0 R>>\nendobj\n"
      "2 0 obj\n<</Type /Pages/Kids []/Count 0>>\nendobj\n";
  ASSERT_TRUE(text.starts_with(expected_start)) << text;
  const std::string rest = text.substr(expected_start.size());
  EXPECT_TRUE(rest.starts_with("xref\n0 3\n0000000000 65535 f \n0000000015 00000 n \n0000000061 00000 n \n"
                               "trailer\n<</Root 1 0 R/ID [<"))
      << rest;
  EXPECT_TRUE(rest.ends_with(fmt::format(">]/Size 3>>\nstartxref\n{}\n%%EOF\n", expected_start.size()))) << rest;
}

TEST(FullWrite, HeaderVersion) {
  struct Case {
    const char* version;
    bool streams;
    const char* header;
  };
  const Case cases[] = {
      {"1.7", true, "%PDF-1.7\n"}, {"1.4", true, "%PDF-1.5\n"}, {"1.4", false, "%PDF-1.4\n"},
      {"2.0", true, "%PDF-2.0\n"}, {"1", true, "%PDF-1.5\n"},   {"", true, "%PDF-1.5\n"},
      {"1.55", false, "%PDF-1.5\n"},
  };
  for (const auto& c : cases) {
    auto doc = cos::Document::new_empty();
    doc.version = c.version;
    auto bytes = doc.write_full(options(c.streams)).value();
    EXPECT_TRUE(text_of(bytes).starts_with(c.header)) << c.version << " " << c.streams;
  }
}

// Where the index of the written file puts each object.
std::map<std::uint32_t, std::vector<std::uint32_t>> members_by_stream(const cos::Document& doc) {
  std::map<std::uint32_t, std::vector<std::uint32_t>> streams;
  for (std::uint32_t n : doc.object_numbers())
    if (auto entry = doc.xref_entry(n); entry && entry->as_compressed())
      streams[entry->as_compressed()->stream].push_back(entry->as_compressed()->index);
  return streams;
}

TEST(FullWrite, ObjectStreamsHoldAtMostOneHundredMembers) {
  auto doc = cos::Document::new_empty();
  cos::Array refs;
  for (int k = 0; k < 250; ++k) refs.push_back(cos::Object::reference(doc.add_object(cos::Object(k))));
  auto catalog = doc.load_object(2).value()->clone();
  catalog.as_dictionary_mut()->set("Numbers", cos::Object(std::move(refs)));
  doc.set_object(2, 0, std::move(catalog));

  auto out = open(doc.write_full(options(true)).value()).value();
  auto streams = members_by_stream(out);
  std::vector<std::size_t> sizes;
  for (const auto& [stream, indexes] : streams) sizes.push_back(indexes.size());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 52}));
  for (const auto& [stream, indexes] : streams)
    for (std::size_t i = 0; i < indexes.size(); ++i) EXPECT_EQ(indexes[i], i);
  EXPECT_EQ(object_text(out, 252), "249");
}

TEST(FullWrite, ObjectLargerThanTheDataLimitGetsAStreamOfItsOwn) {
  auto doc = cos::Document::new_empty();
  const std::string big(8388607, 'a');
  auto catalog = doc.load_object(2).value()->clone();
  catalog.as_dictionary_mut()->set("Big", cos::Object::reference(doc.add_object(cos::Object::new_string(big))));
  catalog.as_dictionary_mut()->set("Small", cos::Object::reference(doc.add_object(cos::Object(1))));
  doc.set_object(2, 0, std::move(catalog));

  // Catalog 1, pages 2, big 3, small 4: the big string closes the first
  // stream before it and fills one alone.
  auto out = open(doc.write_full(options(true)).value()).value();
  std::vector<std::pair<std::uint32_t, std::uint32_t>> places;
  for (std::uint32_t n = 1; n <= 4; ++n) {
    auto entry = out.xref_entry(n);
    ASSERT_TRUE(entry && entry->as_compressed()) << n;
    places.emplace_back(entry->as_compressed()->stream, entry->as_compressed()->index);
  }
  EXPECT_EQ(places, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{5, 0}, {5, 1}, {6, 0}, {7, 0}}));
  EXPECT_EQ(out.load_object(3).value()->as_string()->bytes.size(), big.size());
}

TEST(FullWrite, InformationDictionaryAndModificationDate) {
  const std::string date = cos::pdf_date_from_unix(951782400);
  // A direct /Info is replaced by a new indirect one holding only /ModDate;
  // without a date it is left out (a full write names only indirect /Info).
  auto doc = cos::Document::new_empty();
  doc.trailer.set("Info", cos::Object(dict({{"Title", cos::Object::new_string("direct")}})));
  auto out = open(doc.write_full(options(true, date)).value()).value();
  auto info = out.get_dictionary(*out.trailer.get("Info"));
  ASSERT_TRUE(info);
  EXPECT_EQ(cos::to_bytes(cos::Object(*info)), "<</ModDate (D:20000229000000Z)>>");
  EXPECT_TRUE(doc.trailer.get("Info")->is_dictionary());  // the document keeps its own

  auto plain = open(doc.write_full(options(true)).value()).value();
  EXPECT_EQ(plain.trailer.get("Info"), nullptr);

  // An indirect /Info keeps its entries and gains /ModDate.
  auto graph = graph_document();
  auto stamped = open(graph.write_full(options(false, date)).value()).value();
  EXPECT_EQ(object_text(stamped, 2), "<</Title (graph)/ModDate (D:20000229000000Z)>>");
  EXPECT_EQ(object_text(graph, 7), "<</Title (graph)>>");
}

TEST(FullWrite, LeavesTheDocumentUnchangedAndIsDeterministic) {
  auto doc = graph_document();
  const auto before = doc.checkpoint();
  const auto hint = doc.next_number_hint;
  for (bool streams : {false, true}) {
    auto a = doc.write_full(options(streams, "D:20240101000000Z"));
    auto b = doc.save(options(streams, "D:20240101000000Z"));  // no revisions: a full write
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
  }
  EXPECT_TRUE(before.matches(doc));
  EXPECT_EQ(doc.next_number_hint, hint);
}

TEST(Save, RefusesADocumentOpenedWithALowDecodeLimit) {
  auto bytes = cos::Document::new_empty().write_full(options(false)).value();
  auto doc = cos::Document::load(buffer_of(bytes), cos::SecuritySource::none(), 268435456).value();
  for (auto result : {doc.save(options(true)), doc.write_full(options(false))}) {
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is<cos::Error::ReadOnlyDecodeLimit>());
    EXPECT_EQ(result.error().message(), "this document was opened read-only with a decode limit and cannot be saved");
  }
}

TEST(Save, ReloadForWriteRefusesAnObjectThatChangedKind) {
  auto doc = cos::Document::new_empty();
  EXPECT_TRUE(doc.reload_for_write(2, 0, false));
  for (auto [number, stream] : {std::pair{2u, true}, std::pair{99u, false}}) {
    auto r = doc.reload_for_write(number, 0, stream);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              fmt::format("syntax error at byte 0: object {} read differently while saving; nothing was written", number));
  }
}

TEST(FullWrite, ObjectStreamNumbersStopBeforeTheLastNumber) {
  auto doc = cos::Document::new_empty();
  cos::ObjectStreamBatch batch;
  batch.header = "1 0 ";
  batch.data = {'1', '\n'};
  batch.count = 1;
  std::uint32_t next = 4294967295u;
  cos::XrefMap entries;
  cos::Buffer out;
  auto r = batch.flush(doc, next, entries, out);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "syntax error at byte 0: too many objects to save");
  EXPECT_TRUE(out.empty());

  next = 4294967294u;
  ASSERT_TRUE(batch.flush(doc, next, entries, out));
  EXPECT_EQ(next, 4294967295u);
  EXPECT_EQ(batch.count, 0u);
  EXPECT_TRUE(text_of(out).starts_with("4294967294 0 obj\n<</Type /ObjStm/N 1/First 4/Filter /FlateDecode/Length "));
  ASSERT_TRUE(batch.flush(doc, next, entries, out));  // empty: nothing happens
  EXPECT_EQ(next, 4294967295u);
}

// ---- Incremental update ----

// A small file with a classic table: catalog 1, pages 2, strings 3 and 4,
// information dictionary 5. `junk` goes before the header, offsets counting
// from the header; `tail` follows %%EOF.
std::string table_file(std::string_view junk = "", std::string_view tail = "") {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  auto object = [&](std::string_view body) {
    offsets.push_back(pdf.size());
    pdf += fmt::format("{} 0 obj\n{}\nendobj\n", offsets.size(), body);
  };
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [] /Count 0 >>");
  object("(three)");
  object("(four)");
  object("<< /Title (t) >>");
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 6\n0000000000 65535 f \n";
  for (auto o : offsets) pdf += fmt::format("{:010} 00000 n \n", o);
  pdf += fmt::format("trailer\n<< /Size 6 /Root 1 0 R /Info 5 0 R /ID [<01> <02>] >>\nstartxref\n{}\n%%EOF", xref);
  return std::string(junk) + pdf + std::string(tail);
}

std::size_t xref_offset_of(const std::string& pdf) { return pdf.rfind("\nxref\n") + 1; }

TEST(Incremental, TableFileGetsChangedObjectsFreedRowsAndATable) {
  const std::string original = table_file();
  auto doc = open(buffer_of(original)).value();
  doc.set_object(3, 0, cos::Object::new_string("THREE"));
  doc.overlay.set(4, cos::ObjectSlot::freed(1));
  auto bytes = doc.save(options(true, "D:20000229000000Z"));
  ASSERT_TRUE(bytes) << bytes.error().message();
  const std::string text = text_of(*bytes);

  // The original bytes, one LF since they end in "%%EOF", then the update.
  ASSERT_TRUE(text.starts_with(original + "\n"));
  const std::size_t base = original.size() + 1;
  const std::string appended = text.substr(base);
  const std::string objects =
      "3 0 obj\n(THREE)\nendobj\n"
      "5 0 obj\n<</Title (t)/ModDate (D:20000229000000Z)>>\nendobj\n";
  const std::string expected =
      objects +
      fmt::format("xref\n3 3\n{:010} 00000 n \n0000000000 00001 f \n{:010} 00000 n \n", base, base + 23) +
      fmt::format("trailer\n<</Size 6/Root 1 0 R/Info 5 0 R/ID [<01> <02>]/Prev {}>>\nstartxref\n{}\n%%EOF\n",
                  xref_offset_of(original), base + objects.size());
  EXPECT_EQ(appended, expected);

  auto reloaded = open(*bytes).value();
  EXPECT_TRUE(reloaded.warnings->empty());
  EXPECT_EQ(object_text(reloaded, 3), "(THREE)");
  EXPECT_EQ(object_text(reloaded, 4), "null");
  EXPECT_EQ(reloaded.xref_entry(4), cos::XrefEntry::free(1));
  ASSERT_EQ(reloaded.revisions->size(), 2u);
  EXPECT_FALSE(reloaded.revisions->back().is_stream);
}

TEST(Incremental, UpdateWithoutChangesStillAppendsASection) {
  const std::string original = table_file("", "\r\n");
  auto doc = open(buffer_of(original)).value();
  const std::string text = text_of(doc.save(options(true)).value());
  ASSERT_TRUE(text.starts_with(original));
  EXPECT_EQ(text.substr(original.size()),
            fmt::format("xref\n0 0\ntrailer\n<</Size 6/Root 1 0 R/Info 5 0 R/ID [<01> <02>]/Prev {}>>\n"
                        "startxref\n{}\n%%EOF\n",
                        xref_offset_of(original), original.size()));
  auto reloaded = open(buffer_of(text)).value();
  EXPECT_TRUE(reloaded.warnings->empty());
  EXPECT_EQ(reloaded.revision_end_offsets(), (std::vector<std::uint64_t>{original.size(), text.size()}));
}

TEST(Incremental, OffsetsCountFromTheHeaderWhenTheNewestSectionDid) {
  const std::string junk = "junk before the header\n";
  const std::string original = table_file(junk);
  auto doc = open(buffer_of(original)).value();
  ASSERT_EQ(doc.header_offset, junk.size());
  ASSERT_TRUE(doc.revisions->back().relative_to_header);
  doc.set_object(3, 0, cos::Object::new_string("THREE"));
  const std::string text = text_of(doc.save(options(true)).value());
  const std::size_t at = text.find("3 0 obj\n(THREE)");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(text.find(fmt::format("xref\n3 1\n{:010} 00000 n \n", at - junk.size())), std::string::npos);
  EXPECT_NE(text.find(fmt::format("/Prev {}>>", xref_offset_of(original) - junk.size())), std::string::npos);
  EXPECT_EQ(object_text(open(buffer_of(text)).value(), 3), "(THREE)");
}

TEST(Incremental, StreamFileGetsAStreamNumberedPastEveryObject) {
  auto first = open(graph_document().write_full(options(true)).value()).value();  // objects 1..8, /Size 9
  ASSERT_TRUE(first.revisions->back().is_stream);
  first.set_object(6, 0, cos::Object::new_string("FOUR"));
  const auto original = *first.file;
  const std::string text = text_of(first.save(options(true, "D:20000229000000Z")).value());
  ASSERT_TRUE(text.starts_with(text_of(original)));

  auto reloaded = open(buffer_of(text)).value();
  EXPECT_TRUE(reloaded.warnings->empty());
  ASSERT_EQ(reloaded.revisions->size(), 2u);
  EXPECT_TRUE(reloaded.revisions->back().is_stream);
  EXPECT_EQ(object_text(reloaded, 6), "(FOUR)");
  EXPECT_EQ(object_text(reloaded, 2), "<</Title (graph)/ModDate (D:20000229000000Z)>>");
  // Object 9 is the new cross-reference stream: /Size 10, no object 0.
  EXPECT_EQ(reloaded.trailer.get_integer("Size"), 10);
  const std::size_t section = text.rfind("9 0 obj\n");
  ASSERT_NE(section, std::string::npos);
  auto s = parse_stream_at(*buffer_of(text), section, 9);
  EXPECT_EQ(cos::to_bytes(*s.dict.get("Index")), "[2 1 6 1 9 1]");
  EXPECT_EQ(s.dict.get_integer("Prev"), static_cast<std::int64_t>(text_of(original).rfind("8 0 obj")));
}

TEST(Incremental, SizePastTheLastNumberDoesNotWrap) {
  auto table = open(buffer_of(table_file())).value();
  table.next_number_hint = 4294967295u;
  EXPECT_NE(text_of(table.save(options(true)).value()).find("<</Size 4294967295/"), std::string::npos);

  auto stream = open(graph_document().write_full(options(true)).value()).value();
  stream.next_number_hint = 4294967295u;
  const std::string text = text_of(stream.save(options(true)).value());
  const std::size_t at = text.rfind("4294967295 0 obj\n");
  ASSERT_NE(at, std::string::npos);
  auto s = parse_stream_at(*buffer_of(text), at, 4294967295u);
  EXPECT_EQ(s.dict.get_integer("Size"), 4294967296);
  EXPECT_EQ(cos::to_bytes(*s.dict.get("Index")), "[4294967295 1]");
}

// ---- Encrypted documents ----

crypt::EncryptionOptions encryption(crypt::Algorithm algorithm) {
  crypt::EncryptionOptions o;
  for (std::size_t i = 0; i < o.seed.size(); ++i) o.seed[i] = static_cast<std::uint8_t>(i * 7 + 1);
  o.user_password = "u";
  o.owner_password = "o";
  o.algorithm = algorithm;
  return o;
}

TEST(FullWrite, EncryptedDocumentKeepsCatalogAndEncryptionDictionaryOutOfObjectStreams) {
  for (auto algorithm : {crypt::Algorithm::Rc4_128, crypt::Algorithm::Aes256}) {
    auto doc = graph_document();
    doc.set_encryption(encryption(algorithm));
    auto bytes = doc.save(options(true, "D:20000229000000Z"));  // a changed password: a full write
    ASSERT_TRUE(bytes) << bytes.error().message();
    EXPECT_EQ(text_of(*bytes).find("(graph)"), std::string::npos);  // strings are encrypted

    EXPECT_TRUE(open(*bytes).error().is<cos::Error::PasswordRequired>());
    auto out = open(*bytes, "u").value();
    EXPECT_TRUE(out.warnings->empty());
    EXPECT_EQ(object_text(out, 2), "<</Title (graph)/ModDate (D:20000229000000Z)>>");
    // /Encrypt is numbered third, before the private trailer key's object.
    EXPECT_EQ(string_of(out, 7), "four");
    auto root = out.root_reference().value();
    EXPECT_TRUE(out.xref_entry(root.number)->as_in_file());
    auto encrypt = out.trailer.get_reference("Encrypt").value();
    EXPECT_TRUE(out.xref_entry(encrypt.number)->as_in_file());
    EXPECT_TRUE(out.xref_entry(2)->as_compressed());

    // Saved again through the file's own handler, incrementally.
    out.set_object(7, 0, cos::Object::new_string("FOUR"));
    auto again = open(out.save(options(true)).value(), "u").value();
    EXPECT_TRUE(again.warnings->empty());
    EXPECT_EQ(string_of(again, 7), "FOUR");
  }
}

// ---- Threads ----

// Saving reads through the document's caches (incremental) or a clone's
// (full) while other threads load objects from the same document.
TEST(Save, RunsWhileOtherThreadsRead) {
  auto base = open(graph_document().write_full(options(true)).value()).value();
  base.set_object(6, 0, cos::Object::new_string("FOUR"));
  const auto numbers = base.object_numbers();
  const auto incremental = base.save(options(true, "D:20240101000000Z")).value();
  const auto full = base.write_full(options(true, "D:20240101000000Z")).value();

  std::atomic<bool> stop = false;
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      while (!stop)
        for (auto n : numbers) EXPECT_TRUE(base.load_object(n));
    });
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(base.save(options(true, "D:20240101000000Z")).value(), incremental);
    EXPECT_EQ(base.write_full(options(true, "D:20240101000000Z")).value(), full);
  }
  stop = true;
  for (auto& r : readers) r.join();
}

// ---- Real files against qpdf, pdftotext and pdfinfo ----

struct Variant {
  std::string name;
  std::filesystem::path path;
  std::optional<std::string> password;
};

bool have_pdf_tools() { return have_tool("qpdf") && have_tool("pdftotext") && have_tool("pdfinfo"); }

std::string password_flag(const std::optional<std::string>& password, std::string_view flag) {
  return password ? fmt::format(" {}{}", flag, *password) : "";
}

// Each reference file, its classic-table copy and its R4 and R6 copies.
std::vector<Variant> reference_variants(const TempDir& dir) {
  std::vector<Variant> variants;
  for (const auto& file : reference_files()) {
    const std::string stem = file.stem().string();
    variants.push_back({stem, file, std::nullopt});
    struct Copy {
      const char* suffix;
      const char* args;
      bool encrypted;
    };
    for (const Copy& c : {Copy{"table", "--object-streams=disable", false},
                          Copy{"r4", "--encrypt u o 128 --use-aes=y --", true},
                          Copy{"r6", "--encrypt u o 256 --", true}}) {
      auto out = dir.file(stem + "-" + c.suffix + ".pdf");
      auto r = run(fmt::format("qpdf {} {} {}", c.args, quoted(file), quoted(out)));
      EXPECT_EQ(r.exit_code, 0) << r.output;
      if (r.exit_code == 0) variants.push_back({stem + "-" + c.suffix, out, c.encrypted ? std::optional<std::string>("u") : std::nullopt});
    }
  }
  return variants;
}

void expect_qpdf_clean(const std::filesystem::path& file, const std::optional<std::string>& password) {
  auto r = run(fmt::format("qpdf --check{} {}", password_flag(password, "--password="), quoted(file)));
  EXPECT_EQ(r.exit_code, 0) << file << "\n" << r.output;
  EXPECT_NE(r.output.find("No syntax or stream encoding errors found"), std::string::npos) << file << "\n" << r.output;
  EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << file << "\n" << r.output;
}

std::string pdftotext(const std::filesystem::path& file, const std::optional<std::string>& password) {
  return run(fmt::format("pdftotext{} {} -", password_flag(password, "-upw "), quoted(file))).output;
}

void set_title(cos::Document& doc, std::string_view title) {
  if (auto info = doc.trailer.get_reference("Info")) {
    auto object = doc.load_object(info->number).value()->clone();
    ASSERT_TRUE(object.as_dictionary_mut());
    object.as_dictionary_mut()->set("Title", cos::Object::new_string(title));
    doc.set_object(info->number, info->generation, std::move(object));
  } else {
    doc.trailer.set("Info", cos::Object::reference(doc.add_dictionary(dict({{"Title", cos::Object::new_string(title)}}))));
  }
}

constexpr std::int64_t test_time = 1700000000;  // Tue Nov 14 22:13:20 2023 UTC

TEST(WriterRealFiles, ThreeWaysOfSavingPassQpdfAndKeepTheText) {
  if (!have_pdf_tools()) GTEST_SKIP() << "qpdf, pdftotext or pdfinfo not installed";
  if (reference_files().empty()) GTEST_SKIP() << "libtasn1.pdf and shared-mime-info-spec.pdf not installed";
  TempDir dir;
  const auto variants = reference_variants(dir);
  EXPECT_EQ(variants.size(), 4 * reference_files().size());
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    const auto original = read_file(v.path).value();
    const std::string text = pdftotext(v.path, v.password);
    ASSERT_FALSE(text.empty());
    auto doc = open(original, v.password);
    ASSERT_TRUE(doc) << doc.error().message();
    EXPECT_TRUE(doc->warnings->empty());
    set_title(*doc, "Quillora writer test");

    struct Way {
      const char* name;
      bool incremental;
      bool object_streams;
    };
    for (const Way& way : {Way{"incremental", true, true}, Way{"full-objstm", false, true}, Way{"full-table", false, false}}) {
      SCOPED_TRACE(way.name);
      auto o = options(way.object_streams, cos::pdf_date_from_unix(test_time));
      auto bytes = way.incremental ? doc->save(o) : doc->write_full(o);
      ASSERT_TRUE(bytes) << bytes.error().message();
      auto twice = way.incremental ? doc->save(o) : doc->write_full(o);
      EXPECT_TRUE(twice && *twice == *bytes) << "saving twice gave different bytes";

      auto path = dir.write(v.name + "-" + way.name + ".pdf", *bytes);
      expect_qpdf_clean(path, v.password);
      EXPECT_EQ(pdftotext(path, v.password), text);
      auto info = run(fmt::format("pdfinfo{} {}", password_flag(v.password, "-upw "), quoted(path))).output;
      EXPECT_NE(info.find("Title:           Quillora writer test"), std::string::npos) << info;
      EXPECT_NE(info.find("ModDate:         Tue Nov 14 22:13:20 2023 UTC"), std::string::npos) << info;

      auto reloaded = open(*bytes, v.password);
      ASSERT_TRUE(reloaded) << reloaded.error().message();
      EXPECT_TRUE(reloaded->warnings->empty()) << fmt::format("{}", fmt::join(*reloaded->warnings, "; "));
      if (way.incremental) {
        EXPECT_TRUE(std::equal(original.begin(), original.end(), bytes->begin()));
        EXPECT_EQ(reloaded->revisions->back().is_stream, doc->revisions->back().is_stream);
        EXPECT_EQ(reloaded->revisions->size(), doc->revisions->size() + 1);
      }
    }
  }
}

TEST(WriterRealFiles, PasswordsSetAndRemoved) {
  if (!have_pdf_tools()) GTEST_SKIP() << "qpdf, pdftotext or pdfinfo not installed";
  auto files = reference_files();
  if (files.empty() || files[0].filename() != "libtasn1.pdf") GTEST_SKIP() << "libtasn1.pdf not installed";
  TempDir dir;
  const auto original = read_file(files[0]).value();
  const std::string text = pdftotext(files[0], std::nullopt);

  struct Case {
    crypt::Algorithm algorithm;
    int revision;
  };
  for (const Case& c : {Case{crypt::Algorithm::Rc4_40, 2}, Case{crypt::Algorithm::Rc4_128, 3},
                        Case{crypt::Algorithm::Aes128, 4}, Case{crypt::Algorithm::Aes256, 6}}) {
    SCOPED_TRACE(c.revision);
    auto doc = open(original).value();
    doc.set_encryption(encryption(c.algorithm));
    auto bytes = doc.save(options(true));
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto path = dir.write(fmt::format("r{}.pdf", c.revision), *bytes);
    auto shown = run(fmt::format("qpdf --show-encryption --password=u {}", quoted(path))).output;
    EXPECT_NE(shown.find(fmt::format("R = {}\nP = -3904\n", c.revision)), std::string::npos) << shown;
    expect_qpdf_clean(path, "o");
    EXPECT_EQ(pdftotext(path, "u"), text);
  }

  auto r6 = dir.file("qpdf-r6.pdf");
  ASSERT_EQ(run(fmt::format("qpdf --encrypt u o 256 -- {} {}", quoted(files[0]), quoted(r6))).exit_code, 0);
  auto doc = open(read_file(r6).value(), "u").value();
  doc.remove_encryption();
  auto path = dir.write("removed.pdf", doc.save(options(true)).value());
  EXPECT_EQ(run(fmt::format("qpdf --is-encrypted {}", quoted(path))).exit_code, 2);
  expect_qpdf_clean(path, std::nullopt);
  EXPECT_EQ(pdftotext(path, std::nullopt), text);
}

// ---- Streams placed inside other objects ----

cos::Object stream_of(std::string_view data) { return cos::Object(cos::Stream::create(cos::Dictionary(), data)); }

// Streams as an edit may place them: a dictionary value, an array element,
// a value in the dictionary of a stream that is itself a value, and a trailer
// entry. None of them is an object of its own.
void place_direct_streams(cos::Document& doc) {
  const std::uint32_t root = doc.root_reference().value().number;
  auto catalog = doc.load_object(root).value()->clone();
  cos::Dictionary extra;
  extra.set("S", stream_of("direct"));
  extra.set("A", cos::Object(cos::Array{cos::Object(1), stream_of("element")}));
  extra.set("Outer", cos::Object(cos::Stream::create(dict({{"Thumb", stream_of("inner")}}), "outer")));
  catalog.as_dictionary_mut()->set("Extra", cos::Object(std::move(extra)));
  doc.set_object(root, 0, std::move(catalog));
  doc.trailer.set("Custom", stream_of("in the trailer"));
}

// The data of the stream object a reference leads to, or what stood there.
std::string data_behind(const cos::Document& doc, const cos::Object* value) {
  auto ref = value ? value->as_reference() : std::nullopt;
  if (!ref) return value ? "not a reference: " + cos::to_bytes(*value) : "absent";
  auto object = doc.load_object(ref->number);
  if (!object || !(*object)->as_stream()) return "not a stream object";
  auto data = (*object)->as_stream()->decode_strict();
  return data ? std::string(data->begin(), data->end()) : "undecodable";
}

void expect_streams_are_objects(const cos::Document& out) {
  EXPECT_TRUE(out.warnings->empty()) << fmt::format("{}", *out.warnings);
  auto catalog = out.get_object(out.root_reference().value().number);
  const cos::Object* extra_value = catalog->as_dictionary()->get("Extra");
  ASSERT_TRUE(extra_value && extra_value->as_dictionary());
  const cos::Dictionary& extra = *extra_value->as_dictionary();
  EXPECT_EQ(data_behind(out, extra.get("S")), "direct");
  ASSERT_TRUE(extra.get("A") && extra.get("A")->as_array());
  EXPECT_EQ(data_behind(out, &extra.get("A")->as_array()->at(1)), "element");
  EXPECT_EQ(data_behind(out, extra.get("Outer")), "outer");
  if (auto outer = extra.get("Outer")->as_reference()) {
    auto object = out.get_object(outer->number);
    ASSERT_TRUE(object->as_stream());
    EXPECT_EQ(data_behind(out, object->as_stream()->dict.get("Thumb")), "inner");
  }
  EXPECT_EQ(data_behind(out, out.trailer.get("Custom")), "in the trailer");
}

// Streams can only be indirect objects: both ways of writing give each
// stream found inside another object an object of its own.
TEST(Save, StreamsInsideOtherObjectsBecomeObjectsOfTheirOwn) {
  const bool qpdf = have_tool("qpdf");
  TempDir dir;
  struct Case {
    std::string name;
    std::function<cos::Document()> make;
    bool object_streams;
    std::optional<std::string> password;
  };
  auto encrypted = [] {
    auto doc = graph_document();
    doc.set_encryption(encryption(crypt::Algorithm::Aes256));
    return doc;
  };
  const Case cases[] = {
      {"full with object streams", graph_document, true, std::nullopt},
      {"full with a table", graph_document, false, std::nullopt},
      {"full, encrypted", encrypted, true, "u"},
      {"incremental, table", [] { return open(buffer_of(table_file())).value(); }, true, std::nullopt},
      {"incremental, stream", [] { return open(graph_document().write_full(options(true)).value()).value(); }, true,
       std::nullopt},
      {"incremental, encrypted",
       [&] { return open(encrypted().write_full(options(true)).value(), "u").value(); }, true, "u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = c.make();
    place_direct_streams(doc);
    const auto before = doc.checkpoint();
    auto bytes = doc.save(options(c.object_streams, "D:20240101000000Z"));
    ASSERT_TRUE(bytes) << bytes.error().message();
    EXPECT_EQ(doc.save(options(c.object_streams, "D:20240101000000Z")).value(), *bytes);
    EXPECT_TRUE(before.matches(doc));  // the document still holds its direct streams
    if (c.name.starts_with("incremental")) {
      EXPECT_TRUE(text_of(*bytes).starts_with(text_of(*doc.file)));
    }

    auto out = open(*bytes, c.password);
    ASSERT_TRUE(out) << out.error().message();
    expect_streams_are_objects(*out);
    if (qpdf) expect_qpdf_clean(dir.write("direct-streams.pdf", *bytes), c.password);
  }
}

}  // namespace
