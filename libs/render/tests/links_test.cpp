#include "render/links.hpp"

#include <gtest/gtest.h>

#include "inspect_fixture.hpp"

using namespace quill;

namespace {

// One page (object 3) whose /Annots lists the given annotation dictionaries;
// objects 4, 5, 6 are plain dictionaries to refer to.
render::DocumentInspection with_annotations(const std::vector<std::string>& annotations) {
  auto b = test::simple_document(1);
  b.add("<< /Type /OCG /Name (L4) >>");
  b.add("<< /Type /OCG /Name (L5) >>");
  b.add("<< /Type /OCG /Name (L6) >>");
  std::string annots;
  for (const auto& a : annotations) annots += std::to_string(b.add(a)) + " 0 R ";
  b.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>");
  return test::structure_of(b.build());
}

render::LinkTarget target_of(const std::string& action) {
  const auto report = with_annotations({"<< /Subtype /Link /Rect [0 0 10 10] /A " + action + " >>"});
  EXPECT_EQ(report.links.size(), 1u) << action;
  return report.links.empty() ? render::LinkTarget{} : report.links[0].target;
}

TEST(Links, TargetsByActionType) {
  using T = render::LinkTarget;
  EXPECT_EQ(target_of("<< /S /URI /URI (https://example.org/\xFF) >>"), (T{T::Uri{"https://example.org/\xEF\xBF\xBD"}}));
  EXPECT_EQ(target_of("<< /S /Launch /F (x.exe) >>"), (T{T::Other{"Launch"}}));
  EXPECT_EQ(target_of("<< /S /GoToR /F << /FS /URL /F (http://x) >> >>"), (T{T::Other{"GoToR"}}));
  EXPECT_EQ(target_of("<< /S /SetOCGState /State [/OFF 4 0 R /Hide 5 0 R /ON 6 0 R] >>"),
            (T{T::SetOcgState{{{1, {4, 0}}, {0, {6, 0}}}, true}}));
  EXPECT_EQ(target_of("<< /S /SetOCGState /State [/Toggle 4 0 R 5 0 R] /PreserveRB false >>"),
            (T{T::SetOcgState{{{2, {4, 0}}, {2, {5, 0}}}, false}}));
  EXPECT_EQ(target_of("<< /S /GoTo /D [3 0 R /Fit] >>"), (T{render::Destination{0, {render::DestinationFit::Fit{}}}}));

  render::RemoteGoTo remote;
  remote.file = "other.pdf";
  remote.destination = render::RemoteGoTo::Explicit{4, {render::DestinationFit::FitH{100.0f}}};
  remote.new_window = true;
  EXPECT_EQ(target_of("<< /S /GoToR /F (other.pdf) /D [4 /FitH 100] /NewWindow true >>"), (T{remote}));
  remote.file = "spec.pdf";
  remote.destination = std::string("chapter");
  remote.new_window.reset();
  EXPECT_EQ(target_of("<< /S /GoToR /F << /Type /Filespec /UF (spec.pdf) /F (old.pdf) >> /D /chapter >>"),
            (T{remote}));
  EXPECT_EQ(target_of("<< /S /GoToR /F () >>"), (T{T::Other{"GoToR"}})) << "an empty file name";
  EXPECT_EQ(target_of("<< /S /GoToR /F (a.pdf) /D [-1 /Fit] >>"), (T{T::Other{"GoToR"}}));
}

TEST(Links, WhatGivesNoEntryAndTheScriptHint) {
  const auto report = with_annotations({
      "<< /Subtype /Link /A << /S /URI /URI (no rect) >> >>",
      "<< /Subtype /Link /Rect [0 0 1 1] /Dest (missing) /A << /S /URI /URI (x) >> >>",
      "<< /Subtype /Link /Rect [0 0 1 1] >>",
      "<< /Subtype /Link /Rect [0 0 1 1] /A << /S /URI /URI /NotAString >> >>",
      "<< /Subtype /Link /Rect [30 40 10 20] /A << /S /JavaScript /JS (app.alert(1)) >> >>",
  });
  ASSERT_EQ(report.links.size(), 1u);
  EXPECT_EQ(report.links[0].target, (render::LinkTarget{render::LinkTarget::Other{"JavaScript"}}));
  EXPECT_EQ(report.links[0].index, 4u);
  EXPECT_EQ(report.links[0].rect, (std::array<float, 4>{10, 20, 30, 40}));
  EXPECT_TRUE(report.has_javascript);
}

}  // namespace
