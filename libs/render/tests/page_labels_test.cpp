#include "render/page_labels.hpp"

#include <gtest/gtest.h>

#include "inspect_fixture.hpp"

using namespace quill;

namespace {

struct Labelled {
  std::vector<std::string> labels;
  std::vector<std::string> notes;
};

// A document of `pages` pages whose catalog has /PageLabels `tree`; more
// objects follow the pages.
Labelled label(int pages, const std::string& tree, const std::vector<std::string>& more = {}) {
  auto b = test::simple_document(pages, "/PageLabels " + tree);
  for (const auto& o : more) b.add(o);
  auto source = test::cos_source(b.build());
  auto catalog = source->catalog();
  if (!catalog) {
    ADD_FAILURE() << catalog.error().message();
    return {};
  }
  render::InspectContext context(*source);
  render::DocumentInspection report;
  for (int i = 0; i < pages; ++i) report.pages.push_back({std::to_string(i + 1)});
  render::apply_page_labels(context, **catalog, report);
  Labelled out;
  for (const auto& page : report.pages) out.labels.push_back(page.label);
  out.notes = report.notes;
  return out;
}

using Labels = std::vector<std::string>;
using Notes = std::vector<std::string>;

TEST(PageLabels, StylesStartsAndPrefixes) {
  struct Case {
    const char* what;
    int pages;
    std::string tree;
    Labels labels;
  };
  const Case cases[] = {
      {"decimal then roman", 6, "<< /Nums [0 << /S /D >> 3 << /S /r /St 1 >>] >>", {"1", "2", "3", "i", "ii", "iii"}},
      {"upper letters from 27", 2, "<< /Nums [0 << /S /A /St 27 >>] >>", {"AA", "BB"}},
      {"lower letters from 53", 1, "<< /Nums [0 << /S /a /St 53 >>] >>", {"aaa"}},
      {"upper roman with a prefix", 2, "<< /Nums [0 << /S /R /P (p-) /St 4 >>] >>", {"p-IV", "p-V"}},
      {"prefix alone", 2, "<< /Nums [0 << /P (Appendix-) >>] >>", {"Appendix-", "Appendix-"}},
      {"neither prefix nor style", 2, "<< /Nums [0 << >>] >>", {"1", "2"}},
      {"start 0 counts as 1", 1, "<< /Nums [0 << /S /D /St 0 >>] >>", {"1"}},
      {"negative start counts as 1", 1, "<< /Nums [0 << /S /D /St -5 >>] >>", {"1"}},
      {"a range from page 2 only", 3, "<< /Nums [1 << /S /D /St 10 >>] >>", {"1", "10", "11"}},
      {"odd element count", 2, "<< /Nums [0 << /S /r >> 1] >>", {"i", "ii"}},
      {"keys that are no integer", 2, "<< /Nums [0.0 << /S /r >> (1) << /S /r >>] >>", {"1", "2"}},
      {"an unknown style has no number", 1, "<< /Nums [0 << /S /X /P (x) >>] >>", {"x"}},
      {"kids", 3, "<< /Kids [<< /Nums [0 << /S /r >>] >> << /Nums [2 << /S /A >>] >>] >>", {"i", "ii", "A"}},
  };
  for (const Case& c : cases) {
    const auto got = label(c.pages, c.tree);
    EXPECT_EQ(got.labels, c.labels) << c.what;
    EXPECT_TRUE(got.notes.empty()) << c.what << ": " << (got.notes.empty() ? "" : got.notes[0]);
  }
}

TEST(PageLabels, RepeatedStartKeepsTheLaterRangeWithANote) {
  const auto got = label(1, "<< /Nums [0 << /S /r >> 0 << /S /A >>] >>");
  EXPECT_EQ(got.labels, (Labels{"A"}));
  EXPECT_EQ(got.notes, (Notes{"Page labels: a range starts on page 1 twice; the later one is used."}));
}

TEST(PageLabels, LabelTooLongKeepsThosePagesWithOneNote) {
  const std::string prefix(1024, 'x');
  const auto got = label(3, "<< /Nums [0 << /S /r >> 1 << /S /D /P (" + prefix + ") >>] >>");
  EXPECT_EQ(got.labels, (Labels{"i", "2", "3"}));
  EXPECT_EQ(got.notes, (Notes{"Page labels: labels from page 2 exceed 1024 UTF-8 bytes; those pages show their "
                              "physical page numbers."}));
}

TEST(PageLabels, FailuresApplyNothing) {
  const std::string skipped = "Page labels were skipped: ";
  const std::string tail = "; using physical page numbers.";
  struct Case {
    const char* what;
    std::string tree;
    std::vector<std::string> more;  // objects 4, ... (one page: object 3)
    std::string reason;
  };
  // Objects 4 to 37: each node's kid is the next; the last is 33 levels
  // below the root (object 4).
  std::vector<std::string> deep;
  for (int n = 4; n < 37; ++n) deep.push_back("<< /Kids [" + std::to_string(n + 1) + " 0 R] >>");
  deep.push_back("<< /Nums [0 << /S /r >>] >>");
  std::string huge = "<< /Nums [";
  for (int i = 0; i < 300000; ++i) huge += std::to_string(i) + " 4 0 R ";
  huge += "] >>";
  const Case cases[] = {
      {"a cycle", "4 0 R", {"<< /Kids [4 0 R] /Nums [0 << /S /r >>] >>"},
       "the number tree repeats a node or contains a cycle"},
      {"a long raw prefix among good ranges", "<< /Nums [0 << /S /r >> 5 << /P (" + std::string(3000, 'p') + ") >>] >>",
       {}, "a raw prefix exceeds 2050 bytes"},
      {"a missing reference", "<< /Nums [0 99 0 R] >>", {}, "a number tree reference is missing or cyclic"},
      {"too deep", "4 0 R", deep, "the number tree is too deep"},
      {"300,000 ranges", huge, {"<< /S /D >>"}, "the number tree has too many entries"},
  };
  for (const Case& c : cases) {
    const auto got = label(1, c.tree, c.more);
    EXPECT_EQ(got.labels, (Labels{"1"})) << c.what;
    EXPECT_EQ(got.notes, (Notes{skipped + c.reason + tail})) << c.what;
  }
}

TEST(PageLabels, DecodedPrefixLimit) {
  // 600 characters of two UTF-8 bytes each: 1200 bytes once decoded.
  std::string hex = "FEFF";
  for (int i = 0; i < 600; ++i) hex += "00E9";
  const auto got = label(1, "<< /Nums [0 << /P <" + hex + "> >>] >>");
  EXPECT_EQ(got.notes,
            (Notes{"Page labels were skipped: a decoded prefix exceeds 1024 UTF-8 bytes; using physical page numbers."}));
}

}  // namespace
