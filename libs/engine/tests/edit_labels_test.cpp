#include "engine/edit_labels.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "edits/edit_cycle_steps.hpp"

namespace quill::engine {
namespace {

TEST(EditLabels, CountsKeysAndChoices) {
  EXPECT_EQ(edit_label(op::RotatePages{{}, 90}).text, "Rotate pages");
  EXPECT_EQ(edit_label(op::RotatePages{{3}, 90}).text, "Rotate page");
  EXPECT_EQ(edit_label(op::SetPageBoxes{{1}, 1, {}}).text, "Crop page");
  EXPECT_EQ(edit_label(op::SetPageBoxes{{1}, 0, {}}).text, "Set page boxes");
  EXPECT_EQ(edit_label(op::Flatten{false, false}).text, "Flatten");
  EXPECT_EQ(edit_label(op::Flatten{true, false}).text, "Flatten comments");
  EXPECT_EQ(edit_label(op::RemovePageAdditions{7}).text, "Remove background");
  EXPECT_EQ(edit_label(op::ProtectWithPassword{}).text, "Protect with password");
  EXPECT_EQ(edit_label(op::SetReviewStatus{0, 0, 2, ""}).text, "Set status Rejected");
  EXPECT_EQ(edit_label(op::EditImage{2}).text, "Rotate image");

  EditLabel title = edit_label(op::SetMetadata{"Title", "x"});
  EXPECT_EQ(title.text, "Change Title");
  EXPECT_FALSE(title.value);
  EditLabel lower = edit_label(op::SetMetadata{"title", "x"});
  EXPECT_EQ(lower.text, "Change title");
  EXPECT_EQ(lower.value, "title");
  EXPECT_STREQ(lower.template_text, "Change {key}");
}

TEST(EditLabels, PlaceholdersAreFilledOnceWithTheValueUnchanged) {
  EditLabel fill = edit_label(op::FillField{"{name} and {x}", forms::FieldValue::text("")});
  EXPECT_EQ(fill.text, "Fill in {name} and {x}");
  EXPECT_STREQ(fill.template_text, "Fill in {name}");
  EditLabel batch = edit_label(op::Batch{"Tidy up", {}});
  EXPECT_EQ(batch.text, "Tidy up");
  EXPECT_EQ(batch.value, "Tidy up");
  EXPECT_STREQ(batch.template_text, "{batch}");
  EXPECT_EQ(edit_label(op::ConvertToPdfA{true}).text, "Save as PDF/A-3b");
  EXPECT_EQ(edit_label(op::RemoveStandardIdentification{true}).text, "Remove PDF/X identification");
}

TEST(EditLabels, CommentKinds) {
  namespace kinds = annot::kinds;
  auto label = [](annot::CommentKind kind) {
    annot::CommentSpec spec;
    spec.kind = std::move(kind);
    return edit_label(op::AddComment{std::move(spec)}).text;
  };
  EXPECT_EQ(label(kinds::Note{}), "Add sticky note");
  EXPECT_EQ(label(kinds::TextMarkup{annot::MarkupStyle::Squiggly, {}}), "Add squiggly underline");
  EXPECT_EQ(label(kinds::Line{{}, {}, annot::LineEnding::None, annot::LineEnding::OpenArrow}), "Add arrow");
  EXPECT_EQ(label(kinds::Line{{}, {}, annot::LineEnding::OpenArrow, annot::LineEnding::OpenArrow}), "Add line");
  EXPECT_EQ(label(kinds::FillSignMark{annot::FillSignMarkKind::Dot, {}}), "Add dot");
  EXPECT_EQ(label(kinds::Polygon{{}, true}), "Add cloud");
  EXPECT_EQ(label(kinds::Polygon{{}, false}), "Add polygon");
  EXPECT_EQ(label(kinds::TypedSignature{}), "Add signature");
  EXPECT_EQ(label(kinds::FileAttachment{}), "Add file attachment");
}

TEST(EditLabels, RenamedFieldsOfAPageImport) {
  EditContext context;
  const EditOp insert = op::InsertPagesFrom{"other.pdf", std::nullopt, {}, 0, 0};
  EXPECT_EQ(label_of(insert, context).text, "Insert pages from other.pdf");
  context.renamed_fields = {{"a", "a_2"}};
  EditLabel one = label_of(insert, context);
  EXPECT_EQ(one.text, "Insert pages from other.pdf \u2014 1 field renamed");
  EXPECT_EQ(one.value, "other.pdf");
  EXPECT_EQ(renamed_fields_warning(context.renamed_fields),
            "inserted pages renamed 1 form field to keep their names separate (a \u2192 a_2); scripts that refer to "
            "the old names were not rewritten");
  for (int i = 2; i <= 7; ++i) context.renamed_fields.emplace_back(fmt::format("f{}", i), fmt::format("g{}", i));
  EXPECT_EQ(label_of(insert, context).text, "Insert pages from other.pdf \u2014 fields renamed");
  EXPECT_EQ(renamed_fields_warning(context.renamed_fields),
            "inserted pages renamed 7 form fields to keep their names separate (a \u2192 a_2, f2 \u2192 g2, "
            "f3 \u2192 g3, f4 \u2192 g4, f5 \u2192 g5, and 2 more); scripts that refer to the old names were not "
            "rewritten");
  // Other operations keep their own label whatever the context holds.
  EXPECT_EQ(label_of(op::ReversePages{}, context).text, "Reverse pages");
}

template <std::size_t... I>
std::vector<EditLabel> default_labels(std::index_sequence<I...>) {
  return {edit_label(EditOp(std::variant_alternative_t<I, EditOp::Value>{}))...};
}

TEST(EditLabels, EveryLabelIsATemplateOfTheTable) {
  std::set<std::string> table;
  for (const char* t : edit_label_templates()) table.insert(t);
  EXPECT_EQ(table.size(), edit_label_templates().size());
  auto labels = default_labels(std::make_index_sequence<std::variant_size_v<EditOp::Value>>{});
  ASSERT_EQ(labels.size(), 92u);
  for (const EditLabel& label : labels) {
    EXPECT_TRUE(table.contains(label.template_text)) << label.template_text;
    if (!label.value) {
      EXPECT_EQ(label.text, label.template_text);
    }
  }
  EXPECT_TRUE(table.contains(edit_label(op::Measure{2}).template_text));
  EXPECT_TRUE(table.contains(edit_label(op::CreateWebLinks{{1, 2}}).template_text));
  EXPECT_TRUE(table.contains(edit_label(op::SetHeaderFooter{{}, true}).template_text));
}

}  // namespace
}  // namespace quill::engine
