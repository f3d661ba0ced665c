#include "render/info_entries.hpp"

#include <gtest/gtest.h>

#include "inspect_fixture.hpp"

using namespace quill;

namespace {

TEST(CustomInfoEntries, ListsStringsOtherThanTheStandardKeysUpToTheLimit) {
  std::string entries = "/Title (T) /Author (A) /Trapped /True /Yes /Name /Blank (   ) /Int 5 ";
  entries += "/Bad#FFKey (x) /Ref 5 0 R /Nul <00416200> ";
  for (int i = 0; i < 300; ++i) entries += "/K" + std::to_string(i) + " (v" + std::to_string(i) + ") ";
  auto b = test::simple_document(1);
  b.add("<< " + entries + " >>");
  b.add("( referenced\t)");
  auto source = test::cos_source(b.build());
  const cos::Dictionary* info = *source->get_dictionary({4, 0});
  const auto all = render::custom_info_entries(*source, *info, 1000);
  ASSERT_EQ(all.size(), 303u);
  EXPECT_EQ(all[0], (std::pair<std::string, std::string>{"Bad\xEF\xBF\xBDKey", "x"}));
  EXPECT_EQ(all[1], (std::pair<std::string, std::string>{"Ref", "referenced"}));
  EXPECT_EQ(all[2], (std::pair<std::string, std::string>{"Nul", "Ab"}));
  EXPECT_EQ(all[3].first, "K0");
  EXPECT_EQ(render::custom_info_entries(*source, *info, 256).size(), 256u);
}

TEST(DisplayPdfDate, ShortFormOrTheTextUnchanged) {
  const std::pair<const char*, const char*> cases[] = {
      {"D:20240131094500+01'00'", "2024-01-31 09:45"},
      {"D:D:202401310945", "2024-01-31 09:45"},
      {"202401310945", "2024-01-31 09:45"},
      {"D:2024", "D:2024"},
      {"2024013109", "2024013109"},
      {"D:20241331999999", "2024-13-31 99:99"},  // no calendar check
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(render::display_pdf_date(in), out) << in;
}

std::optional<std::string> dynamic_render(std::string_view xml) {
  static constexpr std::string_view path[] = {"config", "acrobat", "acrobat7", "dynamicRender"};
  return render::xml_element_text(xml, path);
}

TEST(XmlElementText, TopLevelElementsByLocalName) {
  EXPECT_EQ(dynamic_render("<?xml version='1.0'?><config><acrobat><acrobat7><dynamicRender> forbidden "
                           "</dynamicRender></acrobat7></acrobat></config>"),
            "forbidden");
  // Found at the top level, not nested inside another element first.
  EXPECT_EQ(dynamic_render("<x><config><acrobat><acrobat7><dynamicRender>nested</dynamicRender></acrobat7>"
                           "</acrobat></config></x><config><acrobat><acrobat7><dynamicRender>top"
                           "</dynamicRender></acrobat7></acrobat></config>"),
            "top");
  EXPECT_EQ(dynamic_render("<xfa:config xmlns:xfa='x'><acrobat><acrobat7><dynamicRender>required"
                           "</dynamicRender></acrobat7></acrobat></xfa:config>"),
            "required");
  // Markup inside comments and CDATA is not markup.
  EXPECT_EQ(dynamic_render("<!-- <config> --><![CDATA[<config>]]><config><acrobat><acrobat7><dynamicRender>"
                           "ok</dynamicRender></acrobat7></acrobat></config>"),
            "ok");
  EXPECT_EQ(dynamic_render("<!-- <config> unterminated"), std::nullopt);
  EXPECT_EQ(dynamic_render("<config/>"), std::nullopt);
  EXPECT_EQ(dynamic_render("<config><acrobat></config>"), std::nullopt);  // mismatched end tag
  EXPECT_EQ(dynamic_render("<config><acrobat><acrobat7><dynamicRender><b>x</b></dynamicRender></acrobat7>"
                           "</acrobat></config>"),
            std::nullopt);  // child elements
  EXPECT_EQ(dynamic_render("<config><acrobat><acrobat7><dynamicRender>  </dynamicRender></acrobat7>"
                           "</acrobat></config>"),
            std::nullopt);
}

}  // namespace
