#include "annot/replies.hpp"

#include <fmt/format.h>

#include <cos/text_string.hpp>

#include "annot/edit_frame.hpp"
#include "annot/numbers.hpp"

namespace quill::annot {

namespace {

constexpr std::int64_t reply_flags = 28;  // Print, NoZoom, NoRotate
constexpr std::int64_t mark_flags = 30;   // and Hidden: a mark is never drawn

std::string set_by(std::string_view state, std::string_view author) {
  return fmt::format("{} set by {}", state, author.empty() ? std::string_view("unknown") : author);
}

// The comment's dictionary, refused when it is a pop-up.
std::expected<cos::Dictionary, AnnotError> comment_dict(const cos::Document& document, const CommentLocation& at,
                                                        std::string_view refusal) {
  cos::Dictionary dict = annotation_dict(document, at.annotation.number);
  if (dict.get_name("Subtype") == std::optional<std::string_view>("Popup"))
    return std::unexpected(AnnotError::invalid(std::string(refusal)));
  return dict;
}

// The base record of a Text annotation with the comment's /Rect as it is
// stored (Integers stay Integers), [0 0 0 0] when it has none. Setting /F
// later keeps its place before /IRT.
cos::Dictionary text_record(const cos::Dictionary& comment, const CommentLocation& at, std::string_view contents,
                            std::string_view author, const EditMeta& meta) {
  cos::Dictionary dict = new_annotation_dict("Text", Box{0, 0, 0, 0}, at.page, contents, author, meta);
  if (const cos::Object* rect = comment.get("Rect")) dict.set("Rect", rect->clone());
  dict.set("IRT", cos::Object(at.annotation));
  return dict;
}

// Lists the new annotation last on its page; its index is the former length.
std::expected<std::size_t, AnnotError> append_to_page(cos::Document& document, cos::ObjectId page,
                                                      cos::Dictionary dict) {
  const std::uint32_t number = document.add_object(cos::Object(std::move(dict)));
  std::vector<cos::Object> entries = page_annotations(document, page.number);
  const std::size_t index = entries.size();
  entries.push_back(cos::Object::reference(number));
  if (auto written = set_page_annotations(document, page, entries); !written)
    return std::unexpected(written.error());
  return index;
}

}  // namespace

std::string_view review_status_name(ReviewStatus status) {
  switch (status) {
    case ReviewStatus::None:
      return "None";
    case ReviewStatus::Accepted:
      return "Accepted";
    case ReviewStatus::Rejected:
      return "Rejected";
    case ReviewStatus::Cancelled:
      return "Cancelled";
    case ReviewStatus::Completed:
      return "Completed";
  }
  return "None";
}

std::expected<std::size_t, AnnotError> add_reply(cos::Document& document, std::uint64_t page_index,
                                                 std::uint64_t comment_index, std::string_view text,
                                                 std::string_view author, const EditMeta& meta,
                                                 std::optional<ReviewStatus> status) {
  auto at = locate_comment(document, page_index, comment_index);
  if (!at) return std::unexpected(at.error());
  auto comment = comment_dict(document, *at, "pop-ups can't be replied to");
  if (!comment) return std::unexpected(comment.error());

  cos::Dictionary dict = text_record(*comment, *at, text, author, meta);
  dict.set("F", cos::Object(reply_flags));
  dict.set("Name", cos::Object::new_name("Comment"));
  if (const cos::Object* colour = comment->get("C")) dict.set("C", colour->clone());
  if (status) {
    dict.set("State", cos::text_string_object(review_status_name(*status)));
    dict.set("StateModel", cos::text_string_object("Review"));
    dict.set("Subj", cos::text_string_object("Status"));
  }
  cos::Dictionary form;
  form.set("Type", cos::Object::new_name("XObject"));
  form.set("Subtype", cos::Object::new_name("Form"));
  form.set("BBox", cos::Object(real_array({0, 0, 0, 0})));
  const std::uint32_t appearance = document.add_object(cos::Object(cos::Stream::create(std::move(form), "")));
  cos::Dictionary ap;
  ap.set("N", cos::Object::reference(appearance));
  dict.set("AP", cos::Object(std::move(ap)));
  return append_to_page(document, at->page, std::move(dict));
}

std::expected<std::size_t, AnnotError> set_review_status(cos::Document& document, std::uint64_t page_index,
                                                         std::uint64_t comment_index, ReviewStatus status,
                                                         std::string_view author, const EditMeta& meta) {
  return add_reply(document, page_index, comment_index, set_by(review_status_name(status), author), author, meta,
                   status);
}

std::expected<std::size_t, AnnotError> set_marked(cos::Document& document, std::uint64_t page_index,
                                                  std::uint64_t comment_index, bool marked, std::string_view author,
                                                  const EditMeta& meta) {
  auto at = locate_comment(document, page_index, comment_index);
  if (!at) return std::unexpected(at.error());
  auto comment = comment_dict(document, *at, "pop-ups can't be marked");
  if (!comment) return std::unexpected(comment.error());
  const std::string_view state = marked ? "Marked" : "Unmarked";
  cos::Dictionary dict = text_record(*comment, *at, set_by(state, author), author, meta);
  dict.set("F", cos::Object(mark_flags));
  dict.set("State", cos::text_string_object(state));
  dict.set("StateModel", cos::text_string_object("Marked"));
  return append_to_page(document, at->page, std::move(dict));
}

}  // namespace quill::annot
