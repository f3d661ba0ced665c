// Which tagged content changed or emptied in a rewrite.

#include <gtest/gtest.h>

#include "redact/marked_content.hpp"
#include "redact_fixture.hpp"

using namespace redact_test;

namespace {

redact::McidChanges compare(const std::string& before, const std::string& after) {
  auto doc = cos::Document::new_empty();
  const auto resources = dict_of(doc, "<< /Properties << /P5 << /MCID 5 >> >> >>");
  return redact::compare_marked_content(doc, resources, before, after);
}

bool has(const redact::SeededSet<std::int64_t>& set, std::int64_t mcid) { return set.contains(mcid); }

}  // namespace

TEST(MarkedContent, ChangedAndEmptiedSequences) {
  const std::string two = "/P <</MCID 1>> BDC BT (a) Tj (b) Tj ET EMC";
  auto partly = compare(two, "/P <</MCID 1>> BDC BT (a) Tj ET EMC");
  EXPECT_TRUE(has(partly.changed, 1));
  EXPECT_FALSE(has(partly.emptied, 1));
  auto emptied = compare("/P <</MCID 1>> BDC BT (a) Tj ET EMC", "/P <</MCID 1>> BDC BT ET EMC");
  EXPECT_TRUE(has(emptied.changed, 1));
  EXPECT_TRUE(has(emptied.emptied, 1));
  auto never = compare("/P <</MCID 1>> BDC BT () Tj ET EMC", "/P <</MCID 1>> BDC BT () Tj ET EMC");
  EXPECT_FALSE(has(never.changed, 1));
  EXPECT_TRUE(has(never.emptied, 1));
  auto gone = compare(two, "BT ET");
  EXPECT_TRUE(has(gone.changed, 1));
  EXPECT_TRUE(has(gone.emptied, 1));
  EXPECT_TRUE(compare("BT (a) Tj ET", "BT ET").changed.empty());
}

TEST(MarkedContent, NamedAndNestedSequences) {
  auto named = compare("/P /P5 BDC 0 0 1 1 re f EMC /P /Missing BDC (x) Tj EMC", "/P /P5 BDC EMC");
  EXPECT_TRUE(has(named.changed, 5));
  EXPECT_EQ(named.changed.size(), 1u);
  auto nested = compare("/A <</MCID 1>> BDC /B <</MCID 2>> BDC (x) Tj EMC (y) Tj EMC",
                        "/A <</MCID 1>> BDC /B <</MCID 2>> BDC (z) Tj EMC (y) Tj EMC");
  EXPECT_TRUE(has(nested.changed, 1));
  EXPECT_TRUE(has(nested.changed, 2));
  // Two sequences of one MCID compare as one; an unclosed BDC closes at
  // the end, a stray EMC is ignored.
  auto same = compare("EMC /A <</MCID 3>> BDC (x) Tj EMC /A <</MCID 3>> BDC (y) Tj",
                      "/A <</MCID 3>> BDC (x) Tj EMC /A <</MCID 3>> BDC (y) Tj EMC");
  EXPECT_TRUE(same.changed.empty());
  EXPECT_TRUE(same.emptied.empty());
}
