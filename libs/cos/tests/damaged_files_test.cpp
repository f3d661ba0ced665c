// Real and damaged files whose cross-reference data, filters or encryption
// mislead a plain reading: what opens, what it shows, and what a save of it
// gives to qpdf and pdftotext.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "cos/document.hpp"
#include "cos/encryption.hpp"
#include "cos/writer.hpp"
#include "document_fixture.hpp"
#include "load_fixture.hpp"

using namespace quill;
using fixture::PdfText;
using load_fixture::buffer_of;
using load_fixture::have_tool;
using load_fixture::quoted;
using load_fixture::read_file;
using load_fixture::run;
using load_fixture::TempDir;
using load_fixture::write_file;
namespace fs = std::filesystem;

namespace {

std::expected<cos::Document, cos::Error> load(std::string_view bytes, std::optional<std::string> password = {}) {
  return cos::Document::load(buffer_of(bytes), password ? cos::SecuritySource::with_password(*password)
                                                        : cos::SecuritySource::none());
}

std::string as_text(const cos::Buffer& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string written(const cos::Object& object) {
  cos::Bytes out;
  object.write(out);
  return out;
}

const fs::path pdfjs = fs::path(QUILL_CORPUS_DIR) / "pdfjs";

// The text pdftotext reads from a file, or nothing when it fails.
std::optional<std::string> pdftotext(const fs::path& file, std::string_view password = "") {
  return run(fmt::format("pdftotext -q {} {} -", password.empty() ? "" : fmt::format("-upw '{}'", password),
                         quoted(file)));
}

// qpdf --check succeeds (exit 0 or 3) and finds no damage.
void expect_qpdf_accepts(const fs::path& file, std::string_view password = "") {
  auto out = run(fmt::format("qpdf --check {} {} 2>&1", password.empty() ? "" : fmt::format("--password={}", password),
                             quoted(file)));
  ASSERT_TRUE(out) << file;
  EXPECT_NE(out->find("No syntax or stream encoding errors found"), std::string::npos) << *out;
}

std::int64_t page_leaves(const cos::Document& doc) {
  auto root = doc.root_reference();
  if (!root) return -1;
  auto catalog = doc.get_dictionary(cos::Object(*root));
  if (!catalog || !catalog->get("Pages")) return -1;
  std::int64_t leaves = 0;
  std::vector<cos::ObjectPtr> stack{doc.resolve(*catalog->get("Pages"))};
  for (int guard = 0; !stack.empty() && guard < 100000; ++guard) {
    cos::ObjectPtr node = stack.back();
    stack.pop_back();
    const cos::Dictionary* dict = node->as_dictionary();
    if (!dict) continue;
    const cos::Object* kids = dict->get("Kids");
    if (!kids || !kids->as_array()) {
      ++leaves;
      continue;
    }
    for (const cos::Object& kid : *kids->as_array()) stack.push_back(doc.resolve(kid));
  }
  return leaves;
}

}  // namespace

// ---- Filters given by reference ----

TEST(FiltersByReference, ResolvedOneLevelBeforeDecoding) {
  const std::string plain = "0123456789abcdef0123456789abcdef";
  const std::string hex = "30313233343536373839616263646566" "30313233343536373839616263646566>";
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.object(3, "/ASCIIHexDecode");
  pdf.object(4, fmt::format("<< /Filter 3 0 R /Length {} >>\nstream\n{}\nendstream", hex.size(), hex));
  pdf.object(5, fmt::format("<< /Filter [3 0 R] /Length {} >>\nstream\n{}\nendstream", hex.size(), hex));
  pdf.object(6, "[/ASCIIHexDecode]");
  pdf.object(7, fmt::format("<< /Filter 6 0 R /Length {} >>\nstream\n{}\nendstream", hex.size(), hex));
  // A reference to nothing reads as no filter; one to itself as well.
  pdf.object(8, fmt::format("<< /Filter 99 0 R /Length {} >>\nstream\n{}\nendstream", hex.size(), hex));
  pdf.object(9, fmt::format("<< /Filter 9 0 R /Length {} >>\nstream\n{}\nendstream", hex.size(), hex));
  pdf.startxref(pdf.table(10));
  auto doc = load(pdf.bytes);
  ASSERT_TRUE(doc) << doc.error().message();
  for (std::uint32_t n : {4u, 5u, 7u}) {
    auto decoded = doc->get_object(n)->as_stream()->decode_strict();
    ASSERT_TRUE(decoded) << n << ": " << decoded.error().message();
    EXPECT_EQ(as_text(*decoded), plain) << n;
  }
  for (std::uint32_t n : {8u, 9u}) {
    auto decoded = doc->get_object(n)->as_stream()->decode_strict();
    ASSERT_TRUE(decoded) << n;
    EXPECT_EQ(as_text(*decoded), hex) << n;
  }
}

TEST(FiltersByReference, PredictorParametersByReferenceAsInCorpusFiles) {
  if (!fs::exists(pdfjs)) GTEST_SKIP() << "the corpus is not available";
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  struct Case {
    const char* file;
    std::uint32_t number;
  };
  for (const Case& c : {Case{"bug1727053.pdf", 2}, Case{"issue14814.pdf", 15}, Case{"issue5280.pdf", 8},
                        Case{"issue5280.pdf", 9}}) {
    SCOPED_TRACE(fmt::format("{} object {}", c.file, c.number));
    auto expected = run(fmt::format("qpdf --show-object={} --filtered-stream-data {}", c.number,
                                    quoted(pdfjs / c.file)));
    ASSERT_TRUE(expected);
    auto doc = load(read_file(pdfjs / c.file));
    ASSERT_TRUE(doc) << doc.error().message();
    const cos::Stream* stream = doc->get_object(c.number)->as_stream();
    ASSERT_TRUE(stream);
    auto decoded = stream->decode_lenient(doc->decode_limit);
    ASSERT_TRUE(decoded) << decoded.error().message();
    EXPECT_EQ(decoded->size(), expected->size());
    EXPECT_TRUE(as_text(*decoded) == *expected);
  }
}

TEST(FiltersByReference, CorpusFilesSavedReadAsTheOriginals) {
  if (!fs::exists(pdfjs)) GTEST_SKIP() << "the corpus is not available";
  if (!have_tool("qpdf") || !have_tool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext is not installed";
  TempDir dir;
  for (const char* name : {"bug1727053.pdf", "issue14814.pdf", "issue5280.pdf"}) {
    SCOPED_TRACE(name);
    auto doc = load(read_file(pdfjs / name));
    ASSERT_TRUE(doc) << doc.error().message();
    auto saved = doc->write_full({});
    ASSERT_TRUE(saved) << saved.error().message();
    auto path = dir / name;
    write_file(path, as_text(*saved));
    expect_qpdf_accepts(path);
    EXPECT_EQ(pdftotext(path), pdftotext(pdfjs / name));
  }
}

// ---- Errors that say what happened ----

TEST(ObjectErrors, UnparsableObjectsAreUnreadableNotMissing) {
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.object(3, "<< /A [1 2 >>");
  pdf.startxref(pdf.table(4));
  auto doc = load(pdf.bytes);
  ASSERT_TRUE(doc) << doc.error().message();
  auto three = doc->load_object(3);
  ASSERT_FALSE(three);
  EXPECT_TRUE(three.error().is<cos::Error::UnreadableObject>());
  EXPECT_TRUE(three.error().message().starts_with("object 3 could not be read: syntax error at byte "))
      << three.error().message();

  PdfText missing;
  missing.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  missing.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  // Object 3's row points at object 1's header; no header of its own.
  auto at = missing.raw("xref\n0 4\n" + fixture::row(0, 65535, 'f') + fixture::row(missing.offsets[1], 0, 'n') +
                        fixture::row(missing.offsets[2], 0, 'n') + fixture::row(missing.offsets[1], 0, 'n') +
                        "trailer\n<< /Size 4 /Root 1 0 R >>\n");
  missing.startxref(at);
  auto doc2 = load(missing.bytes);
  ASSERT_TRUE(doc2) << doc2.error().message();
  auto gone = doc2->load_object(3);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().message(), "object 3 is missing");
}

TEST(ObjectErrors, NoCatalogIsNamedAsSuch) {
  auto doc = load("%PDF-1.7\n1 0 obj\n<< /Type /Font >>\nendobj\n%%EOF\n");
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().message(), "no document catalog found");
  EXPECT_TRUE(doc.error().is<cos::Error::Structure>());
}

