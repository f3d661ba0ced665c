// Optional-content visibility against a fixed set of hidden groups.

#include <gtest/gtest.h>

#include "redact/optional_content.hpp"
#include "redact_fixture.hpp"

using namespace redact_test;

namespace {

struct Fixture {
  cos::Document doc = make_document({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                     {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                     {5, "<< /Type /OCG /Name (hidden) >>"},
                                     {6, "<< /Type /OCG /Name (shown) >>"},
                                     {7, "[/Not 7 0 R]"},
                                     {8, "<< /Type /OCMD /OCGs [5 0 R 6 0 R] >>"}});
  redact::ApplyReport report;
  redact::RewriteState state{{}, false, report};
  Fixture() {
    state.remove_hidden_content = true;
    state.hidden_groups.insert({5, 0});
  }
  bool hidden(const std::string& text) { return redact::optional_content_hidden(state, doc, ocmd(text)); }
  cos::Object ocmd(const std::string& entries) {
    return cos::Object(dict_of(doc, "<< /Type /OCMD " + entries + " >>"));
  }
};

}  // namespace

TEST(OptionalContent, GroupsByReference) {
  Fixture f;
  EXPECT_TRUE(redact::optional_content_hidden(f.state, f.doc, cos::Object::reference(5)));
  EXPECT_TRUE(f.state.membership_cache.at({5, 0}));
  EXPECT_FALSE(redact::optional_content_hidden(f.state, f.doc, cos::Object::reference(6)));
  EXPECT_FALSE(f.state.membership_cache.contains({6, 0}));
  f.state.remove_hidden_content = false;
  EXPECT_FALSE(redact::optional_content_hidden(f.state, f.doc, cos::Object::reference(5)));
}

TEST(OptionalContent, PolicyTable) {
  Fixture f;
  EXPECT_FALSE(f.hidden("/OCGs [5 0 R 6 0 R]"));
  EXPECT_TRUE(f.state.kept_groups.contains({5, 0}));
  EXPECT_TRUE(f.hidden("/OCGs [5 0 R 6 0 R] /P /AllOn"));
  EXPECT_FALSE(f.hidden("/OCGs [5 0 R 6 0 R] /P /AnyOff"));
  EXPECT_TRUE(f.hidden("/OCGs [6 0 R] /P /AnyOff"));
  EXPECT_TRUE(f.hidden("/OCGs [5 0 R 6 0 R] /P /AllOff"));
  EXPECT_TRUE(f.hidden("/OCGs [5 0 R 6 0 R] /P /Nonsense"));
  EXPECT_FALSE(f.hidden("/OCGs [6 0 R] /P 3"));
  EXPECT_TRUE(f.hidden("/OCGs 5 0 R"));
  EXPECT_FALSE(f.hidden(""));
  // A referenced membership dictionary is answered from the cache.
  EXPECT_FALSE(redact::optional_content_hidden(f.state, f.doc, cos::Object::reference(8)));
  EXPECT_TRUE(f.state.membership_cache.contains({8, 0}));
}

TEST(OptionalContent, VisibilityExpressions) {
  Fixture f;
  EXPECT_FALSE(f.hidden("/VE [/Not 5 0 R]"));
  EXPECT_TRUE(f.state.kept_groups.contains({5, 0}));
  EXPECT_TRUE(f.hidden("/VE [/And 5 0 R]"));
  EXPECT_FALSE(f.hidden("/VE [/Or 5 0 R 6 0 R]"));
  // Invalid: hidden when a member is hidden or the expression could hide.
  EXPECT_TRUE(f.hidden("/VE [/Not 5 0 R 6 0 R]"));
  EXPECT_TRUE(f.hidden("/VE 7 0 R"));  // refers to itself
  EXPECT_TRUE(f.hidden("/VE [/Or << /Type /OCG >>]"));
  std::string deep = "6 0 R";
  for (int i = 0; i < 66; ++i) deep = "[/Or " + deep + "]";
  EXPECT_TRUE(f.hidden("/VE " + deep));
  // Invalid but harmless: visible, and every hidden group becomes kept.
  Fixture g;
  EXPECT_FALSE(g.hidden("/VE [/Not 6 0 R 6 0 R]"));
  EXPECT_TRUE(g.state.kept_groups.contains({5, 0}));
}

TEST(OptionalContent, ArrayReferences) {
  const cos::Array items = {cos::Object::reference(3), cos::Object(1), cos::Object::reference(4, 2)};
  const auto ids = redact::array_references(items);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[1], (cos::ObjectId{4, 2}));
}
