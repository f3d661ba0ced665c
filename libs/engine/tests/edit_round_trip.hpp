#pragma once
// One edit through the session as the user meets it: applied with its undo
// label, undone back to the opened bytes, done again, and then a refused edit
// that changes neither the document nor its history.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "engine/document_loading.hpp"
#include "engine/session.hpp"
#include "engine_fixture.hpp"

namespace quill::engine::test {

// The document as its saved bytes read back.
inline cos::Document saved_document(Session& session, std::uint64_t id) {
  auto saved = session.save_to_bytes(id);
  EXPECT_TRUE(saved) << saved.error().message();
  auto loaded = load_with_password(*saved, std::nullopt);
  EXPECT_TRUE(loaded) << loaded.error().message();
  return std::move(*loaded);
}

inline void expect_edit_round_trip(const std::string& input, const EditOp& edit, std::string_view label,
                                   const std::function<void(const cos::Document&)>& check, const EditOp& refused,
                                   std::string_view refusal) {
  Session session;
  auto id = open_into(session, input);
  ASSERT_TRUE(id) << id.error().message();
  OpenDocument& record = *session.find(*id);

  auto done = session.apply_edit(*id, edit);
  ASSERT_TRUE(done) << done.error().message();
  ASSERT_EQ(record.undo_revisions.size(), 1u);
  EXPECT_EQ(record.undo_revisions.back().label.text, label);
  check(saved_document(session, *id));

  auto undone = session.undo(*id);
  ASSERT_TRUE(undone) << undone.error().message();
  EXPECT_EQ(undone->text, label);
  auto original = session.save_to_bytes(*id);
  ASSERT_TRUE(original);
  EXPECT_EQ(string_of(**original), input);

  ASSERT_TRUE(session.redo(*id));
  const cos::BufferPtr bytes = record.file_bytes;
  const std::uint64_t counter = record.edit_counter;
  auto refusing = session.apply_edit(*id, refused);
  ASSERT_FALSE(refusing);
  EXPECT_EQ(refusing.error().message(), refusal);
  EXPECT_EQ(record.file_bytes, bytes);
  EXPECT_EQ(record.edit_counter, counter);
  ASSERT_EQ(record.undo_revisions.size(), 1u);
  EXPECT_EQ(record.undo_revisions.back().label.text, label);
  EXPECT_TRUE(record.redo_revisions.empty());
}

}  // namespace quill::engine::test