// ---- Cross-reference data that lies ----

TEST(LyingXref, CutCrossReferenceStreamRowsAreFoundByTheirHeaders) {
  // The stream lists objects 0 to 5 but its data holds rows for 0 to 2 only.
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  pdf.object(4, "(four)");
  std::uint64_t at = pdf.xref_stream(
      5, {{0, 0, 65535}, {1, pdf.offsets[1], 0}, {1, pdf.offsets[2], 0}}, "/Size 6 /Index [0 6] /Root 1 0 R");
  pdf.startxref(at);
  auto doc = load(pdf.bytes);
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_EQ(*doc->warnings, (std::vector<std::string>{"the cross-reference data leaves out 3 objects the file "
                                                      "contains; located them by their object headers"}));
  EXPECT_EQ(page_leaves(*doc), 1);
  EXPECT_EQ(doc->get_object(4)->as_string()->bytes, "four");
}

TEST(LyingXref, RootThatIsNoCatalogGivesWayToTheCatalog) {
  // /Root names the page; the catalog is object 1.
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  std::string bytes = pdf.bytes;
  pdf.startxref(pdf.table(4));
  std::string lying = pdf.bytes;
  lying.replace(lying.find("/Root 1 0 R"), 11, "/Root 3 0 R");
  auto doc = load(lying);
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_EQ(doc->root_reference(), (cos::ObjectId{1, 0}));
  EXPECT_EQ(page_leaves(*doc), 1);
  if (have_tool("qpdf")) {
    TempDir dir;
    auto saved = doc->save({});
    ASSERT_TRUE(saved) << saved.error().message();
    write_file(dir / "saved.pdf", as_text(*saved));
    expect_qpdf_accepts(dir / "saved.pdf");
    EXPECT_EQ(run(fmt::format("qpdf --show-npages {}", quoted(dir / "saved.pdf"))), "1\n");
  }

  // Two catalogs by /Type: the one that leads to a page tree wins, though
  // the trailer names the other.
  PdfText two;
  two.object(1, "<< /Type /Catalog /Pages 9 0 R >>");
  two.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  two.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  two.object(4, "<< /Type /Catalog /Pages 2 0 R >>");
  two.raw("trailer\n<< /Root 1 0 R >>\n%%EOF\n");
  auto doc2 = load(two.bytes);
  ASSERT_TRUE(doc2) << doc2.error().message();
  EXPECT_EQ(doc2->root_reference(), (cos::ObjectId{4, 0}));
}

