// Pages across documents, checked with qpdf, mutool, pdftotext and pdfinfo
// on real files.

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "fixture.hpp"
#include "link_fixture.hpp"
#include "organize/insert_from_file.hpp"
#include "organize/page_copies.hpp"
#include "organize/page_form.hpp"
#include "organize/page_tree.hpp"
#include "outline_fixture.hpp"

using namespace quill;
namespace fs = fixture::fs;

namespace {

bool have_tools() {
  return fixture::have_tool("qpdf") && fixture::have_tool("mutool") && fixture::have_tool("pdftotext") &&
         fixture::have_tool("pdfinfo");
}

void expect_clean_check(const fs::path& file) {
  auto check = fixture::run_status(fmt::format("(qpdf --check {} 2>&1)", fixture::quoted(file)));
  EXPECT_EQ(check.status, 0) << check.out;
}

std::string npages(const fs::path& file) {
  return fixture::run(fmt::format("qpdf --show-npages {}", fixture::quoted(file))).value_or("");
}

// The page objects' numbers, in page order, as qpdf lists them.
std::vector<std::string> page_objects(const fs::path& file) {
  auto json = fixture::run(fmt::format("qpdf --json --json-key=pages {}", fixture::quoted(file))).value_or("");
  std::vector<std::string> out;
  std::regex object(R"re("object": "(\d+ \d+ R)")re");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), object); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

// mutool info -F: the font object numbers of the given pages.
std::set<std::string> font_objects(const fs::path& file, std::string_view pages) {
  auto out = fixture::run(fmt::format("mutool info -F {} {}", fixture::quoted(file), pages)).value_or("");
  std::set<std::string> fonts;
  std::regex font(R"re(' \((\d+) 0 R\))re");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), font); it != std::sregex_iterator(); ++it)
    fonts.insert((*it)[1]);
  return fonts;
}

}  // namespace

TEST(ImportAgainstTools, InsertMimeSpecAfterPage4OfLibtasn1) {
  auto target = fixture::load_path(fixture::libtasn1);
  auto source = fixture::load_path(fixture::mime_spec);
  if (!target || !source || !have_tools()) GTEST_SKIP() << "no sample files or tools";
  fixture::TempDir dir;
  auto out = dir / "out.pdf";
  auto exp = dir / "exp.pdf";
  std::vector<std::uint64_t> all = organize::index_range(0, 17);
  auto inserted = organize::insert_pages_from_file(*target, *source, "shared-mime-info-spec.pdf", all, 4, false);
  ASSERT_TRUE(inserted) << inserted.error().message();
  EXPECT_EQ(inserted->new_pages.size(), 17u);
  ASSERT_TRUE(fixture::save_full(*target, out));
  EXPECT_EQ(npages(out), "53\n");
  expect_clean_check(out);

  ASSERT_TRUE(fixture::run(fmt::format("qpdf --empty --pages {0} 1-4 {1} 1-z {0} 5-z -- {2}",
                                       fixture::quoted(fixture::libtasn1), fixture::quoted(fixture::mime_spec),
                                       fixture::quoted(exp))));
  auto got_texts = link_fixture::page_texts(out);
  auto want_texts = link_fixture::page_texts(exp);
  ASSERT_EQ(got_texts.size(), 53u);
  EXPECT_EQ(got_texts, want_texts);

  // The outline: the target's first item, the new closed bookmark holding
  // the source's items shifted by 4, then the target's others shifted by 17.
  auto before = outline_fixture::mutool_outline(fixture::libtasn1);
  auto carried = outline_fixture::mutool_outline(fixture::mime_spec);
  auto after = outline_fixture::mutool_outline(out);
  std::vector<outline_fixture::Line> want;
  want.push_back(before.front());
  want.push_back({0, "shared-mime-info-spec.pdf", 5});
  for (auto line : carried) {
    line.depth += 1;
    line.page += 4;
    want.push_back(line);
  }
  for (std::size_t i = 1; i < before.size(); ++i) {
    auto line = before[i];
    if (line.page > 4) line.page += 17;
    want.push_back(line);
  }
  EXPECT_EQ(outline_fixture::to_string(after), outline_fixture::to_string(want));
  auto raw = fixture::run(fmt::format("mutool show {} outline", fixture::quoted(out))).value_or("");
  EXPECT_NE(raw.find("+\t\"shared-mime-info-spec.pdf\"\t#page=5"), std::string::npos) << raw.substr(0, 300);

  // Every link of the inserted pages lands on the page with its old target's text.
  fixture::write_file(dir / "links.js", link_fixture::link_script);
  auto source_texts = link_fixture::page_texts(fixture::mime_spec);
  auto source_links = link_fixture::internal_links(dir / "links.js", fixture::mime_spec);
  std::vector<link_fixture::Link> want_links;
  for (auto link : source_links)
    if (link.target != 0) want_links.push_back({link.page + 4, link.target + 4});
  std::vector<link_fixture::Link> got_links;
  for (auto link : link_fixture::internal_links(dir / "links.js", out))
    if (link.page >= 5 && link.page <= 21 && link.target != 0) got_links.push_back(link);
  EXPECT_FALSE(want_links.empty());
  EXPECT_EQ(got_links, want_links);
  for (auto link : source_links)
    if (link.target != 0) {
      EXPECT_EQ(got_texts.at(link.target + 3), source_texts.at(link.target - 1));
    }
}

