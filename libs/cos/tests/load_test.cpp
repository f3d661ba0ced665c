#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cos/document.hpp"
#include "cos/encryption.hpp"
#include "cos/repair.hpp"
#include "cos/text_string.hpp"
#include "document_fixture.hpp"
#include "load_fixture.hpp"

using namespace quill;
using fixture::PdfText;
using load_fixture::buffer_of;
using load_fixture::quoted;
using load_fixture::run;
using load_fixture::TempDir;
namespace fs = std::filesystem;

namespace {

using Warnings = std::vector<std::string>;

std::expected<cos::Document, cos::Error> load(std::string_view bytes,
                                              cos::SecuritySource source = cos::SecuritySource::none()) {
  return cos::Document::load(buffer_of(bytes), std::move(source));
}

std::string error_text(const std::expected<cos::Document, cos::Error>& loaded) {
  return loaded ? std::string("opened") : loaded.error().message();
}

// Catalog 1, pages 2 and a string 3 behind a classic table.
std::string small_file(std::string prefix = "%PDF-1.7\n", std::string_view trailer_extra = "",
                       std::string_view catalog = "<< /Type /Catalog /Pages 2 0 R >>") {
  PdfText pdf(std::move(prefix));
  pdf.object(1, catalog);
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.object(3, "(three)");
  auto at = pdf.table(4, trailer_extra);
  pdf.startxref(at);
  return pdf.bytes;
}

const std::string unreadable_prefix = "cross-reference data unreadable (";
const std::string catalog_warning = "cross-reference data does not lead to a valid catalog; rebuilding from object headers";

}  // namespace

TEST(Load, WellFormedFileOpensWithoutWarningsOnItsOwnBuffer) {
  std::string bytes = small_file();
  auto buffer = buffer_of(bytes);
  auto first = cos::Document::load(buffer, cos::SecuritySource::none());
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_TRUE(first->warnings->empty());
  EXPECT_EQ(first->version, "1.7");
  EXPECT_EQ(first->header_offset, 0u);
  EXPECT_EQ(first->file, buffer);  // the very buffer, not a copy
  EXPECT_FALSE(first->xref->table.is_rebuilt());
  EXPECT_EQ(first->revisions->size(), 1u);
  EXPECT_TRUE(first->header_index->empty());  // no reason to scan
  EXPECT_EQ(first->get_object(3)->as_string()->bytes, "three");
  EXPECT_EQ(first->next_number_hint, 4u);
  EXPECT_EQ(first->decode_limit, cos::limits::decode_limit);

  auto second = cos::Document::load(buffer, cos::SecuritySource::with_password("ignored"));
  ASSERT_TRUE(second);
  EXPECT_NE(first->identity, second->identity);
  EXPECT_NE(first->object_cache, second->object_cache);

  auto limited = cos::Document::load(buffer, cos::SecuritySource::none(), 268435456);
  ASSERT_TRUE(limited);
  EXPECT_EQ(limited->decode_limit, 268435456u);
  EXPECT_EQ(cos::Document::load(buffer, cos::SecuritySource::none(), ~0ULL)->decode_limit, cos::limits::decode_limit);
}

