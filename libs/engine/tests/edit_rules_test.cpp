#include "engine/edit_rules.hpp"

#include <gtest/gtest.h>

namespace quill::engine {
namespace {

std::string refusal(const EditOp& op, std::uint32_t bits, bool owner = false) {
  auto refused = permission_refusal(op, bits, owner);
  return refused ? refused->message() : "";
}

std::string phrase(const char* p) {
  return std::string("the document's security settings don't allow ") + p +
         "; open it with the owner password to make this change";
}

EditOp batch(std::vector<EditOp> ops) { return op::Batch{"b", std::move(ops)}; }
EditOp fill(const char* name) { return op::FillField{name, forms::FieldValue::text("")}; }

TEST(EditRules, PermissionClasses) {
  const EditOp rotate = op::RotatePages{{0}, 90};
  const EditOp title = op::SetMetadata{"Title", "x"};
  const EditOp fill = op::FillField{"name", forms::FieldValue::text("v")};
  const EditOp delete_comment = op::DeleteComment{0, 0};
  const EditOp remove = op::RemoveSecurity{};
  const EditOp link = op::AddLink{0, {}};

  EXPECT_EQ(refusal(rotate, 0x400), "");
  EXPECT_EQ(refusal(title, 0x400), phrase("changes to the document"));
  EXPECT_EQ(refusal(fill, 0x100), "");
  EXPECT_EQ(refusal(delete_comment, 0x100), phrase("comments"));
  EXPECT_EQ(refusal(remove, 0xF3C & ~0x800u), phrase("changing security"));
  EXPECT_EQ(refusal(remove, 0xF3C), "");
  EXPECT_EQ(refusal(remove, 0, true), "");
  EXPECT_EQ(refusal(op::ProtectWithPassword{}, 0, true), "");
  EXPECT_EQ(refusal(rotate, 0), phrase("page changes"));
  EXPECT_EQ(refusal(fill, 0), phrase("filling in form fields"));
  // Items in order, the first refusal wins; an empty batch passes.
  EXPECT_EQ(refusal(batch({rotate, link}), 0x400), phrase("changes to the document"));
  EXPECT_EQ(refusal(batch({}), 0), "");
}

TEST(EditRules, Categories) {
  EXPECT_EQ(edit_category(op::SetMetadata{}), EditCategory::Metadata);
  annot::CommentSpec note;
  EXPECT_EQ(edit_category(op::AddComment{note}), EditCategory::Comments);
  annot::CommentSpec attachment;
  attachment.kind = annot::kinds::FileAttachment{};
  EXPECT_EQ(edit_category(op::AddComment{attachment}), EditCategory::General);
  EXPECT_EQ(edit_category(op::Measure{}), EditCategory::Comments);
  EXPECT_EQ(edit_category(op::SetMeasurementScale{}), EditCategory::General);
  EXPECT_EQ(edit_category(op::RunFormScript{}), EditCategory::General);
  EXPECT_EQ(edit_category(op::RunJavaScript{}), EditCategory::FormFilling);
  EXPECT_EQ(edit_category(op::CreateWebLinks{}), EditCategory::Links);
  EXPECT_EQ(edit_category(op::EditTextObject{}), EditCategory::PageContent);
  EXPECT_EQ(edit_category(op::ReplaceImage{}), EditCategory::PageContent);
  EXPECT_EQ(edit_category(op::LoadDocumentFont{}), EditCategory::General);
  EXPECT_EQ(edit_category(batch({fill("a"), fill("b")})), EditCategory::FormFilling);
  EXPECT_EQ(edit_category(batch({fill("a"), op::AddLink{}})), EditCategory::General);
  EXPECT_EQ(edit_category(batch({})), EditCategory::General);
}

TEST(EditRules, ScriptsPasswordsAndTargets) {
  EXPECT_TRUE(runs_document_scripts(op::SetCalculationOrder{}));
  EXPECT_FALSE(runs_document_scripts(op::ClearForm{}));
  EXPECT_TRUE(runs_document_scripts(batch({op::RotatePages{}, batch({op::SetFieldScript{}})})));

  auto both = passwords_after_edit(op::ProtectWithPassword{"u", std::nullopt, {}});
  ASSERT_TRUE(both);
  EXPECT_EQ(both->user, "u");
  EXPECT_EQ(both->owner, "u");
  auto removed =
      passwords_after_edit(batch({op::ProtectWithPassword{"u", "o", {}}, op::RemoveSecurity{}, op::RotatePages{}}));
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, DocumentPasswords{});
  EXPECT_FALSE(passwords_after_edit(op::RotatePages{}));

  std::vector<std::string> names;
  bool cleared = false;
  script_targets_of_edit(batch({fill("a"), op::ClearForm{}, batch({fill("b")})}), names, cleared);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(cleared);
}

TEST(EditRules, PermissionBitsOfProtectionSettings) {
  ProtectionSettings settings;
  EXPECT_EQ(permission_bits(settings, false), -1);
  settings.printing = 2;
  settings.changes = 3;
  settings.copying = true;
  settings.accessibility = false;
  EXPECT_EQ(permission_bits(settings, true), 2052 | 288 | 528);
  settings = ProtectionSettings{};
  settings.printing = 1;
  settings.changes = 1;
  settings.accessibility = true;
  EXPECT_EQ(permission_bits(settings, true), 4 | 1024 | 512);
}

}  // namespace
}  // namespace quill::engine