TEST(LyingXref, UnreachablePageTreeIsRebuiltWhenTheHeadersHoldIt) {
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  // The table marks the page tree free.
  auto at = pdf.raw("xref\n0 4\n" + fixture::row(0, 65535, 'f') + fixture::row(pdf.offsets[1], 0, 'n') +
                    fixture::row(0, 1, 'f') + fixture::row(pdf.offsets[3], 0, 'n') +
                    "trailer\n<< /Size 4 /Root 1 0 R >>\n");
  pdf.startxref(at);
  auto doc = load(pdf.bytes);
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_EQ(*doc->warnings, (std::vector<std::string>{"rebuilt cross-reference index from 3 object headers"}));
  EXPECT_EQ(page_leaves(*doc), 1);

  // Without the page tree anywhere, the index stays as read.
  PdfText none;
  none.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  none.startxref(none.table(3));
  auto doc2 = load(none.bytes);
  ASSERT_TRUE(doc2) << doc2.error().message();
  EXPECT_TRUE(doc2->warnings->empty());
  EXPECT_FALSE(doc2->xref->table.is_rebuilt());
}

TEST(LyingXref, CorruptCrossReferenceStreamOfACorpusFileKeepsItsPage) {
  const fs::path file = pdfjs / "PDFBOX-3148-2-fuzzed.pdf";
  if (!fs::exists(file)) GTEST_SKIP() << "the corpus is not available";
  auto doc = load(read_file(file));
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_FALSE(doc->warnings->empty());
  EXPECT_EQ(page_leaves(*doc), 1);
  if (!have_tool("qpdf") || !have_tool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext is not installed";
  TempDir dir;
  for (bool streams : {true, false}) {
    cos::SaveOptions options;
    options.use_object_streams = streams;
    auto saved = doc->write_full(options);
    ASSERT_TRUE(saved) << saved.error().message();
    auto path = dir / fmt::format("saved-{}.pdf", streams);
    write_file(path, as_text(*saved));
    auto npages = run(fmt::format("qpdf --show-npages {}", quoted(path)));
    ASSERT_TRUE(npages);
    EXPECT_EQ(*npages, "1\n");
    EXPECT_EQ(pdftotext(path), pdftotext(file));
  }
}

// ---- Page counts a full rewrite writes ----

TEST(FullRewrite, PageCountsAreTheLeavesReallyThere) {
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 7 0 R] /Count 213804087 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  pdf.object(4, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R 2 0 R 99 0 R] /Count 7 >>");
  pdf.object(5, "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 10 10] >>");
  pdf.object(6, "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 10 10] >>");
  pdf.object(7, "<< /Type /Pages /Parent 2 0 R /Kids [] /Count 2 >>");
  pdf.startxref(pdf.table(8));
  auto doc = load(pdf.bytes);
  ASSERT_TRUE(doc) << doc.error().message();
  for (bool streams : {true, false}) {
    cos::SaveOptions options;
    options.use_object_streams = streams;
    auto saved = doc->write_full(options);
    ASSERT_TRUE(saved) << saved.error().message();
    auto reread = load(as_text(*saved));
    ASSERT_TRUE(reread) << reread.error().message();
    // Breadth first from the catalog: 2 is the tree, 3 4 7 its kids.
    EXPECT_EQ(reread->get_object(2)->as_dictionary()->get_integer("Count"), 3);
    EXPECT_EQ(reread->get_object(4)->as_dictionary()->get_integer("Count"), 2);
    EXPECT_EQ(reread->get_object(5)->as_dictionary()->get_integer("Count"), 0);
  }
}

