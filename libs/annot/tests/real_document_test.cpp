// Comments of every kind on page 2 of a real document, saved and read back.
// QUILL_ANNOT_IN names the input (default: the shared-mime-info specification
// when installed); QUILL_ANNOT_OUT, when set, receives the saved file so that
// other readers can be pointed at it, and QUILL_ANNOT_PLAIN_OUT the same
// document saved without the comments.

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <cos/writer.hpp>

#include "annot/creation.hpp"
#include "annot/edit_frame.hpp"
#include "annot/missing_appearances.hpp"
#include "test_doc.hpp"

namespace quill::annot {
namespace {

std::optional<cos::Document> load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  auto bytes = std::make_shared<cos::Buffer>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  auto doc = cos::Document::load(std::move(bytes), cos::SecuritySource::none());
  if (!doc) return std::nullopt;
  return std::move(*doc);
}

std::vector<CommentSpec> every_kind(cos::ObjectId picture) {
  auto spec = [](CommentKind kind, std::string text) {
    CommentSpec s;
    s.page = 1;
    s.kind = std::move(kind);
    s.colour = {0.1, 0.4, 0.8};
    s.opacity = 0.9;
    s.border_width = 1.5;
    s.contents = std::move(text);
    s.author = "Reviewer";
    return s;
  };
  kinds::Redaction redaction;
  redaction.quads = {{72, 560, 250, 560, 72, 545, 250, 545}};
  redaction.overlay_text = "Withheld";
  redaction.font_size = 10;
  std::vector<CommentSpec> specs = {
      spec(kinds::Note{{40, 760}, NoteIcon::Comment}, "a note"),
      spec(kinds::TextMarkup{MarkupStyle::Highlight, {{72, 700, 300, 700, 72, 688, 300, 688}}}, "highlight"),
      spec(kinds::Rectangle{{320, 600, 420, 680}}, "rectangle"),
      spec(kinds::Oval{{440, 600, 540, 680}}, "oval"),
      spec(kinds::Line{{72, 580}, {250, 590}, LineEnding::None, LineEnding::OpenArrow}, "arrow"),
      spec(kinds::Pencil{{{{300, 500}, {320, 520}, {340, 505}, {360, 530}}}}, "pencil"),
      spec(kinds::TextBox{12, {72, 420, 250, 480}}, "a < b & c \"q\" 'x'\r\nsecond line"),
      spec(kinds::Typewriter{11, {300, 440, 500, 470}}, "typed"),
      spec(kinds::FillSignMark{FillSignMarkKind::Check, {520, 440, 540, 460}}, ""),
      spec(kinds::InkSignature{{{{72, 380}, {90, 400}, {110, 385}}}}, "signature"),
      spec(kinds::Stamp{3, {300, 360, 450, 400}, std::string("by Reviewer")}, "stamp"),
      spec(kinds::TypedSignature{{460, 360, 560, 400}, {{{0.1, 0.1}, {0.9, 0.2}, {0.5, 0.9}}}}, "typed signature"),
      spec(kinds::Picture{{72, 300, 132, 340}, picture, 100, 50, false, "Logo"}, "picture"),
      spec(redaction, "redaction"),
      spec(kinds::Polygon{{{300, 250}, {400, 250}, {350, 330}}, true}, "cloud"),
      spec(kinds::PolyLine{{{420, 250}, {480, 320}, {540, 260}}, LineEnding::None, LineEnding::ClosedArrow},
           "connected"),
      spec(kinds::Callout{{72, 150, 200, 200}, {150, 240}, {250, 260}, LineEnding::OpenArrow, 10}, "callout"),
      spec(kinds::Caret{{260, 150, 275, 162}}, "insert"),
      spec(kinds::FileAttachment{{520, 200}, AttachmentIcon::Paperclip, "notes.txt", "hello"}, ""),
  };
  return specs;
}

void add_all(cos::Document& doc) {
  // A small form to place as the picture stamp.
  cos::Dictionary form;
  form.set("Type", cos::Object::new_name("XObject"));
  form.set("Subtype", cos::Object::new_name("Form"));
  form.set("BBox", testing::parse("[0 0 100 50]"));
  const std::uint32_t picture = doc.add_object(cos::Object(cos::Stream::new_flate(std::move(form), "0 0 1 rg 0 0 100 50 re f\n")));
  std::vector<std::size_t> indexes;
  for (const CommentSpec& spec : every_kind({picture, 0})) {
    auto index = add_comment(doc, spec, EditMeta{"nm-" + std::to_string(indexes.size()), "D:20260101120000Z"});
    ASSERT_TRUE(index) << spec.kind.index() << ": " << index.error().message();
    indexes.push_back(*index);
  }
  for (std::size_t i = 1; i < indexes.size(); ++i) EXPECT_EQ(indexes[i], indexes[i - 1] + (i == 1 ? 2 : 1));
}

TEST(RealDocument, EveryKindOnPageTwo) {
  const char* in = std::getenv("QUILL_ANNOT_IN");
  const std::string path = in != nullptr ? in : "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf";
  auto doc = load(path);
  if (!doc) GTEST_SKIP() << "no input document at " << path;
  if (const char* plain = std::getenv("QUILL_ANNOT_PLAIN_OUT")) {
    auto unchanged = doc->save(cos::SaveOptions{});
    ASSERT_TRUE(unchanged);
    std::ofstream file(plain, std::ios::binary);
    file.write(reinterpret_cast<const char*>(unchanged->data()), static_cast<std::streamsize>(unchanged->size()));
  }
  add_all(*doc);
  auto saved = doc->save(cos::SaveOptions{});
  ASSERT_TRUE(saved) << saved.error().message();
  auto reread = cos::Document::load(std::make_shared<cos::Buffer>(*saved), cos::SecuritySource::none());
  ASSERT_TRUE(reread);
  EXPECT_FALSE(fill_missing_appearances_uncached(*reread)) << "every new comment has its appearance";
  if (const char* out = std::getenv("QUILL_ANNOT_OUT")) {
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(saved->data()), static_cast<std::streamsize>(saved->size()));
  }
}

}  // namespace
}  // namespace quill::annot
