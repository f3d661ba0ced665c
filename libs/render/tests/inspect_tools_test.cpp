// The inspection against pdfinfo, pdffonts, pdfdetach, qpdf and mutool on
// real files and on files these tests write.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include <fmt/format.h>

#include "inspect_fixture.hpp"
#include "inspect_tools.hpp"
#include "render/attachments.hpp"
#include "render/edit_check.hpp"
#include "render/inspect_document.hpp"

using namespace quill;
namespace fs = std::filesystem;

namespace {

const std::string helper = QUILL_TEST_DATA "/inspect_tools.py";

bool have_all(std::initializer_list<const char*> tools) {
  for (const char* tool : tools) {
    if (!test::tool_available(tool)) return false;
  }
  return true;
}

std::expected<render::DocumentInspection, render::InspectError> inspect_file(
    const fs::path& path, std::optional<std::string> password = std::nullopt) {
  auto bytes = test::file_bytes(path);
  if (!bytes) return std::unexpected(render::InspectError::unreadable("cannot read " + path.string()));
  return render::inspect_document(test::bytes_of(*bytes), password);
}

struct PdfinfoPage {
  std::array<double, 4> crop{};
  int rotation = 0;
  double width = 0, height = 0;
};

// pdfinfo's version and pages ("Page    N CropBox: ..." etc.).
std::pair<std::string, std::map<int, PdfinfoPage>> pdfinfo(const fs::path& path, std::uint64_t pages) {
  const auto run = test::run_tool(fmt::format("pdfinfo -box -f 1 -l {} {}", pages, test::shell_quoted(path)));
  std::string version;
  std::map<int, PdfinfoPage> out;
  for (const std::string& line : test::lines_of(run.out)) {
    if (line.starts_with("PDF version:")) {
      std::istringstream in(line.substr(12));
      in >> version;
      continue;
    }
    int page = 0;
    char what[32] = {};
    double a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(line.c_str(), "Page %d CropBox: %lf %lf %lf %lf", &page, &a, &b, &c, &d) == 5) {
      out[page].crop = {a, b, c, d};
    } else if (std::sscanf(line.c_str(), "Page %d rot: %d", &page, &out[0].rotation) == 2) {
      out[page].rotation = out[0].rotation;
    } else if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf %31s", &page, &a, &b, what) >= 3) {
      out[page].width = a;
      out[page].height = b;
    }
  }
  out.erase(0);
  return {version, out};
}

TEST(InspectAgainstTools, VersionPagesAndBoxes) {
  if (!have_all({"pdfinfo", "qpdf"})) GTEST_SKIP() << "pdfinfo or qpdf missing";
  auto files = test::real_pdfs();
  if (files.empty()) GTEST_SKIP() << "no real PDFs";
  // qpdf-rewritten copies too: object streams and a fresh cross-reference
  // stream.
  test::ScratchDir scratch;
  std::vector<fs::path> rewritten;
  for (std::size_t i = 0; i < files.size() && rewritten.size() < 4; i += 3) {
    const fs::path copy = scratch.path() / fmt::format("rewritten-{}.pdf", i);
    if (test::run_tool(fmt::format("qpdf --object-streams=generate {} {}", test::shell_quoted(files[i]),
                                   test::shell_quoted(copy))).status == 0) {
      rewritten.push_back(copy);
    }
  }
  files.insert(files.end(), rewritten.begin(), rewritten.end());

  int compared = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const auto npages = test::run_tool("qpdf --show-npages " + test::shell_quoted(file));
    auto report = inspect_file(file);
    if (npages.status != 0 || std::stoull("0" + npages.out) == 0) continue;  // encrypted or not a PDF to qpdf
    ASSERT_TRUE(report) << report.error().message;
    const std::uint64_t count = std::stoull(npages.out);
    EXPECT_EQ(report->pages.size(), count);
    const auto [version, pages] = pdfinfo(file, count);
    if (!version.empty()) EXPECT_EQ(report->version, version);
    for (const auto& [number, info] : pages) {
      if (number < 1 || static_cast<std::uint64_t>(number) > report->pages.size()) continue;
      const auto& page = report->pages[static_cast<std::size_t>(number) - 1];
      SCOPED_TRACE(fmt::format("page {}", number));
      for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(page.box[i], info.crop[i], 0.006);
      EXPECT_EQ(page.rotation, info.rotation);
      const bool turned = page.rotation == 90 || page.rotation == 270;
      EXPECT_NEAR(turned ? page.view_height : page.view_width, info.width, 0.01);
      EXPECT_NEAR(turned ? page.view_width : page.view_height, info.height, 0.01);
    }
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

TEST(InspectAgainstTools, EncryptedCopiesNeedTheirPassword) {
  if (!have_all({"qpdf"})) GTEST_SKIP() << "qpdf missing";
  test::ScratchDir scratch;
  auto b = test::simple_document(2);
  b.add("<< /Title (Secret title) /Note (hidden) >>");
  b.trailer = "/Root 1 0 R /Info 5 0 R";
  const fs::path plain = scratch.path() / "plain.pdf";
  test::write_bytes(plain, b.build());
  const std::pair<const char*, const char*> variants[] = {
      {"R2", "--allow-weak-crypto --encrypt u o 40 --"},
      {"R4", "--encrypt u o 128 --use-aes=y --"},
      {"R6", "--encrypt u o 256 --"},
  };
  for (const auto& [name, options] : variants) {
    SCOPED_TRACE(name);
    const fs::path locked = scratch.path() / (std::string(name) + ".pdf");
    ASSERT_EQ(test::run_tool(fmt::format("qpdf {} {} {}", test::shell_quoted(plain), options,
                                         test::shell_quoted(locked))).status, 0);
    auto none = inspect_file(locked);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), render::InspectError::password_required());
    auto wrong = inspect_file(locked, "nope");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), render::InspectError::wrong_password());
    for (const char* password : {"u", "o"}) {
      auto opened = inspect_file(locked, password);
      ASSERT_TRUE(opened) << opened.error().message;
      EXPECT_EQ(opened->pages.size(), 2u);
      EXPECT_TRUE(opened->encrypted);
      EXPECT_EQ(opened->title, "Secret title");
      EXPECT_EQ(opened->custom_info.size(), 1u);
      EXPECT_TRUE(opened->notes.empty());
    }
  }
}

