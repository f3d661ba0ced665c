#include "render/xfa_mode.hpp"

#include <gtest/gtest.h>

#include "inspect_fixture.hpp"

using namespace quill;

namespace {

std::string config(const std::string& value) {
  return "<config xmlns='x'><acrobat><acrobat7><dynamicRender>" + value +
         "</dynamicRender></acrobat7></acrobat></config>";
}

// One page; /AcroForm with /XFA `xfa` and `fields`; the configuration
// stream is object 5, /NeedsRendering per `needs`.
render::DocumentInspection xfa_form(const std::string& xfa, const std::string& packet, const std::string& fields,
                                    const std::string& needs = "") {
  auto b = test::simple_document(1, "/AcroForm << /Fields [" + fields + "] /XFA " + xfa + " >> " + needs);
  b.add("<< /T (f) /FT /Tx /Rect [0 0 1 1] >>");  // 4
  b.add(test::stream_object("", packet));          // 5
  return test::structure_of(b.build());
}

TEST(XfaMode, DynamicRenderAndFields) {
  const std::string array = "[(preamble) 5 0 R (config) 5 0 R (template) 5 0 R]";
  const auto forbidden = xfa_form(array, config("forbidden"), "");
  EXPECT_EQ(forbidden.xfa_forbidden, true);
  EXPECT_FALSE(forbidden.xfa_render_required) << "forbidden, even without fields";

  const auto required = xfa_form(array, config("required"), "");
  EXPECT_EQ(required.xfa_forbidden, false);
  EXPECT_TRUE(required.xfa_render_required);

  EXPECT_FALSE(xfa_form(array, config("required"), "4 0 R").xfa_render_required) << "AcroForm fields";
  EXPECT_TRUE(xfa_form(array, config("forbidden"), "4 0 R", "/NeedsRendering true").xfa_render_required);
  EXPECT_TRUE(xfa_form("5 0 R", "<xdp:xdp xmlns:xdp='y'>" + config("x") + "</xdp:xdp>", "").xfa_render_required);
  EXPECT_FALSE(xfa_form("5 0 R", "<xdp:xdp xmlns:xdp='y'>" + config("forbidden") + "</xdp:xdp>", "")
                   .xfa_render_required);
  EXPECT_TRUE(xfa_form("[(config)]", "", "").xfa_render_required) << "no packet after config";

  const auto none = test::structure_of(test::simple_document(1, "/NeedsRendering true").build());
  EXPECT_FALSE(none.xfa_render_required);
  EXPECT_EQ(none.xfa_forbidden, std::nullopt);
}

TEST(XfaMode, PacketTextInUtf16) {
  const std::string utf8 = config("forbidden");
  std::string le = "\xFF\xFE", be = "\xFE\xFF", bare_le;
  for (char c : utf8) {
    le += c, le += '\0';
    be += '\0', be += c;
    bare_le += c, bare_le += '\0';
  }
  auto bytes = [](const std::string& s) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  EXPECT_EQ(render::xml_packet_text(bytes(le)), utf8);
  EXPECT_EQ(render::xml_packet_text(bytes(be + "x")), utf8) << "an odd last byte is ignored";
  EXPECT_EQ(render::xml_packet_text(bytes(bare_le)), utf8);
  EXPECT_EQ(render::xml_packet_text(bytes("\xEF\xBB\xBF" + utf8)), utf8);
  EXPECT_EQ(render::xml_packet_text(bytes(std::string("\xFF\xFE\x00\xD8", 4))), "\xEF\xBF\xBD");
  EXPECT_TRUE(xfa_form("5 0 R", le, "").xfa_forbidden.value_or(false));
}

}  // namespace