// ---- Encryption through loading, repair and saving ----

namespace {

struct QpdfEncryption {
  const char* name;
  const char* options;
};
const QpdfEncryption encryptions[] = {
    {"R2", "--allow-weak-crypto --encrypt u o 40 --"},
    {"R3", "--allow-weak-crypto --encrypt u o 128 --"},
    {"R4", "--encrypt u o 128 --use-aes=y --"},
    {"R5", "--encrypt u o 256 --force-R5 --"},
    {"R6", "--encrypt u o 256 --"},
};

// The /ID as qpdf shows the trailer.
std::optional<std::string> qpdf_id(const fs::path& file) {
  auto trailer = run(fmt::format("qpdf --password=u --show-object=trailer {}", quoted(file)));
  if (!trailer) return std::nullopt;
  auto at = trailer->find("/ID [");
  if (at == std::string::npos) return std::nullopt;
  return trailer->substr(at, trailer->find(']', at) - at + 1);
}

}  // namespace

TEST(EncryptedSaves, QpdfFilesSavedIncrementallyAndInFullOpenWithThePassword) {
  if (!have_tool("qpdf") || !have_tool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext is not installed";
  if (!fs::exists(load_fixture::libtasn1)) GTEST_SKIP() << "libtasn1.pdf is not installed";
  TempDir dir;
  for (const QpdfEncryption& e : encryptions) {
    for (const char* layout : {"--object-streams=generate", "--object-streams=disable"}) {
      SCOPED_TRACE(fmt::format("{} {}", e.name, layout));
      auto source = dir / "source.pdf";
      ASSERT_TRUE(run(fmt::format("qpdf {} {} {} {}", layout, e.options, quoted(load_fixture::libtasn1),
                                  quoted(source))));
      const auto id = qpdf_id(source);
      ASSERT_TRUE(id);
      const auto text = pdftotext(source, "u");
      ASSERT_TRUE(text);
      auto doc = load(read_file(source), "u");
      ASSERT_TRUE(doc) << doc.error().message();
      ASSERT_TRUE(doc->warnings->empty());

      // The cross-reference stream (when there is one) loads as stored.
      for (std::uint32_t n : doc->object_numbers()) {
        auto object = doc->load_object(n);
        ASSERT_TRUE(object) << n;
        const cos::Stream* stream = (*object)->as_stream();
        if (!stream || !stream->dict.get("Type") || !stream->dict.get("Type")->is_name("XRef")) continue;
        EXPECT_EQ(written(*stream->dict.get("ID")), written(*doc->trailer.get("ID")));
      }

      // An incremental update (a new /Title) and two full rewrites.
      cos::Document edited = doc->clone();
      auto info = edited.trailer.get_reference("Info");
      ASSERT_TRUE(info);
      cos::Dictionary info_dict = *edited.get_dictionary(cos::Object(*info));
      info_dict.set("Title", cos::Object(cos::String{"changed", cos::StringForm::Literal}));
      edited.set_object(info->number, info->generation, cos::Object(info_dict));
      struct Save {
        const char* name;
        std::expected<cos::Buffer, cos::Error> bytes;
      };
      cos::SaveOptions table;
      table.use_object_streams = false;
      Save saves[] = {{"incremental", edited.save({})},
                      {"full-streams", doc->write_full({})},
                      {"full-table", doc->write_full(table)}};
      for (Save& s : saves) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.bytes) << s.bytes.error().message();
        auto path = dir / fmt::format("{}.pdf", s.name);
        write_file(path, as_text(*s.bytes));
        expect_qpdf_accepts(path, "u");
        EXPECT_EQ(qpdf_id(path), id);
        EXPECT_EQ(pdftotext(path, "u"), text);
        auto reread = load(as_text(*s.bytes), "u");
        ASSERT_TRUE(reread) << reread.error().message();
      }
      auto title = run(fmt::format("qpdf --password=u --show-object={} {}", info->number, quoted(dir / "incremental.pdf")));
      ASSERT_TRUE(title);
      EXPECT_NE(title->find("(changed)"), std::string::npos) << *title;
    }
  }
}