struct FlatBookmark {
  std::size_t depth;
  std::string title;
  std::optional<std::uint64_t> page;  // from 1
  friend bool operator==(const FlatBookmark&, const FlatBookmark&) = default;
};

void flatten(const std::vector<render::OutlineNode>& nodes, std::size_t depth, std::vector<FlatBookmark>& out) {
  for (const auto& node : nodes) {
    std::optional<std::uint64_t> page;
    if (node.destination) page = node.destination->page + 1;
    out.push_back({depth, node.title, page});
    flatten(node.children, depth + 1, out);
  }
}

TEST(InspectAgainstTools, OutlineAsMutoolShowsIt) {
  if (!have_all({"mutool"})) GTEST_SKIP() << "mutool missing";
  std::vector<fs::path> files = {"/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf",
                                 QUILL_CORPUS_DIR "/sample-files/006-pdflatex-outline/pdflatex-outline.pdf",
                                 QUILL_CORPUS_DIR "/sample-files/014-outlines/mistitled_outlines_example.pdf"};
  int compared = 0;
  for (const fs::path& file : files) {
    if (!fs::exists(file)) continue;
    SCOPED_TRACE(file.string());
    auto report = inspect_file(file);
    ASSERT_TRUE(report);
    std::vector<FlatBookmark> ours;
    flatten(report->outline, 0, ours);
    std::vector<FlatBookmark> theirs;
    for (const std::string& line : test::lines_of(test::run_tool("mutool show " + test::shell_quoted(file) + " outline").out)) {
      const auto open = line.find('"');
      const auto close = line.rfind('"');
      if (open == std::string::npos || close <= open) continue;
      const std::size_t tabs = static_cast<std::size_t>(std::count(line.begin(), line.begin() + open, '\t'));
      std::optional<std::uint64_t> page;
      if (auto at = line.find("#page=", close); at != std::string::npos) page = std::stoull(line.substr(at + 6));
      theirs.push_back({tabs - 1, line.substr(open + 1, close - open - 1), page});
    }
    EXPECT_EQ(ours, theirs);
    if (file.filename() == "shared-mime-info-spec.pdf") {
      ASSERT_FALSE(ours.empty());
      EXPECT_EQ(ours[0], (FlatBookmark{0, "1. Introduction", 1}));
    }
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no files with bookmarks";
}

TEST(InspectAgainstTools, PageLabelsAsQpdfReadsThem) {
  if (!have_all({"qpdf", "python3"})) GTEST_SKIP() << "qpdf or python3 missing";
  test::ScratchDir scratch;
  const std::string trees[] = {
      "<< /Nums [0 << /S /r >> 2 << /S /D /P (A-) >> 4 << /S /A /St 27 >> 7 << /P (Index) >> 8 << /S /a /St 53 >>] >>",
      "<< /Kids [<< /Nums [0 << /S /R /St 4 >>] >> << /Nums [3 << /S /D /St 100 /P <FEFF00C9> >>] >>] >>",
  };
  for (const std::string& tree : trees) {
    SCOPED_TRACE(tree);
    const fs::path file = scratch.path() / "labels.pdf";
    test::write_bytes(file, test::simple_document(10, "/PageLabels " + tree).build());
    auto report = inspect_file(file);
    ASSERT_TRUE(report);
    std::vector<std::string> ours;
    for (const auto& page : report->pages) ours.push_back(page.label);
    const auto theirs =
        test::lines_of(test::run_tool(fmt::format("python3 {} pagelabels {} 10", helper, test::shell_quoted(file))).out);
    EXPECT_EQ(ours, theirs);
  }
}

// pdffonts's class of a font type, and ours of a subtype.
std::string font_class(std::string_view type) {
  if (type.starts_with("CID") || type == "Type0") return "cid";
  if (type.starts_with("Type 3") || type == "Type3") return "type3";
  if (type.starts_with("TrueType")) return "truetype";
  if (type.starts_with("Type 1") || type == "Type1" || type == "MMType1") return "type1";
  return std::string(type);
}

TEST(InspectAgainstTools, FontsAsPdffontsListsThem) {
  if (!have_all({"pdffonts"})) GTEST_SKIP() << "pdffonts missing";
  int compared = 0;
  for (const fs::path& file : test::real_pdfs()) {
    SCOPED_TRACE(file.string());
    auto report = inspect_file(file);
    if (!report) continue;
    const auto run = test::run_tool("pdffonts " + test::shell_quoted(file));
    if (run.status != 0) continue;
    // (name without tag, class, embedded) -> subset flags seen
    std::map<std::tuple<std::string, std::string, bool>, std::set<bool>> rows;
    for (const std::string& line : test::lines_of(run.out)) {
      std::istringstream in(line);
      std::vector<std::string> tokens{std::istream_iterator<std::string>(in), {}};
      if (tokens.size() < 8 || tokens[0] == "name" || tokens[0].starts_with("---")) continue;
      const std::size_t n = tokens.size();
      std::string type;
      for (std::size_t i = 1; i + 6 < n; ++i) type += (type.empty() ? "" : " ") + tokens[i];
      std::string name = tokens[0] == "[none]" ? "(unnamed)" : tokens[0];
      const bool subset = tokens[n - 4] == "yes";
      if (subset && name.size() >= 8 && name[6] == '+') name = name.substr(7);
      rows[{name, font_class(type), tokens[n - 5] == "yes"}].insert(subset);
    }
    for (const auto& font : report->fonts) {
      const auto key = std::make_tuple(font.name, font_class(font.subtype), font.embedded);
      auto it = rows.find(key);
      ASSERT_NE(it, rows.end()) << font.name << " " << font.subtype << (font.embedded ? " embedded" : "");
      EXPECT_TRUE(it->second.contains(font.subset)) << font.name;
    }
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no real PDFs";
}

TEST(InspectAgainstTools, InformationAsQpdfShowsIt) {
  if (!have_all({"qpdf", "python3"})) GTEST_SKIP() << "qpdf or python3 missing";
  int compared = 0;
  for (const fs::path& file : test::real_pdfs()) {
    auto report = inspect_file(file);
    if (!report) continue;
    SCOPED_TRACE(file.string());
    const auto run = test::run_tool(fmt::format("python3 {} info {}", helper, test::shell_quoted(file)));
    if (run.status != 0) continue;
    std::map<std::string, std::string> theirs;
    for (const std::string& line : test::lines_of(run.out)) {
      const auto parts = test::split(line, '\t');
      if (parts.size() == 2 && !parts[1].empty()) theirs.emplace(parts[0], parts[1]);
    }
    auto standard = [&](const char* key) -> std::optional<std::string> {
      auto it = theirs.find(key);
      return it == theirs.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    EXPECT_EQ(report->title, standard("Title"));
    EXPECT_EQ(report->author, standard("Author"));
    EXPECT_EQ(report->subject, standard("Subject"));
    EXPECT_EQ(report->keywords, standard("Keywords"));
    EXPECT_EQ(report->creator, standard("Creator"));
    EXPECT_EQ(report->producer, standard("Producer"));
    std::map<std::string, std::string> custom(report->custom_info.begin(), report->custom_info.end());
    for (const char* key : {"Title", "Author", "Subject", "Keywords", "Creator", "Producer", "CreationDate", "ModDate",
                            "Trapped"}) {
      theirs.erase(key);
    }
    EXPECT_EQ(custom, theirs);
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no real PDFs";
}

TEST(InspectAgainstTools, AttachmentsAsQpdfAndPdfdetachGiveThem) {
  if (!have_all({"qpdf", "pdfdetach"})) GTEST_SKIP() << "qpdf or pdfdetach missing";
  test::ScratchDir scratch;
  std::string data;
  for (int i = 0; i < 3000; ++i) data += static_cast<char>((i * 7919) % 251);
  test::write_bytes(scratch.path() / "data.bin", data);
  const fs::path plain = scratch.path() / "plain.pdf";
  const fs::path attached = scratch.path() / "attached.pdf";
  test::write_bytes(plain, test::simple_document(1).build());
  ASSERT_EQ(test::run_tool(fmt::format("cd {} && qpdf plain.pdf --add-attachment data.bin --key=data.bin -- attached.pdf",
                                       test::shell_quoted(scratch.path()))).status, 0);
  auto report = inspect_file(attached);
  ASSERT_TRUE(report);
  ASSERT_EQ(report->attachments.size(), 1u);
  EXPECT_EQ(report->attachments[0].name, "data.bin");
  EXPECT_EQ(report->attachments[0].size, 3000);
  const auto bytes = test::bytes_of(*test::file_bytes(attached));
  auto read = render::read_attachment(bytes, std::nullopt, report->attachments[0].locator);
  ASSERT_TRUE(read) << read.error();
  const auto shown = test::run_tool("qpdf --show-attachment=data.bin " + test::shell_quoted(attached));
  EXPECT_EQ(std::string(read->begin(), read->end()), shown.out);
  EXPECT_EQ(shown.out, data);

  // A file attachment annotation, and the corpus's attachment, as pdfdetach
  // saves them.
  auto b = test::simple_document(1);
  b.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>");
  b.add("<< /Type /Annot /Subtype /FileAttachment /Rect [10 10 30 30] /Contents (notes) "
        "/FS << /Type /Filespec /F (notes.txt) /UF (notes.txt) /EF << /F 5 0 R >> >> >>");
  const cos::Stream packed = cos::Stream::new_flate(cos::Dictionary(), std::string_view(data));
  b.add("<< /Type /EmbeddedFile /Filter /FlateDecode /Length " + std::to_string(packed.data.size()) + " >>\nstream\n" +
        std::string(packed.data.view()) + "\nendstream");
  const fs::path annotated = scratch.path() / "annotated.pdf";
  test::write_bytes(annotated, b.build());
  std::vector<fs::path> files{annotated};
  if (fs::exists(QUILL_CORPUS_DIR "/sample-files/025-attachment/with-attachment.pdf")) {
    files.push_back(QUILL_CORPUS_DIR "/sample-files/025-attachment/with-attachment.pdf");
  }
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    auto inspected = inspect_file(file);
    ASSERT_TRUE(inspected);
    const auto listed = test::lines_of(test::run_tool("pdfdetach -list " + test::shell_quoted(file)).out);
    ASSERT_EQ(listed.size(), inspected->attachments.size() + 1);
    for (std::size_t i = 0; i < inspected->attachments.size(); ++i) {
      const auto& attachment = inspected->attachments[i];
      EXPECT_EQ(listed[i + 1], fmt::format("{}: {}", i + 1, attachment.name));
      const fs::path saved = scratch.path() / fmt::format("saved-{}", i);
      ASSERT_EQ(test::run_tool(fmt::format("pdfdetach -save {} -o {} {}", i + 1, test::shell_quoted(saved),
                                           test::shell_quoted(file))).status, 0);
      auto ours = render::read_attachment(test::bytes_of(*test::file_bytes(file)), std::nullopt, attachment.locator);
      ASSERT_TRUE(ours) << ours.error();
      EXPECT_EQ(std::string(ours->begin(), ours->end()), *test::file_bytes(saved));
    }
  }
}

TEST(InspectAgainstTools, FormFieldsAsQpdfListsThem) {
  if (!have_all({"qpdf", "python3"})) GTEST_SKIP() << "qpdf or python3 missing";
  test::ScratchDir scratch;
  auto b = test::simple_document(2, "/AcroForm << /Fields [5 0 R 8 0 R 11 0 R 12 0 R] >>");
  b.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R 7 0 R 9 0 R 10 0 R 11 0 R] >>");
  b.set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [12 0 R 13 0 R] >>");
  b.add("<< /T (person) /Kids [6 0 R 7 0 R] >>");                                                      // 5
  b.add("<< /T (first) /FT /Tx /V (Ann) /Parent 5 0 R /Subtype /Widget /Rect [10 10 100 30] /P 3 0 R >>");  // 6
  b.add("<< /T (last) /FT /Tx /V <FEFF004C00E9> /Parent 5 0 R /Subtype /Widget /Rect [10 40 100 60] >>");  // 7
  b.add("<< /T (choice) /FT /Btn /Ff 49152 /V /b /Kids [9 0 R 10 0 R] >>");                            // 8
  b.add("<< /Subtype /Widget /Parent 8 0 R /Rect [10 70 30 90] /AS /Off /AP << /N << /a 14 0 R /Off 14 0 R >> >> >>");
  b.add("<< /Subtype /Widget /Parent 8 0 R /Rect [40 70 60 90] /AS /b /AP << /N << /b 14 0 R /Off 14 0 R >> >> >>");
  b.add("<< /T (list) /FT /Ch /Ff 2097152 /Opt [(a) (b) (c)] /V [(a) (b)] /Subtype /Widget /Rect [10 100 100 150] >>");
  b.add("<< /T (sig) /FT /Sig /V << /Type /Sig /Filter /Adobe.PPKLite >> /Subtype /Widget /Rect [0 0 0 0] /P 4 0 R >>");
  b.add("<< /T (orphan) /FT /Tx /V (lost) /Subtype /Widget /Rect [10 10 100 30] /P 4 0 R >>");          // 13
  b.add(test::stream_object("", ""));                                                                  // 14
  const fs::path file = scratch.path() / "form.pdf";
  test::write_bytes(file, b.build());

  auto report = inspect_file(file);
  ASSERT_TRUE(report);
  std::map<std::string, std::vector<std::string>> theirs;  // full name -> type, value, page (first widget)
  for (const std::string& line :
       test::lines_of(test::run_tool(fmt::format("python3 {} acroform {}", helper, test::shell_quoted(file))).out)) {
    const auto parts = test::split(line, '\t');
    if (parts.size() == 4) theirs.emplace(parts[0], std::vector<std::string>{parts[1], parts[2], parts[3]});
  }
  ASSERT_EQ(report->fields.size(), theirs.size());
  const std::map<render::FieldKind, std::string> types = {
      {render::FieldKind::Text, "/Tx"},      {render::FieldKind::CheckBox, "/Btn"}, {render::FieldKind::RadioButton, "/Btn"},
      {render::FieldKind::PushButton, "/Btn"}, {render::FieldKind::ComboBox, "/Ch"}, {render::FieldKind::ListBox, "/Ch"},
      {render::FieldKind::Signature, "/Sig"}};
  for (const auto& field : report->fields) {
    SCOPED_TRACE(field.name);
    auto it = theirs.find(field.name);
    ASSERT_NE(it, theirs.end());
    EXPECT_EQ(types.at(field.kind), it->second[0]);
    if (field.kind == render::FieldKind::Signature) {
      EXPECT_EQ(field.value, "signed");
      EXPECT_EQ(it->second[1], "<dictionary>");
    } else {
      EXPECT_EQ(field.value.value_or(""), it->second[1]);
    }
    ASSERT_TRUE(field.page);
    EXPECT_EQ(std::to_string(*field.page + 1), it->second[2]);
  }
  EXPECT_EQ(report->fields.size(), 6u);
}

TEST(InspectAgainstTools, EditCheckOnAQpdfPageSelection) {
  if (!have_all({"qpdf"})) GTEST_SKIP() << "qpdf missing";
  test::ScratchDir scratch;
  const fs::path ten = scratch.path() / "ten.pdf";
  const fs::path five = scratch.path() / "five.pdf";
  test::write_bytes(ten, test::simple_document(10).build());
  ASSERT_EQ(test::run_tool(fmt::format("qpdf {} --pages {} 1-5 -- {}", test::shell_quoted(ten), test::shell_quoted(ten),
                                       test::shell_quoted(five))).status, 0);
  auto changed = render::check_page_count_change(test::bytes_of(*test::file_bytes(five)), std::nullopt, 10);
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error(), render::InspectError::unreadable("the edit changed the page count from 10 to 5"));
  EXPECT_TRUE(render::check_page_count_change(test::bytes_of(*test::file_bytes(five)), std::nullopt, 5));
}

struct Raster {
  int width = 0, height = 0;
  std::string pixels;  // RGB
  std::array<unsigned char, 3> at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {static_cast<unsigned char>(pixels[i]), static_cast<unsigned char>(pixels[i + 1]),
            static_cast<unsigned char>(pixels[i + 2])};
  }
};