TEST(ImportAgainstTools, DuplicateFirstFourPagesOfLibtasn1) {
  auto doc = fixture::load_path(fixture::libtasn1);
  if (!doc || !have_tools()) GTEST_SKIP() << "no libtasn1.pdf or tools";
  fixture::TempDir dir;
  auto out = dir / "out.pdf";
  std::vector<std::uint64_t> first_four = {0, 1, 2, 3};
  auto done = organize::duplicate_pages(*doc, first_four);
  ASSERT_TRUE(done) << done.error().message();
  ASSERT_TRUE(fixture::save_full(*doc, out));
  EXPECT_EQ(npages(out), "40\n");
  expect_clean_check(out);
  auto texts = link_fixture::page_texts(out);
  ASSERT_EQ(texts.size(), 40u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(texts[4 + i], texts[i]) << i;
  auto originals = font_objects(out, "1-4");
  EXPECT_FALSE(originals.empty());
  EXPECT_EQ(font_objects(out, "5-8"), originals);

  fixture::write_file(dir / "links.js", link_fixture::link_script);
  std::vector<link_fixture::Link> first, copies;
  for (auto link : link_fixture::internal_links(dir / "links.js", out)) {
    if (link.page <= 4) first.push_back(link);
    if (link.page >= 5 && link.page <= 8) copies.push_back({link.page - 4, link.target});
  }
  // Targets behind the block moved by 4; the copies lead where the originals lead.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(copies, first);
  for (auto link : copies) EXPECT_NE(link.target, 0u);
}

TEST(ImportAgainstTools, ReplaceFirstTwoPagesOfLibtasn1) {
  auto doc = fixture::load_path(fixture::libtasn1);
  auto source = fixture::load_path(fixture::mime_spec);
  if (!doc || !source || !have_tools()) GTEST_SKIP() << "no sample files or tools";
  fixture::TempDir dir;
  auto out = dir / "out.pdf";
  auto before_ids = page_objects(fixture::libtasn1);

  std::vector<std::uint64_t> two = {0, 1}, three = {0, 1, 2};
  auto checkpoint = doc->checkpoint();
  auto refused = organize::replace_pages(*doc, two, *source, three);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "3 pages can't replace 2");
  EXPECT_TRUE(checkpoint.matches(*doc));

  auto done = organize::replace_pages(*doc, two, *source, two);
  ASSERT_TRUE(done) << done.error().message();
  auto walked = organize::page_tree_walk(*doc);
  ASSERT_TRUE(walked);
  std::vector<std::string> ids;
  for (const auto& page : *walked) ids.push_back(page.id.text());
  EXPECT_EQ(ids, before_ids);

  ASSERT_TRUE(fixture::save_incremental(*doc, out));
  EXPECT_EQ(npages(out), "36\n");
  EXPECT_EQ(page_objects(out), before_ids);
  auto texts = link_fixture::page_texts(out);
  auto source_texts = link_fixture::page_texts(fixture::mime_spec);
  ASSERT_EQ(texts.size(), 36u);
  EXPECT_EQ(texts[0], source_texts[0]);
  EXPECT_EQ(texts[1], source_texts[1]);
  auto boxes = fixture::run(fmt::format("pdfinfo -box -f 1 -l 2 {}", fixture::quoted(out))).value_or("");
  for (int page : {1, 2}) {
    EXPECT_NE(boxes.find(fmt::format("Page    {} MediaBox:      0.00     0.00   609.71   789.04", page)),
              std::string::npos)
        << boxes;
  }

  EXPECT_EQ(outline_fixture::to_string(outline_fixture::mutool_outline(out)),
            outline_fixture::to_string(outline_fixture::mutool_outline(fixture::libtasn1)));
  fixture::write_file(dir / "links.js", link_fixture::link_script);
  EXPECT_EQ(link_fixture::internal_links(dir / "links.js", out),
            link_fixture::internal_links(dir / "links.js", fixture::libtasn1));
}

