#include "cos/writer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include <fmt/format.h>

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

}  // namespace
