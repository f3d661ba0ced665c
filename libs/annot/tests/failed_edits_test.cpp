// Operations that write part of their change before a later step fails are
// safe because the engine runs every edit on a copy and keeps the copy only
// when the edit succeeds. These tests run the operations that way and check
// that the kept document saves to the same bytes as before.

#include <gtest/gtest.h>

#include <cos/writer.hpp>

#include "annot/creation.hpp"
#include "annot/edit_frame.hpp"
#include "annot/install.hpp"
#include "annot/redraw.hpp"
#include "test_doc.hpp"

namespace quill::annot {
namespace {

using testing::make_doc;
using testing::parse;

cos::Buffer saved(const cos::Document& doc) {
  auto bytes = doc.save(cos::SaveOptions{});
  EXPECT_TRUE(bytes);
  return bytes ? *bytes : cos::Buffer{};
}

// The engine's all-or-nothing edit: the copy replaces the document only on success.
template <class Edit>
auto edit_on_copy(cos::Document& document, Edit edit) {
  cos::Document copy = copy_document(document);
  auto result = edit(copy);
  const bool wrote = copy.changed_object_numbers() != document.changed_object_numbers() ||
                     saved(copy) != saved(document);
  if (result) document = std::move(copy);
  return std::pair{std::move(result), wrote};
}

cos::Document one_page(std::string_view annots) {
  auto doc = make_doc({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"}});
  doc.set_object(3, 0, parse("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots " + std::string(annots) + " >>"));
  return doc;
}

TEST(FailedEdits, CreationFailingAtItsAppearanceLeavesNoTrace) {
  auto doc = one_page("[]");
  const auto before = saved(doc);
  CommentSpec spec;
  spec.kind = kinds::Picture{{10, 10, 60, 60}, {3, 0}, 0, 0, false, "Logo"};
  auto [result, wrote] = edit_on_copy(doc, [&](cos::Document& d) { return add_comment(d, spec, EditMeta{"n", {}}); });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "Stamp comments can't be restyled yet (their appearance can't be regenerated)");
  EXPECT_TRUE(wrote) << "the annotation was stored before its appearance failed";
  EXPECT_EQ(saved(doc), before);
}

TEST(FailedEdits, LookupThatMadeADictionaryIndirectLeavesNoTrace) {
  auto doc = one_page("[<< /Subtype /Movie /Rect [0 0 10 10] >>]");
  const auto before = saved(doc);
  auto [result, wrote] = edit_on_copy(doc, [&](cos::Document& d) -> std::expected<void, AnnotError> {
    auto location = locate_comment(d, 0, 0);
    if (!location) return std::unexpected(location.error());
    return refresh_appearance(d, location->annotation);
  });
  ASSERT_FALSE(result);
  EXPECT_TRUE(wrote);
  EXPECT_EQ(saved(doc), before);
}

TEST(FailedEdits, SuccessfulEditIsKept) {
  auto doc = one_page("[<< /Subtype /Square /Rect [0 0 10 10] /F 4 >>]");
  const auto before = saved(doc);
  auto [result, wrote] = edit_on_copy(doc, [&](cos::Document& d) { return set_locked(d, 0, 0, true); });
  ASSERT_TRUE(result);
  EXPECT_NE(saved(doc), before);
  EXPECT_FALSE(finish_comment_changes(doc));
}

}  // namespace
}  // namespace quill::annot
