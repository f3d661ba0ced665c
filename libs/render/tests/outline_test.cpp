#include "render/outline.hpp"

#include <gtest/gtest.h>

#include "inspect_fixture.hpp"

using namespace quill;
using Fit = render::DestinationFit;

namespace {

// Three pages (objects 3, 4, 5), then the given objects from 6 on.
std::string three_pages(const std::string& catalog_extra, const std::vector<std::string>& more) {
  auto b = test::simple_document(3, catalog_extra);
  for (const auto& o : more) b.add(o);
  return b.build();
}

std::optional<render::Destination> first_link_target(const render::DocumentInspection& report) {
  if (report.links.empty()) return std::nullopt;
  const auto* d = std::get_if<render::Destination>(&report.links[0].target.value);
  if (d == nullptr) return std::nullopt;
  return *d;
}

// The destination of a link whose /Dest is `dest`, the catalog holding
// `catalog_extra` and objects from 7 on.
std::optional<render::Destination> destination(const std::string& dest, const std::string& catalog_extra = "",
                                               const std::vector<std::string>& more = {}) {
  auto b = test::simple_document(3, catalog_extra);
  b.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R] >>");
  b.add("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest " + dest + " >>");
  for (const auto& o : more) b.add(o);
  return first_link_target(test::structure_of(b.build()));
}

TEST(Destinations, ExplicitArraysAndFits) {
  using D = render::Destination;
  EXPECT_EQ(destination("[5 0 R /XYZ null 700 0]"), (D{2, {Fit::Xyz{std::nullopt, 700.0f, std::nullopt}}}));
  EXPECT_EQ(destination("[5 /Fit]"), (D{5, {Fit::Fit{}}}));
  EXPECT_EQ(destination("[3 0 R /FitR 100 200 50 20]"), (D{0, {Fit::FitR{50, 20, 100, 200}}}));
  EXPECT_EQ(destination("[3 0 R /FitR 1 2 3]"), (D{0, {Fit::Other{}}}));
  EXPECT_EQ(destination("[3 0 R /FitBH 30]"), (D{0, {Fit::FitH{30.0f}}}));
  EXPECT_EQ(destination("[3 0 R /FitV]"), (D{0, {Fit::FitV{}}}));
  EXPECT_EQ(destination("[3 0 R /XYZ 1 2 3]"), (D{0, {Fit::Xyz{1.0f, 2.0f, 3.0f}}}));
  EXPECT_EQ(destination("[3 0 R]"), (D{0, {Fit::Other{}}}));
  EXPECT_EQ(destination("[2 0 R /Fit]"), std::nullopt) << "the page tree is no page";
  EXPECT_EQ(destination("[]"), std::nullopt);
}

TEST(Destinations, NamesThroughTheNameTreeAndTheOldDictionary) {
  using D = render::Destination;
  // (a) names (b), which names an explicit array.
  EXPECT_EQ(destination("(a)", "/Names << /Dests 7 0 R >>", {"<< /Names [(a) (b) (b) 8 0 R] >>", "[4 0 R /Fit]"}),
            (D{1, {Fit::Fit{}}}));
  // The first value of a name given twice; kids that lead back to the root.
  EXPECT_EQ(destination("(a)", "/Names << /Dests 7 0 R >>",
                        {"<< /Names [(a) [3 0 R /Fit]] /Kids [8 0 R 7 0 R] >>", "<< /Names [(a) [4 0 R /Fit]] >>"}),
            (D{0, {Fit::Fit{}}}));
  EXPECT_EQ(destination("/old", "/Dests << /old << /D [5 0 R /Fit] >> >>"), (D{2, {Fit::Fit{}}}));

  // Ten names, each naming the next; from n1, nine names lead to the array,
  // one level too many.
  std::string names = "<< /Names [";
  for (int i = 0; i < 9; ++i) names += "(n" + std::to_string(i) + ") (n" + std::to_string(i + 1) + ") ";
  names += "(n9) [3 0 R /Fit]] >>";
  EXPECT_EQ(destination("(n2)", "/Names << /Dests 7 0 R >>", {names}), (D{0, {Fit::Fit{}}}));  // eight names
  EXPECT_EQ(destination("(n1)", "/Names << /Dests 7 0 R >>", {names}), std::nullopt);
}