TEST(Load, HeaderVersionAndPosition) {
  struct Case {
    std::string name;
    std::string prefix;  // before the objects
    std::string version;
    std::uint64_t offset;
    bool missing_warning;
  };
  const std::vector<Case> cases = {
      {"plain", "%PDF-1.7\n", "1.7", 0, false},
      {"two", "%PDF-2.0\r\n", "2.0", 0, false},
      {"three bytes only", "%PDF-1.10\n", "1.1", 0, false},
      {"trimmed", "%PDF-1\n\n", "1", 0, false},
      {"leading space", "%PDF- 1.6\n", "1.", 0, false},
      {"invalid utf-8", "%PDF-\xff" "1.\n", "\xef\xbf\xbd" "1.", 0, false},
      {"junk before", std::string(200, 'j') + "%PDF-1.6\n", "1.6", 200, false},
      {"last place", std::string(1019, 'j') + "%PDF-1.5\n", "1.5", 1019, false},
      {"too late", std::string(1020, 'j') + "%PDF-1.5\n", "1.4", 0, true},
  };
  for (const Case& c : cases) {
    auto doc = load(small_file(c.prefix));
    ASSERT_TRUE(doc) << c.name << ": " << doc.error().message();
    EXPECT_EQ(doc->version, c.version) << c.name;
    EXPECT_EQ(doc->header_offset, c.offset) << c.name;
    bool warned = !doc->warnings->empty() &&
                  doc->warnings->front() == "the %PDF- header is missing; reading the file as PDF 1.4";
    EXPECT_EQ(warned, c.missing_warning) << c.name;
    EXPECT_EQ(doc->get_object(3)->as_string()->bytes, "three") << c.name;
  }

  // A marker at the very end gives the empty version.
  std::string body = small_file("");
  auto at_end = load(body + "%PDF-");
  ASSERT_TRUE(at_end) << at_end.error().message();
  EXPECT_EQ(at_end->version, "");
  EXPECT_EQ(at_end->header_offset, body.size());
}

TEST(Load, NotAPdfFile) {
  for (std::string bytes : {std::string(), std::string("%PDF"), std::string("obj"),
                            std::string("plain text without any marker\n"), std::string(5000, ' ') + " obj"}) {
    auto doc = load(bytes);
    ASSERT_FALSE(doc) << bytes;
    EXPECT_TRUE(doc.error().is<cos::Error::NotPdf>());
    EXPECT_EQ(doc.error().message(), "not a PDF file (no %PDF- header)");
  }
  // Four bytes " obj": a PDF by the fallback, but without any object header.
  auto bare = load(" obj");
  EXPECT_EQ(error_text(bare), "no objects found");
  auto null_buffer = cos::Document::load(nullptr, cos::SecuritySource::none());
  EXPECT_FALSE(null_buffer);
}

TEST(Load, UnreadableCrossReferenceDataIsRebuiltWithTwoWarnings) {
  std::string bytes = small_file();
  bytes.replace(bytes.rfind("startxref"), 9, "startxrex");
  auto doc = load(bytes);
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_EQ(*doc->warnings,
            (Warnings{fmt::format("cross-reference data unreadable (syntax error at byte {}: no startxref); "
                                  "rebuilding from object headers",
                                  bytes.size()),
                      "rebuilt cross-reference index from 3 object headers"}));
  EXPECT_TRUE(doc->xref->table.is_rebuilt());
  EXPECT_TRUE(doc->revisions->empty());
  EXPECT_EQ(doc->get_object(3)->as_string()->bytes, "three");
  EXPECT_EQ(doc->next_number_hint, 4u);

  // Header missing too: the warnings in the order they arise.
  std::string headless = small_file("");
  headless.replace(headless.rfind("startxref"), 9, "startxrex");
  auto doc2 = load(headless);
  ASSERT_TRUE(doc2) << doc2.error().message();
  ASSERT_EQ(doc2->warnings->size(), 3u);
  EXPECT_EQ(doc2->warnings->at(0), "the %PDF- header is missing; reading the file as PDF 1.4");
  EXPECT_TRUE(doc2->warnings->at(1).starts_with(unreadable_prefix));
  EXPECT_EQ(doc2->version, "1.4");
}