namespace {

struct Raster {
  int width = 0;
  int height = 0;
  std::string pixels;  // RGB
};

// One page drawn by mutool at 72 dpi, read back as a PPM.
std::optional<Raster> draw(const fs::path& file, int page, const fs::path& ppm) {
  if (!fixture::run(fmt::format("mutool draw -q -r 72 -o {} {} {}", fixture::quoted(ppm), fixture::quoted(file), page)))
    return std::nullopt;
  std::string bytes = fixture::read_file(ppm);
  std::istringstream in(bytes);
  std::string magic;
  Raster r;
  int max = 0;
  in >> magic >> r.width >> r.height >> max;
  in.get();
  if (magic != "P6" || r.width <= 0 || r.height <= 0) return std::nullopt;
  r.pixels = bytes.substr(static_cast<std::size_t>(in.tellg()));
  if (r.pixels.size() != static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height) * 3) return std::nullopt;
  return r;
}

// The share of pixels whose colour differs by more than a little.
double differing(const Raster& a, const Raster& b) {
  std::size_t count = 0, total = a.pixels.size() / 3;
  for (std::size_t i = 0; i < total; ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      int d = static_cast<unsigned char>(a.pixels[3 * i + c]) - static_cast<unsigned char>(b.pixels[3 * i + c]);
      if (d > 16 || d < -16) {
        ++count;
        break;
      }
    }
  }
  return total ? static_cast<double>(count) / static_cast<double>(total) : 1.0;
}

const fs::path forms_file = fixture::corpus / "sample-files/010-pdflatex-forms/pdflatex-forms.pdf";
const fs::path layers_file = fixture::corpus / "pdfjs/issue269_1.pdf";
const fs::path habibi_file = fixture::corpus / "sample-files/015-arabic/habibi-rotated.pdf";

