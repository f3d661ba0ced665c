// The comment edits of the annotation library, run through the session's
// edit cycle: the history label, undo back to the exact saved bytes, and a
// refusal that leaves the document and its history as they were.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/session.hpp"
#include "engine_fixture.hpp"

namespace quill::engine {
namespace {

using namespace test;

// One page listing a note (10) with a reply (11), the note's pop-up (12), a
// square (13), a locked note (14), a line (15), a text box (16) and a
// drawing (17).
std::string commented_pdf() {
  return assemble_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R 16 0 R 17 0 R] >>",
      "null", "null", "null", "null", "null", "null",
      "<< /Type /Annot /Subtype /Text /Rect [100 700 120 720] /Contents (note) /Popup 12 0 R >>",
      "<< /Type /Annot /Subtype /Text /Rect [100 670 120 690] /Contents (reply) /IRT 10 0 R >>",
      "<< /Type /Annot /Subtype /Popup /Rect [130 600 330 700] /Parent 10 0 R >>",
      "<< /Type /Annot /Subtype /Square /Rect [200 200 300 300] /Contents (box) >>",
      "<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] /F 132 /Contents (kept) >>",
      "<< /Type /Annot /Subtype /Line /Rect [300 300 400 400] /L [300 300 400 400] /C [0 0 1] /Contents (line) >>",
      "<< /Type /Annot /Subtype /FreeText /Rect [50 500 250 560] /DA (0 0 1 rg /Helv 12 Tf) /Contents (text) >>",
      "<< /Type /Annot /Subtype /Ink /Rect [0 0 100 1] /InkList [[0 0 100 0]] /C [1 0 0] /Contents (ink) >>",
  });
}

std::string saved(Session& session, std::uint64_t id) {
  auto bytes = session.save_to_bytes(id);
  EXPECT_TRUE(bytes) << bytes.error().message();
  return bytes ? string_of(**bytes) : std::string();
}

// The texts of the listed annotations, sorted: the listing orders a thread's
// replies after their comment, and leaves pop-ups out.
std::vector<std::string> contents(Session& session, std::uint64_t id) {
  std::vector<std::string> out;
  for (const auto& entry : session.find(id)->inspection.annotations) out.push_back(entry.contents.value_or(""));
  std::ranges::sort(out);
  return out;
}

struct Refusal {
  const char* what;
  EditOp op;
  const char* message;
};

struct Success {
  EditOp op;
  const char* label;
  std::vector<std::string> contents;  // of the listed annotations after the edit, sorted
};

TEST(CommentEdits, EachEditKeepsItsLabelAndUndoRestoresTheBytes) {
  const std::vector<std::string> before_edit = {"box", "ink", "kept", "line", "note", "reply", "text"};
  const auto with = [&](std::string added) {
    std::vector<std::string> out = before_edit;
    out.push_back(std::move(added));
    std::ranges::sort(out);
    return out;
  };
  const Success cases[] = {
      {op::ReplyToComment{0, 3, "agreed", "Ann"}, "Reply", with("agreed")},
      {op::SetReviewStatus{0, 3, 1, "Ann"}, "Set status Accepted", with("Accepted set by Ann")},
      {op::SetReviewStatus{0, 0, 0, ""}, "Set status None", with("None set by unknown")},
      {op::SetCheckmark{0, 4, true, "Bo"}, "Mark with checkmark", with("Marked set by Bo")},
      {op::SetCheckmark{0, 4, false, ""}, "Remove checkmark", with("Unmarked set by unknown")},
      {op::DeleteComment{0, 0}, "Delete comment", {"box", "ink", "kept", "line", "text"}},
      {op::MoveComment{0, 0, 10, -10}, "Move comment", before_edit},
      {op::EditComment{0, 6, "longer text"}, "Edit comment", {"box", "ink", "kept", "line", "longer text", "note", "reply"}},
      {op::EditComment{0, 4, "locked text"}, "Edit comment", {"box", "ink", "line", "locked text", "note", "reply", "text"}},
      {op::SetCommentStyle{0, 3, {.colour = annot::Rgb{0, 1, 0}, .width = 3}}, "Change comment properties", before_edit},
      {op::SetCommentFontSize{0, 6, 20}, "Change comment properties", before_edit},
      {op::EraseInk{0, 7, {{50, 0}}, 10}, "Erase", before_edit},
      {op::EraseInk{0, 7, {{0, 0}, {100, 0}}, 10}, "Erase", {"box", "kept", "line", "note", "reply", "text"}},
      {op::ReplaceText{0, {{300, 700, 350, 700, 300, 690, 350, 690}}, "old", "new"}, "Replace text",
       {"", "box", "ink", "kept", "line", "new", "note", "reply", "text"}},
      {op::ResizeComment{0, 3, {150, 150, 350, 250}}, "Resize comment", before_edit},
      {op::ReshapeComment{0, 5, {{310, 310}, {500, 420}}}, "Reshape comment", before_edit},
      {op::SetCommentFill{0, 3, std::array<std::uint8_t, 3>{255, 128, 0}}, "Change comment properties", before_edit},
      {op::SetCommentFill{0, 3, std::nullopt}, "Change comment properties", before_edit},
      {op::SetCommentDetails{0, 0, "Ann", "Plan", 4}, "Change comment properties", before_edit},
  };
  for (const Success& edit : cases) {
    SCOPED_TRACE(edit.label);
    Session session;
    auto id = open_into(session, commented_pdf());
    ASSERT_TRUE(id);
    ASSERT_EQ(contents(session, *id), before_edit);
    const std::string before = saved(session, *id);
    const std::size_t steps = session.find(*id)->undo_revisions.size();

    auto done = session.apply_edit(*id, edit.op);
    ASSERT_TRUE(done) << done.error().message();
    EXPECT_EQ(session.find(*id)->undo_revisions.back().label.text, edit.label);
    EXPECT_EQ(contents(session, *id), edit.contents);
    EXPECT_NE(saved(session, *id), before);

    ASSERT_TRUE(session.undo(*id));
    EXPECT_EQ(session.find(*id)->undo_revisions.size(), steps);
    EXPECT_EQ(saved(session, *id), before);
  }
}