TEST(Load, CatalogCheck) {
  // /Root names a dictionary with /Pages but no /Type: accepted as it is.
  auto untyped = load(small_file("%PDF-1.7\n", "", "<< /Pages 2 0 R >>"));
  ASSERT_TRUE(untyped);
  EXPECT_TRUE(untyped->warnings->empty());

  // /Type /Pages without a /Pages key fails the check; the file is rebuilt.
  auto pages = load(small_file("%PDF-1.7\n", "", "<< /Type /Pages /Kids [] >>"));
  ASSERT_TRUE(pages) << pages.error().message();
  EXPECT_EQ(*pages->warnings, (Warnings{catalog_warning, "rebuilt cross-reference index from 3 object headers"}));
  EXPECT_TRUE(pages->xref->table.is_rebuilt());

  // A trailer whose /Root leads nowhere: the first catalog by number is used.
  PdfText pdf;
  pdf.object(1, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.object(4, "<< /Type /Catalog /Pages 1 0 R >>", 3);
  pdf.object(6, "<< /Type /Catalog /Pages 1 0 R >>");
  auto at = pdf.raw("xref\n0 0\ntrailer\n<< /Size 7 /Root 9 0 R >>\n");
  pdf.startxref(at);
  auto fallback = load(pdf.bytes);
  ASSERT_TRUE(fallback) << fallback.error().message();
  // The table lists nothing in use, so the failed check does not warn.
  EXPECT_EQ(*fallback->warnings, (Warnings{"rebuilt cross-reference index from 3 object headers"}));
  EXPECT_EQ(fallback->root_reference(), (cos::ObjectId{4, 3}));
  EXPECT_EQ(fallback->trailer.size(), 1u);
  // The hint comes from the highest number and /Size of the new trailer.
  EXPECT_EQ(fallback->next_number_hint, 7u);
}

TEST(Load, ObjectZeroInUseKeepsTheScannedHeaders) {
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  auto at = pdf.raw(fmt::format("xref\n0 3\n{}{}{}trailer\n<< /Size 3 /Root 1 0 R >>\n", fixture::row(9, 0, 'n'),
                                fixture::row(pdf.offsets[1], 0, 'n'), fixture::row(pdf.offsets[2], 0, 'n')));
  pdf.startxref(at);
  auto doc = load(pdf.bytes);
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_TRUE(doc->warnings->empty());
  EXPECT_EQ(doc->header_index->size(), 2u);
  EXPECT_FALSE(doc->xref->table.is_rebuilt());
}

TEST(Load, AllocationHintFromSize) {
  struct Case {
    const char* size;
    std::uint32_t hint;
    bool warned;
  };
  const Case cases[] = {
      {"12", 12, false},       {"12.0", 12, false},        {"12.5", 4, false},       {"-5", 4, false},
      {"/Twelve", 4, false},   {"2", 4, false},            {"4294967294", 4294967294u, false},
      {"4294967295", 4294967295u, true}, {"4294967296.0", 4294967295u, true}, {"99999999999999", 4294967295u, true},
  };
  for (const Case& c : cases) {
    PdfText pdf;
    pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    pdf.object(3, "(three)");
    // A /Size that does not cover the listed numbers makes the index a map.
    auto at = pdf.table(4);
    std::string bytes = pdf.bytes;
    bytes.replace(bytes.find("/Size 4"), 7, fmt::format("/Size {}", c.size));
    bytes += fmt::format("startxref\n{}\n%%EOF\n", at);
    auto doc = load(bytes);
    ASSERT_TRUE(doc) << c.size << ": " << doc.error().message();
    EXPECT_EQ(doc->next_number_hint, c.hint) << c.size;
    Warnings expected;
    if (c.warned) expected.push_back("exhausted trailer /Size; new objects use unused object numbers");
    EXPECT_EQ(*doc->warnings, expected) << c.size;
    if (c.warned) {
      // New objects take the lowest unused numbers.
      EXPECT_EQ(doc->add_object(cos::Object(1)), 4u);
      EXPECT_EQ(doc->add_object(cos::Object(2)), 5u);
    }
  }
}

TEST(Load, ExhaustedObjectNumberIsDroppedFromARebuiltIndex) {
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.object(4294967295u, "(last)");
  pdf.raw("trailer\n<< /Root 1 0 R >>\n%%EOF\n");
  auto doc = load(pdf.bytes);
  ASSERT_TRUE(doc) << doc.error().message();
  ASSERT_EQ(doc->warnings->size(), 3u);
  EXPECT_EQ(doc->warnings->at(1), "rebuilt cross-reference index from 3 object headers");
  EXPECT_EQ(doc->warnings->at(2), "skipped exhausted xref object number 4294967295");
  EXPECT_FALSE(doc->xref_entry(4294967295u));
  EXPECT_EQ(doc->next_number_hint, 3u);
}

// ---- Real files, damaged on purpose ----

namespace {

bool have_libtasn1() { return fs::exists(load_fixture::libtasn1); }

}  // namespace

TEST(LoadDamaged, RenamedStartxrefInATableCopy) {
  if (!have_libtasn1()) GTEST_SKIP() << "libtasn1.pdf is not installed";
  if (!load_fixture::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  ASSERT_TRUE(run(fmt::format("qpdf --object-streams=disable {} {}", quoted(load_fixture::libtasn1),
                              quoted(dir / "table.pdf"))));
  std::string bytes = load_fixture::read_file(dir / "table.pdf");
  auto shown = run(fmt::format("qpdf --show-xref {}", quoted(dir / "table.pdf")));
  ASSERT_TRUE(shown);
  std::size_t in_use = 0;
  for (std::size_t at = shown->find("uncompressed"); at != std::string::npos; at = shown->find("uncompressed", at + 1))
    ++in_use;

  bytes.replace(bytes.rfind("startxref"), 9, "startXref");
  auto doc = load(bytes);
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_EQ(*doc->warnings,
            (Warnings{fmt::format("cross-reference data unreadable (syntax error at byte {}: no startxref); "
                                  "rebuilding from object headers",
                                  bytes.size()),
                      fmt::format("rebuilt cross-reference index from {} object headers", in_use)}));
  EXPECT_EQ(load_fixture::page_count(*doc), 36);
}

TEST(LoadDamaged, CutTailFallsBackToTheCatalog) {
  if (!have_libtasn1()) GTEST_SKIP() << "libtasn1.pdf is not installed";
  std::string bytes = load_fixture::read_file(load_fixture::libtasn1);
  bytes.resize(bytes.size() - 60);
  auto doc = load(bytes);
  ASSERT_TRUE(doc) << doc.error().message();
  ASSERT_EQ(doc->warnings->size(), 2u);
  EXPECT_TRUE(doc->warnings->at(0).starts_with(unreadable_prefix));
  EXPECT_TRUE(doc->warnings->at(1).starts_with("rebuilt cross-reference index from "));
  // No trailer survived: the trailer holds the catalog alone.
  EXPECT_EQ(doc->trailer.size(), 1u);
  EXPECT_EQ(load_fixture::page_count(*doc), 36);
}

TEST(LoadDamaged, JunkBeforeTheHeader) {
  if (!have_libtasn1()) GTEST_SKIP() << "libtasn1.pdf is not installed";
  std::string bytes = std::string(200, '#') + load_fixture::read_file(load_fixture::libtasn1);
  auto doc = load(bytes);
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_EQ(doc->version, "1.5");
  EXPECT_EQ(doc->header_offset, 200u);
  ASSERT_FALSE(doc->warnings->empty());
  for (const auto& w : *doc->warnings) EXPECT_TRUE(w.ends_with("retrying relative to the header")) << w;
  EXPECT_EQ(load_fixture::page_count(*doc), 36);
}

TEST(LoadDamaged, TextFileIsNoPdf) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += fmt::format("line {} of a plain text file\n", i);
  EXPECT_EQ(error_text(load(text)), "not a PDF file (no %PDF- header)");
}

TEST(LoadDamaged, EncryptedFileWithBrokenStartxref) {
  if (!have_libtasn1()) GTEST_SKIP() << "libtasn1.pdf is not installed";
  if (!load_fixture::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  // A table file, and one whose pages sit in encrypted object streams: the
  // rebuild meets those before it knows the key.
  for (const char* options : {"--object-streams=disable --encrypt u o 128 --use-aes=y", "--encrypt u o 256"}) {
    SCOPED_TRACE(options);
    auto copy = dir / "enc.pdf";
    ASSERT_TRUE(run(fmt::format("qpdf {} -- {} {}", options, quoted(load_fixture::libtasn1), quoted(copy))));
    auto shown = run(fmt::format("qpdf --password=u --show-xref {}", quoted(copy)));
    ASSERT_TRUE(shown);
    std::size_t objects = static_cast<std::size_t>(std::count(shown->begin(), shown->end(), '\n'));

    std::string bytes = load_fixture::read_file(copy);
    bytes.replace(bytes.rfind("startxref"), 9, "startXref");
    auto doc = load(bytes, cos::SecuritySource::with_password("u"));
    ASSERT_TRUE(doc) << doc.error().message();
    ASSERT_EQ(doc->warnings->size(), 2u);
    EXPECT_EQ(doc->warnings->at(1), fmt::format("rebuilt cross-reference index from {} object headers", objects));
    EXPECT_TRUE(doc->security[0]);
    EXPECT_EQ(load_fixture::page_count(*doc), 36);
    EXPECT_EQ(error_text(load(bytes)), "the document is protected by a password");

    auto expected = load_fixture::qpdf_filtered_streams(copy, "u");
    ASSERT_TRUE(expected);
    for (const auto& [number, data] : *expected) {
      auto object = doc->load_object(number);
      ASSERT_TRUE(object && (*object)->as_stream()) << number;
      EXPECT_EQ(load_fixture::generalized_data(*(*object)->as_stream()), data) << "stream " << number;
    }
  }
}

// ---- The corpus ----

namespace {

// "file" -> "password" from the pdf.js manifest (JSON escapes decoded).
std::map<std::string, std::string> manifest_passwords(const fs::path& manifest) {
  std::map<std::string, std::string> out;
  std::string text = load_fixture::read_file(manifest);
  std::string file;
  auto value_at = [&](std::size_t at) {
    std::string v;
    for (std::size_t i = at; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] == '\\' && i + 1 < text.size()) {
        char e = text[++i];
        if (e == 'u' && i + 4 < text.size()) {
          char32_t c = static_cast<char32_t>(std::stoul(text.substr(i + 1, 4), nullptr, 16));
          cos::append_utf8(v, c);
          i += 4;
        } else {
          v.push_back(e);
        }
      } else {
        v.push_back(text[i]);
      }
    }
    return v;
  };
  for (std::size_t at = 0; at < text.size();) {
    std::size_t f = text.find("\"file\": \"", at);
    std::size_t p = text.find("\"password\": \"", at);
    if (f == std::string::npos && p == std::string::npos) break;
    if (p == std::string::npos || (f != std::string::npos && f < p)) {
      file = value_at(f + 9);
      at = f + 9;
    } else {
      auto slash = file.rfind('/');
      out[slash == std::string::npos ? file : file.substr(slash + 1)] = value_at(p + 13);
      at = p + 13;
    }
  }
  return out;
}

bool is_expected_failure(const cos::Error& e) {
  if (e.is<cos::Error::NotPdf>() || e.is<cos::Error::PasswordRequired>() || e.is<cos::Error::WrongPassword>() ||
      e.is<cos::Error::UnsupportedSecurity>())
    return true;
  std::string m = e.message();
  return m == "no objects found" || m == "no document catalog found";
}

}  // namespace