TEST(Outline, TitlesNestingTargetsAndOpenState) {
  const std::string pdf = three_pages("/Outlines 6 0 R",
                                      {
                                          "<< /First 7 0 R >>",
                                          "<< /Title (One) /Dest [3 0 R /Fit] /Next 8 0 R /First 9 0 R /Count 1 >>",
                                          "<< /Title (Two) /Dest (missing) /A << /S /GoTo /D [5 0 R /Fit] >> "
                                          "/Count -3 >>",
                                          "<< /Title <FEFF0031002E0031> /Dest [4 0 R /XYZ 0 0 0] >>",
                                      });
  for (auto reader : {test::Reader::Own, test::Reader::Mupdf}) {
    const auto report = test::structure_of(pdf, reader);
    ASSERT_EQ(report.outline.size(), 2u);
    const auto& one = report.outline[0];
    EXPECT_EQ(one.title, "One");
    EXPECT_TRUE(one.open);
    EXPECT_EQ(one.destination, (render::Destination{0, {Fit::Fit{}}}));
    ASSERT_EQ(one.children.size(), 1u);
    EXPECT_EQ(one.children[0].title, "1.1");
    EXPECT_EQ(one.children[0].destination->page, 1u);
    const auto& two = report.outline[1];
    EXPECT_EQ(two.title, "Two");
    EXPECT_FALSE(two.open);
    EXPECT_EQ(two.destination, (render::Destination{2, {Fit::Fit{}}}));
    EXPECT_FALSE(report.outline_truncated);
  }
}

TEST(Outline, ActionsIntoAnotherFileNeverOpenAPageOfThisOne) {
  const std::string pdf = three_pages(
      "/Outlines 6 0 R",
      {
          "<< /First 7 0 R >>",
          "<< /Title (Remote) /A << /S /GoToR /F (other.pdf) /D [1 /Fit] >> /Next 8 0 R >>",
          "<< /Title (Launch) /A << /S /Launch /F (other.pdf) /D [2 0 R /Fit] >> /Next 9 0 R >>",
          "<< /Title (Local) /A << /S /GoTo /D [4 0 R /Fit] >> >>",
      });
  for (auto reader : {test::Reader::Own, test::Reader::Mupdf}) {
    const auto report = test::structure_of(pdf, reader);
    ASSERT_EQ(report.outline.size(), 3u);
    const auto& remote = report.outline[0];
    EXPECT_FALSE(remote.destination);
    ASSERT_TRUE(remote.remote);
    EXPECT_EQ(remote.remote->file, "other.pdf");
    ASSERT_TRUE(remote.remote->destination);
    const auto* explicit_page = std::get_if<render::RemoteGoTo::Explicit>(&*remote.remote->destination);
    ASSERT_NE(explicit_page, nullptr);
    EXPECT_EQ(explicit_page->page, 1u);
    EXPECT_FALSE(report.outline[1].destination);
    EXPECT_EQ(report.outline[2].destination, (render::Destination{1, {Fit::Fit{}}}));
    EXPECT_FALSE(report.outline[2].remote);
  }
}

TEST(Outline, LoopsAndLimits) {
  // The second bookmark's /Next leads back to the first.
  const auto looped = test::structure_of(three_pages(
      "/Outlines 6 0 R", {"<< /First 7 0 R >>", "<< /Title (A) /Next 8 0 R >>", "<< /Title (B) /Next 7 0 R >>"}));
  ASSERT_EQ(looped.outline.size(), 2u);
  EXPECT_FALSE(looped.outline_truncated);

  // 10,001 siblings.
  std::vector<std::string> many{"<< /First 7 0 R >>"};
  for (int i = 0; i < 10001; ++i) {
    many.push_back("<< /Title (b" + std::to_string(i) + ")" + (i < 10000 ? " /Next " + std::to_string(8 + i) + " 0 R" : "") + " >>");
  }
  const auto wide = test::structure_of(three_pages("/Outlines 6 0 R", many));
  EXPECT_EQ(wide.outline.size(), 10000u);
  EXPECT_EQ(wide.outline.back().title, "b9999");
  EXPECT_TRUE(wide.outline_truncated);

  // 40 levels, each bookmark the first child of the one before.
  std::vector<std::string> deep{"<< /First 7 0 R >>"};
  for (int i = 0; i < 40; ++i) {
    deep.push_back("<< /Title (d" + std::to_string(i) + ")" + (i < 39 ? " /First " + std::to_string(8 + i) + " 0 R" : "") + " >>");
  }
  const auto tall = test::structure_of(three_pages("/Outlines 6 0 R", deep));
  EXPECT_TRUE(tall.outline_truncated);
  int levels = 0;
  for (const auto* node = &tall.outline; !node->empty(); node = &(*node)[0].children) ++levels;
  EXPECT_EQ(levels, 33);
}

}  // namespace
