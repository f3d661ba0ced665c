#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "cos/document.hpp"
#include "cos/limits.hpp"
#include "cos/parser.hpp"
#include "document_fixture.hpp"

using namespace quill;
using cos::Object;
using fixture::add_object_stream;
using fixture::open_xref;
using fixture::PdfText;
using fixture::row;

namespace {

std::string text_of(const std::expected<cos::ObjectPtr, cos::Error>& r) {
  if (!r) return "error: " + r.error().message();
  const Object& o = **r;
  if (o.is_null()) return "null";
  if (auto i = o.as_integer()) return std::to_string(*i);
  if (auto* s = o.as_string()) return "(" + s->bytes + ")";
  if (auto* st = o.as_stream()) return "stream " + std::string(st->data.view());
  if (o.is_dictionary()) return "dict";
  return "other";
}

std::uint64_t cached_bytes(const cos::Document& doc) {
  return *doc.object_cache->with_lock([&](cos::ObjectCache::Map& map) {
    std::uint64_t total = 0;
    for (const auto& [n, o] : map) total += o->owned_data_size(doc.file.get());
    return total;
  });
}

bool is_cached(const cos::Document& doc, std::uint32_t number) { return *doc.object_cache->find(number) != nullptr; }

// A file with objects in the file, an indirect /Length, an object stream and
// a cross-reference stream that lists them.
struct Sample {
  PdfText pdf;
  std::uint64_t xref_at = 0;
  Sample() {
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.object(3, "<< /Length 4 0 R >>\nstream\nhello\nendstream");
    pdf.object(4, "5");
    add_object_stream(pdf, 5, {{6, "(six)"}, {7, "<< /A 1 >>"}});
    xref_at = pdf.bytes.size();
    std::vector<PdfText::Row> rows = {{0, 0, 65535}};
    for (std::uint32_t n = 1; n <= 5; ++n) rows.push_back({1, pdf.offsets[n], 0});
    rows.push_back({2, 5, 0});
    rows.push_back({2, 5, 1});
    rows.push_back({1, xref_at, 0});
    pdf.xref_stream(8, rows, "/Size 9 /Root 1 0 R");
    pdf.startxref(xref_at);
  }
};

}  // namespace