TEST(EncryptedRepair, LostTrailerGetsItsEncryptionBackOrTheFileIsReadOnly) {
  if (!have_tool("qpdf") || !have_tool("pdftotext")) GTEST_SKIP() << "qpdf or pdftotext is not installed";
  if (!fs::exists(load_fixture::libtasn1)) GTEST_SKIP() << "libtasn1.pdf is not installed";
  TempDir dir;
  for (const QpdfEncryption& e : encryptions) {
    SCOPED_TRACE(e.name);
    auto source = dir / "source.pdf";
    ASSERT_TRUE(run(fmt::format("qpdf --object-streams=disable {} {} {}", e.options, quoted(load_fixture::libtasn1),
                                quoted(source))));
    const std::string bytes = read_file(source);
    const auto text = pdftotext(source, "u");
    ASSERT_TRUE(text);
    const bool id_needed = std::string_view(e.name) < "R5";

    // The tail cut off at the table: no trailer, no /ID anywhere.
    std::string cut = bytes.substr(0, bytes.rfind("\nxref") + 1);
    auto doc = load(cut, "u");
    ASSERT_TRUE(doc) << doc.error().message();
    if (id_needed) {
      EXPECT_NE(std::find(doc->warnings->begin(), doc->warnings->end(), cos::encryption_lost_text),
                doc->warnings->end());
      EXPECT_FALSE(doc->security[0]);
      for (auto saved : {doc->save({}), doc->write_full({})}) {
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().message(), cos::encryption_lost_text);
      }
    } else {
      ASSERT_TRUE(doc->security[0]);
      auto saved = doc->save({});
      ASSERT_TRUE(saved) << saved.error().message();
      auto path = dir / "cut-saved.pdf";
      write_file(path, as_text(*saved));
      expect_qpdf_accepts(path, "u");
      EXPECT_EQ(pdftotext(path, "u"), text);
    }

    // The trailer kept but its /Encrypt entry lost: the /ID it still has
    // makes the key.
    std::string lost = bytes.substr(0, bytes.rfind("startxref"));
    lost.replace(lost.rfind("/Encrypt"), 8, "/Encrypx");
    auto doc2 = load(lost, "u");
    ASSERT_TRUE(doc2) << doc2.error().message();
    ASSERT_TRUE(doc2->security[0]);
    auto saved = doc2->save({});
    ASSERT_TRUE(saved) << saved.error().message();
    auto path = dir / "lost-saved.pdf";
    write_file(path, as_text(*saved));
    expect_qpdf_accepts(path, "u");
    EXPECT_EQ(pdftotext(path, "u"), text);
    EXPECT_FALSE(load(lost, "x"));  // the password still matters
  }
}