std::vector<std::string> full_names(const fs::path& file) {
  auto json = fixture::run(fmt::format("qpdf --json --json-key=acroform {}", fixture::quoted(file))).value_or("");
  std::vector<std::string> out;
  std::regex name(R"re("fullname": "([^"]*)")re");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), name); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

}  // namespace

TEST(ImportAgainstTools, FormFieldsImportedIntoACopyOfThemselves) {
  auto target = fixture::load_path(forms_file);
  auto source = fixture::load_path(forms_file);
  if (!target || !source || !have_tools()) GTEST_SKIP() << "no corpus or tools";
  fixture::TempDir dir;
  std::vector<std::uint64_t> first = {0};
  auto imported = organize::import_pages(*target, *source, first, 1, false);
  ASSERT_TRUE(imported) << imported.error().message();
  std::vector<organize::FieldNamePair> want = {{"Name", "Name-1"}, {"Check", "Check-1"}, {"Submit", "Submit-1"}};
  EXPECT_EQ(imported->field_renames, want);
  ASSERT_TRUE(fixture::save_full(*target, dir / "out.pdf"));
  expect_clean_check(dir / "out.pdf");
  auto names = full_names(dir / "out.pdf");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Check", "Check-1", "Name", "Name-1", "Submit", "Submit-1"}));

  auto kept_target = fixture::load_path(forms_file);
  auto kept = organize::import_pages(*kept_target, *source, first, 1, true);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->field_renames.empty());
}

TEST(ImportAgainstTools, LayersKeepTheirStates) {
  auto target = fixture::load_path(fixture::libtasn1);
  auto source = fixture::load_path(layers_file);
  if (!target || !source || !have_tools()) GTEST_SKIP() << "no corpus or tools";
  fixture::TempDir dir;
  auto out = dir / "out.pdf";
  std::vector<std::uint64_t> first = {0};
  auto imported = organize::import_pages(*target, *source, first, 0, false);
  ASSERT_TRUE(imported) << imported.error().message();
  auto group = [&](std::uint32_t n) { return imported->object_map.at(cos::ObjectId{n, 0}); };
  auto root = target->root_reference().value();
  auto catalog = target->get_object(root.number);
  auto properties = target->get_dictionary(*catalog->as_dictionary()->get("OCProperties")).value();
  auto list = [&](const cos::Dictionary& d, std::string_view key) {
    std::vector<cos::ObjectId> ids;
    for (const auto& e : *d.get(key)->as_array()) ids.push_back(*e.as_reference());
    return ids;
  };
  auto config = *properties.get("D")->as_dictionary();
  EXPECT_EQ(list(properties, "OCGs"), (std::vector<cos::ObjectId>{group(6), group(7), group(5)}));
  EXPECT_EQ(list(config, "Order"), list(properties, "OCGs"));
  EXPECT_EQ(list(config, "OFF"), (std::vector<cos::ObjectId>{group(5)}));
  EXPECT_EQ(list(config, "ON"), (std::vector<cos::ObjectId>{group(6), group(7)}));

  ASSERT_TRUE(fixture::save_full(*target, out));
  expect_clean_check(out);
  auto shown = fixture::run(fmt::format("mutool show {} trailer/Root/OCProperties", fixture::quoted(out)));
  EXPECT_NE(shown.value_or("").find("/OFF ["), std::string::npos);
  auto want = draw(layers_file, 1, dir / "want.ppm");
  auto got = draw(out, 1, dir / "got.ppm");
  ASSERT_TRUE(want && got);
  ASSERT_EQ(got->width, want->width);
  ASSERT_EQ(got->height, want->height);
  EXPECT_EQ(got->pixels, want->pixels);
}

TEST(ImportAgainstTools, PagesAsFormsDrawLikeThePages) {
  auto source = fixture::load_path(habibi_file);
  if (!source || !have_tools()) GTEST_SKIP() << "no corpus or tools";
  fixture::TempDir dir;
  for (std::uint64_t index = 0; index < 4; ++index) {
    cos::Document target = cos::Document::new_empty();
    auto form = organize::page_as_form_xobject(target, *source, index);
    ASSERT_TRUE(form) << form.error().message();
    cos::Dictionary xobjects;
    xobjects.set("Fm0", cos::Object(form->id));
    cos::Dictionary resources;
    resources.set("XObject", cos::Object(std::move(xobjects)));
    cos::ObjectId content{target.add_object(cos::Object(cos::Stream::create(cos::Dictionary(), "q /Fm0 Do Q\n"))), 0};
    cos::Dictionary page;
    page.set("Type", cos::Object::new_name("Page"));
    page.set("MediaBox", cos::Object(cos::Array{cos::Object(0), cos::Object(0), cos::Object(form->width),
                                                cos::Object(form->height)}));
    page.set("Resources", cos::Object(std::move(resources)));
    page.set("Contents", cos::Object(content));
    cos::ObjectId page_id{target.add_dictionary(std::move(page)), 0};
    std::vector<organize::PageEntry> list = {{page_id, {}}};
    ASSERT_TRUE(organize::rebuild_page_tree(target, list));
    auto out = dir / fmt::format("form{}.pdf", index);
    ASSERT_TRUE(fixture::save_full(target, out));
    auto want = draw(habibi_file, static_cast<int>(index) + 1, dir / "want.ppm");
    auto got = draw(out, 1, dir / "got.ppm");
    ASSERT_TRUE(want && got);
    ASSERT_EQ(got->width, want->width) << index;
    ASSERT_EQ(got->height, want->height) << index;
    EXPECT_LE(differing(*got, *want), 0.01) << index;
  }
}

TEST(ImportAgainstTools, EveryCleanCorpusFileCopiesIntoANewDocument) {
  const auto& files = fixture::clean_corpus_files();
  if (files.empty() || !have_tools()) GTEST_SKIP() << "no corpus or tools";
  fixture::TempDir dir;
  for (const auto& file : files) {
    auto source = fixture::load_path(file);
    ASSERT_TRUE(source) << file;
    auto count = organize::page_count(*source);
    if (!count || *count == 0) continue;
    cos::Document target = cos::Document::new_empty();
    auto all = organize::index_range(0, *count);
    auto inserted = organize::insert_pages_from_file(target, *source, "f.pdf", all, 0, false);
    ASSERT_TRUE(inserted) << file << ": " << inserted.error().message();
    auto out = dir / "out.pdf";
    ASSERT_TRUE(fixture::save_full(target, out)) << file;
    EXPECT_EQ(npages(out), fmt::format("{}\n", *count)) << file;
    auto check = fixture::run_status(fmt::format("(qpdf --check {} 2>&1)", fixture::quoted(out)));
    EXPECT_EQ(check.status, 0) << file << "\n" << check.out.substr(0, 2000);
  }
}