TEST(LoadCorpus, EveryFileOpensOrFailsClearlyAndEveryObjectLoads) {
  const fs::path corpus = QUILL_CORPUS_DIR;
  if (!fs::exists(corpus)) GTEST_SKIP() << "the corpus is not available";
  auto passwords = manifest_passwords(corpus / "pdfjs" / "manifest.json");
  ASSERT_GE(passwords.size(), 3u);
  // Only ASCII and Latin letters in these; the needed texts come through.
  EXPECT_EQ(passwords["saslprep-r6.pdf"], "S\xC2\xAASL\xC2\xADprep");

  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(corpus))
    if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 100u);

  std::size_t opened = 0;
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    std::string name = path.filename().string();
    auto known = passwords.find(name);
    auto source = known == passwords.end() ? cos::SecuritySource::none()
                                           : cos::SecuritySource::with_password(known->second);
    auto doc = cos::Document::load(buffer_of(load_fixture::read_file(path)), std::move(source));
    if (!doc) {
      EXPECT_TRUE(is_expected_failure(doc.error())) << doc.error().message();
      EXPECT_EQ(known, passwords.end()) << "a file with a known password must open: " << doc.error().message();
      continue;
    }
    ++opened;
    cos::Document walker = doc->clone();
    for (std::uint32_t number : walker.object_numbers()) {
      auto object = walker.load_object_cached(number);
      if (!object) continue;
      if (const cos::Stream* stream = (*object)->as_stream()) (void)stream->decode_lenient(64 << 20);
    }
  }
  EXPECT_GT(opened, files.size() * 9 / 10);
}