TEST(CommentEdits, RefusalsChangeNothing) {
  Session session;
  auto id = open_into(session, commented_pdf());
  ASSERT_TRUE(id);
  const std::string before = saved(session, *id);
  const std::size_t steps = session.find(*id)->undo_revisions.size();
  const Refusal refusals[] = {
      {"locked", op::DeleteComment{0, 4}, "the comment is locked"},
      {"beyond the comments", op::DeleteComment{0, 8}, nullptr},
      {"move a locked comment", op::MoveComment{0, 4, 1, 1}, "the comment is locked"},
      {"move too far", op::MoveComment{0, 0, 1e7, 0}, "invalid offset"},
      {"line with three ends", op::ReshapeComment{0, 5, {{0, 0}, {1, 1}, {2, 2}}}, "a line has two ends"},
      {"font size of a square", op::SetCommentFontSize{0, 3, 12},
       "only text boxes, typewriter text and callouts have a font size"},
      {"font size too large", op::SetCommentFontSize{0, 6, 401}, "font size must be 1–400 pt"},
      {"endings of a square", op::SetCommentStyle{0, 3, {.endings = std::vector{annot::LineEnding::Circle}}},
       "this comment has no line endings to change"},
      {"erase a square", op::EraseInk{0, 3, {{0, 0}}, 5}, "only drawings can be erased"},
      {"erase without reach", op::EraseInk{0, 7, {{0, 0}}, 0}, "invalid eraser path"},
      {"replace nothing", op::ReplaceText{0, {}, "", "new"}, "select the text to replace first"},
      {"resize a line", op::ResizeComment{0, 5, {0, 0, 50, 50}}, "Line comments can't be resized"},
      {"resize too small", op::ResizeComment{0, 3, {0, 0, 50, 0.5}}, "invalid rectangle (too small)"},
      {"reshape a square", op::ReshapeComment{0, 3, {{0, 0}, {1, 1}}}, "Square comments have no points to move"},
      {"beyond the pages", op::DeleteComment{1, 0}, nullptr},
      {"reply to a pop-up", op::ReplyToComment{0, 2, "x", ""}, "pop-ups can't be replied to"},
      {"status of a pop-up", op::SetReviewStatus{0, 2, 2, ""}, "pop-ups can't be replied to"},
      {"unknown status", op::SetReviewStatus{0, 0, 5, ""}, "unknown review status"},
      {"mark a pop-up", op::SetCheckmark{0, 2, true, ""}, "pop-ups can't be marked"},
      {"fill of a note", op::SetCommentFill{0, 0, std::array<std::uint8_t, 3>{0, 0, 0}},
       "only rectangles, ovals, polygons and text boxes can be filled"},
      {"fill of a locked comment", op::SetCommentFill{0, 4, std::nullopt}, "the comment is locked"},
      {"icon of a square", op::SetCommentDetails{0, 3, "Ann", std::nullopt, 2}, "only sticky notes have an icon"},
      {"reply beyond the comments", op::ReplyToComment{0, 9, "x", ""}, nullptr},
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