TEST(DocumentAccess, LoadsFromTheFileAndObjectStreams) {
  Sample s;
  auto o = open_xref(s.pdf.bytes);
  ASSERT_FALSE(o.error) << o.error->message();
  const cos::Document& doc = o.document;

  struct Case {
    std::uint32_t number;
    std::string expected;
  } cases[] = {
      {0, "null"}, {1, "dict"}, {3, "stream hello"}, {4, "5"}, {6, "(six)"}, {7, "dict"}, {9, "null"}, {500, "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(doc.load_object(c.number)), c.expected) << c.number;

  // Stream data stays a range of the file buffer.
  auto three = doc.get_object(3);
  EXPECT_EQ(three->as_stream()->data.buffer(), doc.file);
  EXPECT_EQ(three->as_stream()->dict.get_integer("Length"), 5);
  // A cache hit hands out the same object.
  EXPECT_EQ(doc.get_object(3), three);

  EXPECT_EQ(doc.root_reference(), (cos::ObjectId{1, 0}));
  EXPECT_EQ(doc.get_dictionary(Object::reference(3))->get_integer("Length"), 5);
  EXPECT_TRUE(doc.get_dictionary(Object::reference(7))->contains_key("A"));
  EXPECT_FALSE(doc.get_dictionary(Object(5)));
  EXPECT_FALSE(doc.get_dictionary(Object::reference(4)));
  EXPECT_EQ(*doc.resolve(Object::reference(6))->as_string(), (cos::String{"six", cos::StringForm::Literal}));
  EXPECT_EQ(doc.resolve(Object(12))->as_integer(), 12);
  EXPECT_EQ(doc.generation_of(6), 0);  // held by an object stream
  EXPECT_EQ(doc.generation_of(0), 65535);
  EXPECT_EQ(doc.object_numbers(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(DocumentAccess, OverlayComesBeforeCacheAndFile) {
  Sample s;
  auto o = open_xref(s.pdf.bytes);
  cos::Document& doc = o.document;
  ASSERT_EQ(text_of(doc.load_object(6)), "(six)");
  ASSERT_TRUE(is_cached(doc, 6));

  doc.overlay.set(6, cos::ObjectSlot::freed(1));
  EXPECT_EQ(text_of(doc.load_object(6)), "null");
  EXPECT_EQ(doc.generation_of(6), 1);
  doc.set_object(6, 1, Object::new_string("new"));
  EXPECT_EQ(text_of(doc.load_object(6)), "(new)");
  EXPECT_EQ(doc.generation_of(6), 1);
  EXPECT_TRUE(is_cached(doc, 6));  // changing an object leaves the caches alone

  doc.overlay.set(2, cos::ObjectSlot::freed(1));
  doc.set_object(20, 0, Object(1));
  EXPECT_EQ(doc.object_numbers(), (std::vector<std::uint32_t>{1, 3, 4, 5, 6, 7, 8, 20}));
}

TEST(DocumentAccess, NestedLoadsStopAtThirtyTwoLevels) {
  // Streams 1..k-1 each take their /Length from the next object; object k is
  // the integer 17. Stream k-1's data holds a false "endstream", so its data
  // shows whether its length was resolved (17 bytes) or searched (4 bytes).
  for (std::uint32_t k : {32u, 33u}) {
    PdfText pdf;
    for (std::uint32_t i = 1; i < k; ++i)
      pdf.object(i, fmt::format("<< /Length {} 0 R >>\nstream\nabc endstream xyz\nendstream", i + 1));
    pdf.object(k, "17");
    auto at = pdf.table(k + 1);
    pdf.startxref(at);
    auto o = open_xref(pdf.bytes);
    ASSERT_FALSE(o.error);
    ASSERT_EQ(text_of(o.document.load_object(1)), "stream abc ");
    bool resolved = k <= static_cast<std::uint32_t>(cos::limits::max_load_depth);
    EXPECT_EQ(text_of(o.document.load_object(k - 1)), resolved ? "stream abc endstream xyz" : "stream abc ") << k;
    EXPECT_EQ(is_cached(o.document, k), resolved) << k;
    // Once nothing is loading, the same object loads normally again.
    EXPECT_EQ(text_of(o.document.load_object(k)), "17");
  }
}

TEST(DocumentAccess, ObjectWhoseLengthIsItselfFallsBackToEndstream) {
  PdfText pdf;
  pdf.object(5, "<< /Length 5 0 R >>\nstream\nabc endstream xyz\nendstream");
  auto at = pdf.table(6);
  pdf.startxref(at);
  auto o = open_xref(pdf.bytes);
  EXPECT_EQ(text_of(o.document.load_object(5)), "stream abc ");
}

TEST(DocumentAccess, WrongOffsetsFallBack) {
  // Object 1 twice in the file; the index points at object 2's header.
  PdfText pdf;
  auto first = pdf.object(1, "(first)");
  pdf.object(2, "(two)");
  pdf.raw("x1 0 obj (not a header) endobj\n1  0 obj (not the needle) endobj\n");
  auto second = pdf.object(1, "(second)");
  auto at = pdf.raw("xref\n0 3\n" + row(0, 65535, 'f') + row(pdf.offsets[2], 0, 'n') + row(pdf.offsets[2], 0, 'n') +
                    "trailer\n<< /Size 3 >>\n");
  pdf.startxref(at);
  auto o = open_xref(pdf.bytes);
  ASSERT_FALSE(o.error);
  // The whole-file search: the later copy wins.
  EXPECT_EQ(text_of(o.document.load_object(1)), "(second)");
  auto found = o.document.find_object_in_file(1);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->first, (cos::ObjectId{1, 0}));
  EXPECT_FALSE(o.document.load_at_offset(1, pdf.offsets[2]));
  EXPECT_TRUE(o.document.load_at_offset(1, second));
  EXPECT_FALSE(o.document.find_object_in_file(9));

  // A header map from the load's scan comes before the search.
  auto h = open_xref(pdf.bytes);
  h.document.header_index = std::make_shared<const cos::HeaderIndex>(cos::HeaderIndex{{1, {first, 0}}});
  EXPECT_EQ(text_of(h.document.load_object(1)), "(first)");

  // Nothing anywhere: MissingObject, not cached.
  PdfText gone;
  gone.object(1, "(one)");
  auto gone_at = gone.raw("xref\n0 3\n" + row(0, 65535, 'f') + row(gone.offsets[1], 0, 'n') +
                          row(gone.offsets[1], 0, 'n') + "trailer\n<< /Size 3 >>\n");
  gone.startxref(gone_at);
  auto g = open_xref(gone.bytes);
  EXPECT_EQ(text_of(g.document.load_object(2)), "error: object 2 is missing");
  EXPECT_FALSE(is_cached(g.document, 2));
  EXPECT_EQ(g.document.get_object(2)->kind(), Object::Kind::Null);
}

TEST(DocumentAccess, OffsetsCountedFromTheHeaderAreRetried) {
  std::string junk(100, '#');
  junk.back() = '\n';
  PdfText pdf(junk + "%PDF-1.7\n");
  pdf.object(1, "(one)");
  auto at = pdf.table(2, "", -100);
  pdf.startxref(at - 100);
  auto o = open_xref(pdf.bytes, 100);
  ASSERT_FALSE(o.error);
  EXPECT_EQ(text_of(o.document.load_object(1)), "(one)");
}

TEST(DocumentAccess, CompressedEntryWithWrongIndexIsFoundByNumber) {
  PdfText pdf;
  add_object_stream(pdf, 5, {{6, "(six)"}, {7, "(seven)"}});
  auto at = pdf.bytes.size();
  pdf.xref_stream(8, {{1, pdf.offsets[5], 0}, {2, 5, 0}, {2, 5, 0}, {2, 5, 9}, {2, 5, 0}},
                  "/Size 10 /Index [5 5]");
  pdf.startxref(at);
  auto o = open_xref(pdf.bytes);
  ASSERT_FALSE(o.error) << o.error->message();
  EXPECT_EQ(text_of(o.document.load_object(6)), "(six)");
  EXPECT_EQ(text_of(o.document.load_object(7)), "(seven)");    // index 0 holds 6
  EXPECT_EQ(text_of(o.document.load_object(8)), "error: object 8 is missing");  // not listed
  EXPECT_EQ(text_of(o.document.load_object(9)), "error: object 9 is missing");  // index 0 and no 9
}

TEST(DocumentAccess, ObjectStreamIndexEntries) {
  auto doc = cos::Document::new_empty();
  auto put = [&](std::uint32_t number, std::string dict, std::string data) {
    doc.set_object(number, 0, Object(cos::Stream::create(cos::Dictionary(), data)));
    cos::Dictionary d;
    cos::parser::Cursor c(dict);
    d = *cos::parser::parse_object(c)->as_dictionary();
    doc.set_object(number, 0, Object(cos::Stream::create(d, data)));
  };
  put(10, "<< /N 5 /First 20 >>", "1 0 2 2 3 -1 4 6 5 8 (a) (b) (c) (d) (e)");
  auto index = doc.object_stream_index(10);
  ASSERT_TRUE(index) << index.error().message();
  const auto& e = (*index)->entries;
  ASSERT_EQ(e.size(), 5u);
  EXPECT_TRUE(e[0] && e[1] && !e[2] && e[3] && e[4]);
  EXPECT_EQ(e[1]->offset, 22u);
  EXPECT_EQ(e[4]->number, 5u);

  // A pair whose second value is a name ends the list; /N as a real counts.
  put(11, "<< /N 4.7 /First 0 >>", "1 0 2 /x 3 0");
  EXPECT_EQ((*doc.object_stream_index(11))->entries.size(), 1u);

  // Offsets at or past the data's end are absent; /First below 0 counts as 0.
  put(12, "<< /N 2 /First -4 >>", "1 0 2 11 ()");
  auto twelve = *doc.object_stream_index(12);
  EXPECT_TRUE(twelve->entries[0]);
  EXPECT_FALSE(twelve->entries[1]);

  // /N is clamped to a million pairs.
  std::string many;
  for (int i = 0; i < 1000005; ++i) many += "0 0 ";
  put(13, "<< /N 99999999 /First 0 >>", many);
  EXPECT_EQ((*doc.object_stream_index(13))->entries.size(), 1000000u);

  // Not a stream: missing.
  doc.set_object(14, 0, Object(1));
  EXPECT_EQ(doc.object_stream_index(14).error().message(), "object 14 is missing");
}

TEST(DocumentAccess, CachesStayWithinTheirBounds) {
  // 1,100 small objects, then 40 strings of 1 MiB, then one of 300 KiB.
  PdfText pdf;
  for (std::uint32_t n = 1; n <= 1100; ++n) pdf.object(n, fmt::format("{}", n));
  std::string mib(1 << 20, 'm');
  for (std::uint32_t n = 1101; n <= 1140; ++n) pdf.object(n, "(" + mib + ")");
  pdf.object(1141, "(" + std::string(300 * 1024, 's') + ")");
  auto at = pdf.table(1142);
  pdf.startxref(at);
  auto o = open_xref(pdf.bytes);
  ASSERT_FALSE(o.error);
  const cos::Document& doc = o.document;

  for (std::uint32_t n = 1; n <= 10; ++n) ASSERT_TRUE(doc.load_object(n));
  ASSERT_TRUE(doc.load_object(1141));  // above the quick limit, well within the total
  EXPECT_EQ(*doc.object_cache->size(), 11u);

  for (std::uint32_t n = 1; n <= 1140; ++n) {
    ASSERT_TRUE(doc.load_object(n));
    ASSERT_LE(*doc.object_cache->size(), cos::limits::object_cache_entries) << n;
    if (n > 1100) {
      ASSERT_LE(cached_bytes(doc), cos::limits::object_cache_bytes) << n;
    }
    ASSERT_TRUE(is_cached(doc, n));  // the object just loaded always stays
  }

  // A walking copy keeps both caches small.
  cos::Document walker = doc.clone();
  EXPECT_EQ(*walker.object_cache->size(), 0u);
  for (std::uint32_t n = 1; n <= 1112; ++n) {  // small objects, then 12 MiB of strings
    ASSERT_TRUE(walker.load_object_cached(n));
    ASSERT_LT(*walker.object_cache->size(), cos::limits::walk_cache_entries) << n;
    ASSERT_LE(cached_bytes(walker), cos::limits::walk_cache_bytes + (1 << 20) + 64) << n;
  }
}

TEST(DocumentAccess, StreamCacheStaysWithinItsBounds) {
  // 300 object streams of one member each.
  PdfText pdf;
  std::vector<PdfText::Row> rows = {{0, 0, 65535}};
  for (std::uint32_t s = 1; s <= 300; ++s) add_object_stream(pdf, s, {{s + 300, fmt::format("{}", s)}});
  for (std::uint32_t s = 1; s <= 300; ++s) rows.push_back({1, pdf.offsets[s], 0});
  for (std::uint32_t s = 1; s <= 300; ++s) rows.push_back({2, s, 0});
  auto at = pdf.bytes.size();
  pdf.xref_stream(601, rows, "/Size 602");
  pdf.startxref(at);
  auto o = open_xref(pdf.bytes);
  ASSERT_FALSE(o.error) << o.error->message();
  for (std::uint32_t n = 301; n <= 600; ++n) {
    ASSERT_EQ(text_of(o.document.load_object(n)), std::to_string(n - 300));
    ASSERT_LE(*o.document.stream_cache->size(), cos::limits::stream_cache_entries);
  }
  cos::Document walker = o.document.clone();
  for (std::uint32_t n = 301; n <= 600; ++n) {
    ASSERT_TRUE(walker.load_object_cached(n));
    ASSERT_LT(*walker.stream_cache->size(), cos::limits::walk_cache_entries);
    ASSERT_EQ(walker.stream_cache_seen, *walker.stream_cache->size());
  }
}

TEST(DocumentAccess, PoisonedLocksAreReported) {
  Sample s;
  auto o = open_xref(s.pdf.bytes);
  cos::Document& doc = o.document;
  doc.set_object(30, 0, Object(30));

  // A holder of the stream cache's lock fails: compressed objects can no
  // longer be loaded, objects in the file still can.
  EXPECT_THROW((void)doc.stream_cache->with_lock([](cos::ObjectStreamCache::Map&) { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_EQ(text_of(doc.load_object(6)), "error: internal lock poisoned");
  EXPECT_EQ(text_of(doc.load_object(4)), "5");
  EXPECT_EQ(text_of(doc.load_object_cached(4)), "5");  // its trimming skips the poisoned cache

  EXPECT_THROW((void)doc.object_cache->with_lock([](cos::ObjectCache::Map&) { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_EQ(text_of(doc.load_object(4)), "error: internal lock poisoned");
  EXPECT_EQ(doc.get_object(4)->kind(), Object::Kind::Null);
  EXPECT_EQ(text_of(doc.load_object(30)), "30");  // the overlay needs no lock
  EXPECT_EQ(doc.object_cache->clear().error().message(), "internal lock poisoned");

  // A clone has locks of its own.
  cos::Document copy = doc.clone();
  EXPECT_EQ(text_of(copy.load_object(6)), "(six)");
}

TEST(DocumentAccess, CopiesShareOrRenewTheCaches) {
  Sample s;
  auto o = open_xref(s.pdf.bytes);
  cos::Document& doc = o.document;
  ASSERT_TRUE(doc.load_object(6));
  cos::Document shallow = doc.shallow_copy();
  cos::Document clone = doc.clone();
  EXPECT_EQ(shallow.object_cache, doc.object_cache);
  EXPECT_EQ(shallow.stream_cache, doc.stream_cache);
  EXPECT_NE(clone.object_cache, doc.object_cache);
  EXPECT_NE(clone.stream_cache, doc.stream_cache);
  EXPECT_EQ(*clone.object_cache->size(), 0u);
  EXPECT_EQ(clone.identity, doc.identity);
  EXPECT_EQ(clone.file, doc.file);
  EXPECT_EQ(clone.xref, doc.xref);

  // Each copy has its own overlay and trailer.
  clone.set_object(6, 0, Object(66));
  clone.trailer.set("Info", Object(1));
  EXPECT_EQ(text_of(doc.load_object(6)), "(six)");
  EXPECT_FALSE(doc.trailer.contains_key("Info"));
}

TEST(DocumentAccess, DetachStreamData) {
  auto doc = cos::Document::new_empty();
  auto foreign = fixture::buffer_of("0123456789");
  struct Case {
    const char* name;
    cos::SharedBytes data;
    bool copied;
    std::string bytes;
  } cases[] = {
      {"part of a foreign buffer", cos::SharedBytes(foreign, 2, 5), true, "234"},
      {"invalid range", cos::SharedBytes(foreign, 5, 2), true, ""},
      {"whole foreign buffer", cos::SharedBytes(foreign), false, "0123456789"},
  };
  for (const auto& c : cases) {
    Object detached = doc.detach_stream_data(Object(cos::Stream(cos::Dictionary(), c.data)));
    const auto& data = detached.as_stream()->data;
    EXPECT_EQ(data.buffer() != foreign, c.copied) << c.name;
    EXPECT_EQ(data.view(), c.bytes) << c.name;
    if (c.copied) {
      EXPECT_EQ(data.buffer()->size(), c.bytes.size()) << c.name;
    }
  }
  // A range of the document's own file stays one.
  Sample s;
  auto o = open_xref(s.pdf.bytes);
  Object three = *o.document.get_object(3);
  EXPECT_EQ(o.document.detach_stream_data(three).as_stream()->data.buffer(), o.document.file);
  EXPECT_TRUE(o.document.detach_stream_data(Object(7)).eq(Object(7)));

  // Stored objects are detached.
  doc.set_object(9, 0, Object(cos::Stream(cos::Dictionary(), cos::SharedBytes(foreign, 2, 5))));
  EXPECT_NE((*doc.load_object(9))->as_stream()->data.buffer(), foreign);
}

TEST(DocumentAccess, HostileFileWithEveryOffsetWrongLoadsInBoundedTime) {
  // 100,000 objects whose index entries all point at object 1's header; half
  // of them are streams without endstream.
  constexpr std::uint32_t count = 100000;
  PdfText pdf;
  for (std::uint32_t n = 1; n <= count; ++n) {
    if (n % 2)
      pdf.object(n, fmt::format("<< /Length {} 0 R >>\nstream\ndata", n + 1));
    else
      pdf.object(n, fmt::format("({})", n));
  }
  std::string table = fmt::format("xref\n0 {}\n", count + 1) + row(0, 65535, 'f');
  for (std::uint32_t n = 1; n <= count; ++n) table += row(pdf.offsets[1], 0, 'n');
  auto at = pdf.raw(table + fmt::format("trailer\n<< /Size {} >>\n", count + 1));
  pdf.startxref(at);
  auto o = open_xref(pdf.bytes);
  ASSERT_FALSE(o.error);
  std::size_t loaded = 0;
  for (std::uint32_t n = 1; n <= count; ++n) {
    auto r = o.document.load_object(n);
    if (n % 2) {
      ASSERT_FALSE(r) << n;
      ASSERT_TRUE(r.error().message().starts_with(fmt::format("object {} could not be read: ", n)))
          << r.error().message();
    } else {
      ASSERT_TRUE(r) << n;
      ASSERT_EQ(r->get()->as_string()->bytes, std::to_string(n));
      ++loaded;
    }
  }
  EXPECT_EQ(loaded, count / 2);
}

TEST(DocumentAccess, ThreadsLoadWhileTheCachesTrim) {
  // 3,000 objects in the file and 3,000 in 300 object streams: more than
  // either cache holds, so threads evict each other's entries.
  PdfText pdf;
  std::vector<PdfText::Row> rows = {{0, 0, 65535}};
  for (std::uint32_t n = 1; n <= 3000; ++n) pdf.object(n, fmt::format("({})", n));
  for (std::uint32_t s = 0; s < 300; ++s) {
    std::vector<std::pair<std::uint32_t, std::string>> members;
    for (std::uint32_t i = 0; i < 10; ++i) members.emplace_back(3301 + s * 10 + i, fmt::format("({})", 3301 + s * 10 + i));
    add_object_stream(pdf, 3001 + s, members);
  }
  for (std::uint32_t n = 1; n <= 3300; ++n) rows.push_back({1, pdf.offsets[n], 0});
  for (std::uint32_t n = 3301; n <= 6300; ++n) rows.push_back({2, 3001 + (n - 3301) / 10, (n - 3301) % 10});
  auto at = pdf.bytes.size();
  pdf.xref_stream(6301, rows, "/Size 6302");
  pdf.startxref(at);
  auto o = open_xref(pdf.bytes);
  ASSERT_FALSE(o.error) << o.error->message();
  const cos::Document& doc = o.document;

  std::atomic<int> wrong{0};
  std::atomic<bool> over_bounds{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 15; ++t) {
    threads.emplace_back([&, t] {
      for (std::uint32_t k = 0; k < 6300; ++k) {
        std::uint32_t n = 1 + (k * 7 + static_cast<std::uint32_t>(t) * 409) % 6300;
        if (n > 3000 && n <= 3300) continue;  // the object streams themselves
        auto r = doc.load_object(n);
        if (!r || !(*r)->as_string() || (*r)->as_string()->bytes != std::to_string(n)) ++wrong;
        if (*doc.object_cache->size() > cos::limits::object_cache_entries ||
            *doc.stream_cache->size() > cos::limits::stream_cache_entries)
          over_bounds = true;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_FALSE(over_bounds.load());
}

// ---- Real files ----

namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::filesystem::path> real_files() {
  std::vector<std::filesystem::path> out;
  for (const char* p :
       {"/usr/share/doc/libtasn1-doc/libtasn1.pdf", "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf"})
    if (std::filesystem::exists(p)) out.emplace_back(p);
  return out;
}

}  // namespace

TEST(DocumentAccessReal, FifteenThreadsLoadWhatOneThreadLoads) {
  auto files = real_files();
  if (files.empty()) GTEST_SKIP() << "libtasn1.pdf not installed";
  auto o = open_xref(read_file(files.front()));
  ASSERT_FALSE(o.error);
  const cos::Document& shared = o.document;
  auto numbers = shared.object_numbers();
  ASSERT_GT(numbers.size(), 100u);

  // The reference: a separate reading on this thread alone.
  auto single = open_xref(read_file(files.front()));
  std::vector<cos::ObjectPtr> expected;
  for (auto n : numbers) {
    auto r = single.document.load_object(n);
    ASSERT_TRUE(r) << n << ": " << r.error().message();
    expected.push_back(*r);
  }

  std::atomic<int> mismatches{0};
  std::atomic<bool> over_bounds{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 15; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t k = 0; k < numbers.size(); ++k) {
        std::size_t i = (k + static_cast<std::size_t>(t) * 37) % numbers.size();
        auto r = shared.load_object(numbers[i]);
        if (!r || !(*r)->eq(*expected[i])) ++mismatches;
        if (*shared.object_cache->size() > cos::limits::object_cache_entries ||
            *shared.stream_cache->size() > cos::limits::stream_cache_entries)
          over_bounds = true;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_FALSE(over_bounds.load());
  EXPECT_LE(cached_bytes(shared), cos::limits::object_cache_bytes);
}

namespace {

std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
  }
  return out;
}

// Equal as qpdf shows objects: numbers by value, strings by bytes,
// dictionaries without order and without null entries.
bool same_as_qpdf(const Object& ours, const Object& theirs) {
  if (ours.is_number() && theirs.is_number()) {
    double a = *ours.as_number(), b = *theirs.as_number();
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(a));
  }
  if (ours.kind() != theirs.kind()) return false;
  if (auto* s = ours.as_string()) return s->bytes == theirs.as_string()->bytes;
  if (auto* a = ours.as_array()) {
    const auto& b = *theirs.as_array();
    if (a->size() != b.size()) return false;
    for (std::size_t i = 0; i < a->size(); ++i)
      if (!same_as_qpdf((*a)[i], b[i])) return false;
    return true;
  }
  if (auto* d = ours.as_dictionary()) {
    const auto& e = *theirs.as_dictionary();
    std::size_t ours_count = 0;
    for (const auto& entry : d->entries()) {
      if (entry.value.is_null() || entry.key == "Length") continue;
      ++ours_count;
      const Object* other = e.get(entry.key);
      if (!other || !same_as_qpdf(entry.value, *other)) return false;
    }
    std::size_t theirs_count = 0;
    for (const auto& entry : e.entries())
      if (!entry.value.is_null() && entry.key != "Length") ++theirs_count;
    return ours_count == theirs_count;
  }
  return ours.eq(theirs);
}

}  // namespace

TEST(DocumentAccessReal, ObjectsAndStreamsAgreeWithQpdf) {
  if (std::system("qpdf --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf not installed";
  auto files = real_files();
  if (files.empty()) GTEST_SKIP() << "libtasn1.pdf and shared-mime-info-spec.pdf not installed";
  auto temp = std::filesystem::temp_directory_path() / fmt::format("quill-objects-{}", ::getpid());
  for (const auto& file : files) {
    std::filesystem::create_directories(temp);
    auto o = open_xref(read_file(file));
    ASSERT_FALSE(o.error);
    const cos::Document& doc = o.document;
    auto numbers = doc.object_numbers();
    std::string list;
    for (auto n : numbers) list += fmt::format("{}\n", n);
    {
      std::ofstream(temp / "numbers") << list;
    }
    // One qpdf per object, eight at a time: its text form and decoded data.
    run(fmt::format("cd '{0}' && xargs -P 8 -I N sh -c \"qpdf --show-object=N '{1}' > N.obj 2>/dev/null; "
                    "qpdf --show-object=N --filtered-stream-data '{1}' > N.data 2>/dev/null || rm -f N.data\" "
                    "< numbers",
                    temp.string(), file.string()));
    std::size_t streams_compared = 0;
    for (auto n : numbers) {
      auto loaded = doc.load_object(n);
      ASSERT_TRUE(loaded) << file << " object " << n << ": " << loaded.error().message();
      std::string text = read_file(temp / fmt::format("{}.obj", n));
      static constexpr std::string_view stream_prefix = "Object is stream.  Dictionary:\n";
      bool is_stream = text.starts_with(stream_prefix);
      if (is_stream) text.erase(0, stream_prefix.size());
      cos::parser::Cursor cursor(text);
      auto theirs = cos::parser::parse_object(cursor);
      ASSERT_TRUE(theirs) << file << " object " << n << ": " << text;
      ASSERT_EQ((*loaded)->is_stream(), is_stream) << file << " object " << n;
      const Object mine = is_stream ? Object((*loaded)->as_stream()->dict) : **loaded;
      EXPECT_TRUE(same_as_qpdf(mine, *theirs)) << file << " object " << n << ": " << text;

      if (!is_stream) continue;
      bool decodable = true;
      for (const auto& step : (*loaded)->as_stream()->filter_chain()) {
        using Kind = filters::Filter::Kind;
        Kind k = step.filter.kind;
        decodable = decodable && (k == Kind::FlateDecode || k == Kind::LZWDecode || k == Kind::ASCIIHexDecode ||
                                  k == Kind::ASCII85Decode || k == Kind::RunLengthDecode);
      }
      auto data_path = temp / fmt::format("{}.data", n);
      if (!decodable || !std::filesystem::exists(data_path)) continue;
      auto decoded = (*loaded)->as_stream()->decode_strict();
      ASSERT_TRUE(decoded) << file << " object " << n << ": " << decoded.error().message();
      std::string expected = read_file(data_path);
      EXPECT_TRUE(std::string(decoded->begin(), decoded->end()) == expected) << file << " object " << n;
      ++streams_compared;
    }
    EXPECT_GT(streams_compared, 10u) << file;
    std::filesystem::remove_all(temp);
  }
}