TEST(LoadCorpus, SampleFilesPageCounts) {
  const fs::path samples = fs::path(QUILL_CORPUS_DIR) / "sample-files";
  if (!fs::exists(samples / "files.json")) GTEST_SKIP() << "the sample files are not available";
  std::string index = load_fixture::read_file(samples / "files.json");
  std::size_t checked = 0;
  for (std::size_t at = index.find("\"path\": \""); at != std::string::npos;
       at = index.find("\"path\": \"", at + 1)) {
    std::size_t from = at + 9;
    std::string path = index.substr(from, index.find('"', from) - from);
    std::size_t pages_at = index.find("\"pages\": ", from);
    std::size_t next = index.find("\"path\": \"", from);
    if (pages_at == std::string::npos || (next != std::string::npos && pages_at > next)) continue;
    std::int64_t pages = std::stoll(index.substr(pages_at + 9));
    if (!fs::exists(samples / path)) continue;
    auto doc = cos::Document::load(buffer_of(load_fixture::read_file(samples / path)), cos::SecuritySource::none());
    if (!doc) {
      EXPECT_TRUE(doc.error().is<cos::Error::PasswordRequired>()) << path << ": " << doc.error().message();
      continue;
    }
    // qpdf is the judge where it is installed: files.json counts the pages of
    // one file whose page tree is missing.
    if (load_fixture::have_tool("qpdf")) {
      auto shown = run(fmt::format("qpdf --show-npages {}", quoted(samples / path)));
      if (shown) pages = std::stoll(*shown);
    }
    EXPECT_EQ(load_fixture::page_count(*doc).value_or(0), pages) << path;
    ++checked;
  }
  EXPECT_GT(checked, 20u);
}

