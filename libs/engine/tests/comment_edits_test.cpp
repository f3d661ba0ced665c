// The comment edits of the annotation library, run through the session's
// edit cycle: the history label, undo back to the exact saved bytes, and a
// refusal that leaves the document and its history as they were.

#include <gtest/gtest.h>

#include "engine/session.hpp"
#include "engine_fixture.hpp"

namespace quill::engine {
namespace {

using namespace test;

// One page listing a note (10) with a reply (11), the note's pop-up (12), a
// square (13) and a locked note (14).
std::string commented_pdf() {
  return assemble_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R] >>",
      "null", "null", "null", "null", "null", "null",
      "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /Contents (note) /Popup 12 0 R >>",
      "<< /Type /Annot /Subtype /Text /Rect [100 670 120 690] /Contents (reply) /IRT 10 0 R >>",
      "<< /Type /Annot /Subtype /Popup /Rect [130 600 330 700] /Parent 10 0 R >>",
      "<< /Type /Annot /Subtype /Square /Rect [200 200 300 300] /Contents (box) >>",
      "<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] /F 132 /Contents (kept) >>",
  });
}

std::string saved(Session& session, std::uint64_t id) {
  auto bytes = session.save_to_bytes(id);
  EXPECT_TRUE(bytes) << bytes.error().message();
  return bytes ? string_of(**bytes) : std::string();
}

std::vector<std::string> contents(Session& session, std::uint64_t id) {
  std::vector<std::string> out;
  for (const auto& entry : session.find(id)->inspection.annotations) out.push_back(entry.contents.value_or(""));
  return out;
}

struct Refusal {
  const char* what;
  EditOp op;
  const char* message;
};

TEST(CommentEdits, DeleteTakesTheRepliesAndUndoRestoresTheBytes) {
  Session session;
  auto id = open_into(session, commented_pdf());
  ASSERT_TRUE(id);
  const std::string before = saved(session, *id);
  const std::size_t steps = session.find(*id)->undo_revisions.size();

  auto deleted = session.apply_edit(*id, op::DeleteComment{0, 0});
  ASSERT_TRUE(deleted) << deleted.error().message();
  EXPECT_EQ(session.find(*id)->undo_revisions.back().label.text, "Delete comment");
  EXPECT_EQ(contents(session, *id), (std::vector<std::string>{"box", "kept"}));
  EXPECT_NE(saved(session, *id), before);

  ASSERT_TRUE(session.undo(*id));
  EXPECT_EQ(session.find(*id)->undo_revisions.size(), steps);
  EXPECT_EQ(saved(session, *id), before);
}

TEST(CommentEdits, RefusedDeletionsChangeNothing) {
  Session session;
  auto id = open_into(session, commented_pdf());
  ASSERT_TRUE(id);
  const std::string before = saved(session, *id);
  const std::size_t steps = session.find(*id)->undo_revisions.size();
  const Refusal refusals[] = {
      {"locked", op::DeleteComment{0, 4}, "the comment is locked"},
      {"beyond the comments", op::DeleteComment{0, 5}, nullptr},
      {"beyond the pages", op::DeleteComment{1, 0}, nullptr},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    auto done = session.apply_edit(*id, refusal.op);
    ASSERT_FALSE(done);
    EXPECT_TRUE(done.error().is<Error::Annot>()) << done.error().message();
    if (refusal.message) {
      EXPECT_EQ(done.error().message(), refusal.message);
    }
    EXPECT_EQ(session.find(*id)->undo_revisions.size(), steps);
    EXPECT_EQ(saved(session, *id), before);
  }
}

}  // namespace
}  // namespace quill::engine
