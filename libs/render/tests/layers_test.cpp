#include "render/layers.hpp"

#include <gtest/gtest.h>

#include "inspect_fixture.hpp"

using namespace quill;

namespace {

// Layers 4, 5, 6 (6 without a name); /OCProperties with /D `config`.
render::DocumentInspection layered(const std::string& config) {
  auto b = test::simple_document(
      1, "/OCProperties << /OCGs [4 0 R 5 0 R 6 0 R << /Type /OCG /Name (direct) >>] /D << " + config + " >> >>");
  b.add("<< /Type /OCG /Name (Four) >>");
  b.add("<< /Type /OCG /Name (Five) >>");
  b.add("<< /Type /OCG >>");
  return test::structure_of(b.build());
}

std::vector<bool> visibility(const render::DocumentInspection& report) {
  std::vector<bool> out;
  for (const auto& layer : report.layers) out.push_back(layer.visible);
  return out;
}

TEST(Layers, VisibilityFromTheDefaultConfiguration) {
  EXPECT_EQ(visibility(layered("/OFF [5 0 R] /ON [5 0 R]")), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(visibility(layered("/BaseState /OFF /ON [4 0 R]")), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(visibility(layered("/BaseState /Unchanged /OFF [6 0 R]")), (std::vector<bool>{true, true, false}));
  const auto report = layered("");
  ASSERT_EQ(report.layers.size(), 3u);
  EXPECT_EQ(report.layers[0].name, "Four");
  EXPECT_EQ(report.layers[2].name, "Layer");
  EXPECT_EQ(report.layers[2].id, (cos::ObjectId{6, 0}));
}

TEST(Layers, RadioGroupsWithinTheBudget) {
  using Groups = std::vector<std::vector<cos::ObjectId>>;
  EXPECT_EQ(layered("/RBGroups [[4 0 R] [5 0 R /x 6 0 R] 7]").radio_groups, (Groups{{{5, 0}, {6, 0}}}));

  auto refs = [](int count, int from) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) out += std::to_string(from + i) + " 0 R ";
    return out + "]";
  };
  // 4095 references, then a group whose first reference takes the last unit.
  auto last_unit = layered("/RBGroups [" + refs(4095, 10) + refs(2, 9000) + refs(2, 9100) + "]").radio_groups;
  ASSERT_EQ(last_unit.size(), 1u);
  EXPECT_EQ(last_unit[0].size(), 4095u);
  // A group cut in its middle stays, and nothing after it is read.
  auto cut = layered("/RBGroups [" + refs(4000, 10) + refs(200, 9000) + refs(2, 9500) + "]").radio_groups;
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[1].size(), 96u);
}

}  // namespace