// The first page drawn by mutool at 72 dpi (one pixel per point).
std::optional<Raster> mutool_draw(const fs::path& pdf, const fs::path& ppm) {
  if (test::run_tool(fmt::format("mutool draw -q -r 72 -o {} {} 1", test::shell_quoted(ppm), test::shell_quoted(pdf)))
          .status != 0) {
    return std::nullopt;
  }
  auto data = test::file_bytes(ppm);
  if (!data) return std::nullopt;
  Raster r;
  std::istringstream in(*data);
  std::string magic;
  int max = 0;
  in >> magic >> r.width >> r.height >> max;
  in.get();
  r.pixels = data->substr(static_cast<std::size_t>(in.tellg()));
  if (magic != "P6" || r.pixels.size() < static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height) * 3) {
    return std::nullopt;
  }
  return r;
}

TEST(InspectAgainstTools, HighlightQuadsLandOnTheSelectionOnTurnedPages) {
  if (!have_all({"mutool"})) GTEST_SKIP() << "mutool missing";
  test::ScratchDir scratch;
  // Grey "words" at PDF (100, 50)-(200, 80) on a 400 x 300 page.
  const std::string content = "0.5 g 100 50 100 30 re f";
  for (int rotation : {0, 90, 180, 270}) {
    SCOPED_TRACE(rotation);
    auto page = [&](const std::string& annots) {
      test::PdfBuilder b;
      b.add("<< /Type /Catalog /Pages 2 0 R >>");
      b.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
      b.add(fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Rotate {} /Contents 4 0 R {} >>", rotation,
                        annots.empty() ? "" : "/Annots [5 0 R]"));
      b.add(test::stream_object("", content));
      if (!annots.empty()) b.add(annots);
      return b.build();
    };
    const fs::path plain = scratch.path() / "plain.pdf";
    test::write_bytes(plain, page(""));
    auto before = mutool_draw(plain, scratch.path() / "plain.ppm");
    ASSERT_TRUE(before);
    // The selection: the words' box as drawn, in display space.
    int x0 = before->width, y0 = before->height, x1 = 0, y1 = 0;
    for (int y = 0; y < before->height; ++y) {
      for (int x = 0; x < before->width; ++x) {
        if (before->at(x, y)[0] < 200) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
        }
      }
    }
    ASSERT_LT(x0, x1);

    auto report = inspect_file(plain);
    ASSERT_TRUE(report);
    const auto quad = report->pages[0].quad_points({double(x0), double(y0), double(x1), double(y1)});
    std::string numbers;
    double lx = 1e9, ly = 1e9, hx = -1e9, hy = -1e9;
    for (const auto& point : quad) {
      numbers += fmt::format("{} {} ", point[0], point[1]);
      lx = std::min(lx, point[0]), ly = std::min(ly, point[1]), hx = std::max(hx, point[0]), hy = std::max(hy, point[1]);
    }
    const fs::path marked = scratch.path() / "marked.pdf";
    test::write_bytes(marked, page(fmt::format("<< /Type /Annot /Subtype /Highlight /Rect [{} {} {} {}] /C [1 1 0] "
                                               "/QuadPoints [{}] >>",
                                               lx, ly, hx, hy, numbers)));
    auto after = mutool_draw(marked, scratch.path() / "marked.ppm");
    ASSERT_TRUE(after);
    // Every pixel of the words is now grey multiplied by yellow.
    int highlighted = 0, grey = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const auto c = after->at(x, y);
        if (c[2] < 40 && c[0] > 100 && c[0] < 160) ++highlighted;
        else ++grey;
      }
    }
    EXPECT_EQ(grey, 0);
    EXPECT_EQ(highlighted, (x1 - x0) * (y1 - y0));
    // Nothing is highlighted far from the words.
    const auto corner = after->at(2, 2);
    EXPECT_EQ(corner, (std::array<unsigned char, 3>{255, 255, 255}));
  }
}

}  // namespace