TEST(EncryptedRepair, UnencryptedFileWithAStrayEncryptionDictionaryStaysPlain) {
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  pdf.object(3, "<< /Filter /Standard /V 2 /R 3 /O (0123456789abcdef0123456789abcdef) "
                "/U (0123456789abcdef0123456789abcdef) /P -4 >>");
  pdf.object(4, "<< /Title (plain text) >>");
  pdf.raw("trailer\n<< /Root 1 0 R /ID [<00> <00>] >>\n%%EOF\n");
  auto doc = load(pdf.bytes);
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_FALSE(doc->trailer.get("Encrypt"));
  EXPECT_FALSE(doc->encryption_lost);
  EXPECT_TRUE(doc->save({}));
}

// ---- Repair in linear time ----

// Objects that nest the rest of the file: each value closes only at its end.
// A rebuild that read every object to its end took minutes at these sizes;
// opening now reads each at most up to the next object header.
TEST(LinearRepair, ObjectsNestingTheRestOfTheFile) {
  constexpr int count = 20000;
  struct Shape {
    const char* name;
    const char* open;
    const char* close;
  };
  const std::string catalog =
      "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n";
  for (const Shape& s : {Shape{"strings", "{} 0 obj\n( ", ")"}, Shape{"arrays of strings", "{} 0 obj\n[ ( ", ") ]"},
                         Shape{"dictionaries of strings", "{} 0 obj\n<< /K ( ", ") >>"},
                         Shape{"trailers", "trailer\n<< /Root {} 0 R /K ( ", ") >>"},
                         Shape{"cross-reference streams", "{} 0 obj\n<< /Type /XRef /Root 1 0 R /K ( ", ") >>"}}) {
    SCOPED_TRACE(s.name);
    std::string text = "%PDF-1.4\n" + catalog;
    for (int n = 3; n < count + 3; ++n) text += fmt::format(fmt::runtime(s.open), n);
    for (int n = 0; n < count; ++n) text += s.close;
    text += "\n%%EOF\n";
    auto doc = load(text);
    ASSERT_TRUE(doc) << doc.error().message();
    EXPECT_EQ(doc->root_reference(), (cos::ObjectId{1, 0}));
  }
  // Without a catalog: the same files fail at once.
  std::string text = "%PDF-1.4\n";
  for (int n = 1; n <= count; ++n) text += fmt::format("{} 0 obj\n( ", n);
  text += std::string(count, ')') + "\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n";
  EXPECT_EQ(load(text).error().message(), "no document catalog found");
}

// Every lookup in the on-demand index visits the sections until one lists
// the number; a file of many updates is read into one map instead.
TEST(LinearRepair, ManyUpdatesAreReadIntoOneMap) {
  constexpr std::uint32_t updates = 9000;
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  std::uint64_t previous = pdf.table(3);
  for (std::uint32_t n = 3; n < updates + 3; ++n) {
    pdf.raw(fmt::format("startxref\n{}\n%%EOF\n", previous));
    std::uint64_t at = pdf.object(n, fmt::format("({})", n));
    previous = pdf.raw(fmt::format("xref\n{} 1\n{}trailer\n<< /Size {} /Root 1 0 R /Prev {} >>\n", n,
                                   fixture::row(at, 0, 'n'), n + 1, previous));
  }
  pdf.startxref(previous);
  auto doc = load(pdf.bytes);
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_TRUE(doc->warnings->empty());
  EXPECT_TRUE(doc->xref->table.is_rebuilt());
  EXPECT_EQ(doc->revisions->size(), updates + 1);

  // A few hundred updates keep the index that reads rows on demand: the
  // file up to the update that adds object 300.
  std::string few = pdf.bytes.substr(0, pdf.bytes.find(fmt::format("%%EOF\n{} 0 obj", 300)) + 6);
  auto doc2 = load(few);
  ASSERT_TRUE(doc2) << doc2.error().message();
  EXPECT_TRUE(doc2->warnings->empty());
  EXPECT_FALSE(doc2->xref->table.is_rebuilt());
  EXPECT_EQ(doc2->object_numbers().size(), 299u);
  auto numbers = doc->object_numbers();
  ASSERT_EQ(numbers.size(), updates + 2);
  for (std::uint32_t n = 3; n < updates + 3; ++n) EXPECT_EQ(doc->get_object(n)->as_string()->bytes, std::to_string(n));
}