// Truncated and bit-flipped copies of a real file: every load ends in a
// document or one of the loader's errors, and every object then loads or
// fails as a value (the sanitizers watch the rest).
TEST(LoadCorpus, MutatedCopiesOpenOrFailCleanly) {
  if (!have_libtasn1()) GTEST_SKIP() << "libtasn1.pdf is not installed";
  std::vector<std::string> originals = {load_fixture::read_file(load_fixture::libtasn1)};
  TempDir dir;
  if (load_fixture::have_tool("qpdf") &&
      run(fmt::format("qpdf --object-streams=disable --encrypt '' o 128 --use-aes=y -- {} {}",
                      quoted(load_fixture::libtasn1), quoted(dir / "aes.pdf"))))
    originals.push_back(load_fixture::read_file(dir / "aes.pdf"));
  auto walk = [](const std::string& bytes) {
    auto doc = load(bytes);
    if (!doc) {
      EXPECT_TRUE(is_expected_failure(doc.error())) << doc.error().message();
      return;
    }
    cos::Document walker = doc->clone();
    for (std::uint32_t number : walker.object_numbers()) {
      auto object = walker.load_object_cached(number);
      if (object && (*object)->as_stream()) (void)(*object)->as_stream()->decode_lenient(16 << 20);
    }
  };
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (std::size_t k = 0; k < originals.size(); ++k) {
    const std::string& original = originals[k];
    // The encrypted copy is slower to walk; fewer copies of it.
    const int points = k == 0 ? 100 : 30;
    const int copies = k == 0 ? 40 : 12;
    for (int i = 1; i <= points; ++i) {
      SCOPED_TRACE(fmt::format("cut at {}", original.size() * i / (points + 1)));
      walk(original.substr(0, original.size() * i / (points + 1)));
    }
    for (int copy = 0; copy < copies; ++copy) {
      std::string bytes = original;
      for (int flip = 0; flip < 20; ++flip) bytes[next() % bytes.size()] = static_cast<char>(next());
      SCOPED_TRACE(fmt::format("flipped copy {}", copy));
      walk(bytes);
    }
  }
}