// An index entry that points elsewhere sends the load to the object's
// headers, last first: thousands of versions that nest the rest of the file
// and fail to parse cost one pass over them.
TEST(LinearRepair, ManyBrokenVersionsOfOneObject) {
  constexpr int versions = 20000;
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  for (int k = 0; k < versions; ++k) pdf.raw("3 0 obj\n<< /K ( ");
  pdf.raw(std::string(versions, ')') + "\n");
  auto at = pdf.raw("xref\n0 4\n" + fixture::row(0, 65535, 'f') + fixture::row(pdf.offsets[1], 0, 'n') +
                    fixture::row(pdf.offsets[2], 0, 'n') + fixture::row(pdf.offsets[1], 0, 'n') +
                    "trailer\n<< /Size 4 /Root 1 0 R >>\n");
  pdf.startxref(at);
  auto doc = load(pdf.bytes);
  ASSERT_TRUE(doc) << doc.error().message();
  auto three = doc->load_object(3);
  ASSERT_FALSE(three);
  EXPECT_TRUE(three.error().message().starts_with("object 3 could not be read: ")) << three.error().message();
}

// Table subsections headed "1 n" whose first rows look like object 0's make
// the reader check the header their second row points at; thousands of them
// pointing at one long run of digits read a short window each.
TEST(LinearRepair, RenumberingChecksReadAShortWindow) {
  constexpr int subsections = 10000;
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  std::uint64_t digits = pdf.raw("\n" + std::string(500000, '7') + "\n") + 1;
  std::string table = "xref\n";
  for (int k = 0; k < subsections; ++k)
    table += "1 2\n" + fixture::row(0, 65535, 'f') + fixture::row(digits, 0, 'n');
  auto at = pdf.raw(table + "trailer\n<< /Size 3 /Root 1 0 R >>\n");
  pdf.startxref(at);
  auto doc = load(pdf.bytes);
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_EQ(doc->root_reference(), (cos::ObjectId{1, 0}));
}

// Cross-reference rows that give every member of an object stream the wrong
// position: each load finds its member by number, not by a scan of all.
TEST(LinearRepair, ObjectStreamMembersAtWrongPositions) {
  constexpr std::uint32_t members = 100000;
  PdfText pdf;
  std::vector<std::pair<std::uint32_t, std::string>> list;
  list.emplace_back(1, "<< /Type /Catalog /Pages 2 0 R >>");
  list.emplace_back(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  for (std::uint32_t n = 3; n < members + 3; ++n) list.emplace_back(n, fmt::format("({})", n));
  fixture::add_object_stream(pdf, members + 3, list);
  std::vector<PdfText::Row> rows{{0, 0, 65535}};
  for (std::uint32_t n = 1; n < members + 3; ++n) rows.push_back({2, members + 3, 0});  // all say "first"
  rows.push_back({1, pdf.offsets[members + 3], 0});
  std::uint64_t at =
      pdf.xref_stream(members + 4, rows, fmt::format("/Size {} /Root 1 0 R", members + 5));
  pdf.startxref(at);
  auto doc = load(pdf.bytes);
  ASSERT_TRUE(doc) << doc.error().message();
  for (std::uint32_t n = 3; n < members + 3; ++n) {
    auto object = doc->load_object(n);
    ASSERT_TRUE(object) << n;
    ASSERT_EQ((*object)->as_string()->bytes, std::to_string(n));
  }
}

// Thousands of sections naming the same /XRefStm stream decode it once.
TEST(LinearRepair, OneHybridStreamNamedByEverySection) {
  constexpr std::uint32_t rows = 50000;
  constexpr int sections = 5000;
  PdfText pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  std::vector<PdfText::Row> list{{0, 0, 65535}, {1, pdf.offsets[1], 0}, {1, pdf.offsets[2], 0}};
  for (std::uint32_t n = 3; n < rows; ++n) list.push_back({0, 0, 1});
  std::uint64_t stream = pdf.xref_stream(rows, list, fmt::format("/Size {}", rows));
  std::optional<std::uint64_t> previous;
  for (int k = 0; k < sections; ++k) {
    previous = pdf.raw(fmt::format("xref\n0 1\n{}trailer\n<< /Size {} /Root 1 0 R /XRefStm {} {}>>\n",
                                   fixture::row(0, 65535, 'f'), rows + 1, stream,
                                   previous ? fmt::format("/Prev {} ", *previous) : ""));
  }
  pdf.startxref(*previous);
  auto doc = load(pdf.bytes);
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_EQ(doc->root_reference(), (cos::ObjectId{1, 0}));
  EXPECT_TRUE(doc->get_object(2)->is_dictionary());
}
