#pragma once
// Every change the interface makes to an open document, as one value. The
// value owns its data, holds no reference into the document and names
// positions by value: zero-based page indexes, indexes into a page's
// /Annots, object numbers, field names.
//
// The variant order is fixed: the labels, categories and permission classes
// switch on it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <annot/comment_spec.hpp>
#include <annot/replace_text.hpp>
#include <annot/restyle.hpp>
#include <cos/shared_bytes.hpp>
#include <forms/field_value.hpp>
#include <ocr/text_layer.hpp>
#include <organize/boxes.hpp>
#include <organize/initial_view.hpp>
#include <organize/transitions.hpp>

#include "engine/protection.hpp"

namespace quill::engine {

using Pages = std::vector<std::uint64_t>;
using OutlinePath = std::vector<std::uint64_t>;
using Point = std::array<double, 2>;
using Rect = std::array<double, 4>;

// Another PDF as the interface read it.
struct OtherPdf {
  cos::BufferPtr bytes;
  std::optional<std::string> password;
};

// The picture of a stamp, watermark or background.
struct ImageSource {
  std::string name;
  cos::BufferPtr bytes;
  std::uint64_t page = 0;  // when the file is a PDF
};

struct ObjectRef {
  std::uint32_t number = 0;
  std::uint16_t generation = 0;
};

// A selected page object of the object tool; kind 0 is text.
struct SelectedObject {
  std::uint8_t kind = 0;
  std::optional<ObjectRef> id;
};

struct EditOp;

namespace op {

struct RotatePages { Pages pages; std::int64_t degrees = 90; };
struct DeletePages { Pages pages; };
struct MovePages { Pages pages; std::uint64_t to = 0; };
struct ReversePages { Pages pages; };
struct InsertBlankPage { std::uint64_t at = 0; double width = 612; double height = 792; };
struct DuplicatePages { Pages pages; std::optional<std::uint64_t> insert_at; };
struct ReplacePages { Pages pages; std::string source_name; OtherPdf source; Pages source_pages; };
struct SetPageBoxes {
  Pages pages;
  std::uint8_t box_kind = 1;  // 0 MediaBox, 1 CropBox, 2 BleedBox, 3 TrimBox, 4 ArtBox
  organize::BoxChange geometry;
};
struct SetPageTransitions { Pages pages; organize::TransitionSpec transition; };
struct SetMetadata { std::string key; std::string value; };
struct InsertPagesFrom {
  std::string source_name;
  std::optional<Pages> source_pages;
  OtherPdf source;
  std::uint64_t at = 0;
  std::uint8_t option = 0;
};
struct AddBookmark {
  OutlinePath parent;
  std::uint64_t position = 0;
  std::string title;
  std::uint64_t page = 0;
  std::optional<double> left, top;
};
struct RenameBookmark { OutlinePath path; std::string title; };
struct DeleteBookmark { OutlinePath path; };
struct MoveBookmark { OutlinePath path; OutlinePath new_parent; std::uint64_t position = 0; };
struct SetBookmarkDestination { OutlinePath path; std::uint64_t page = 0; };
struct BookmarksFromStructure {};
struct NumberPages {
  std::uint64_t first_page = 0, last_page = 0;
  std::uint8_t style = 0;
  std::string prefix;
  std::uint32_t start = 1;
};
struct Measure {
  std::uint8_t kind = 0;  // 0 distance, 1 perimeter, 2 area
  std::uint64_t page = 0;
  std::vector<Point> points;
  std::string label, author;
};
struct SetMeasurementScale { std::uint64_t page = 0; Rect rect{}; std::string name; };
struct AddComment { annot::CommentSpec spec; };
struct AddImageStamp { std::uint64_t page = 0; Rect rect{}; ImageSource image; std::string text, author; };
struct DeleteComment { std::uint64_t page = 0, index = 0; };
struct EditComment { std::uint64_t page = 0, index = 0; std::string text; };
struct ReplyToComment { std::uint64_t page = 0, index = 0; std::string text, author; };
struct SetReviewStatus { std::uint64_t page = 0, index = 0; std::uint8_t status = 0; std::string author; };
struct EraseInk { std::uint64_t page = 0, index = 0; std::vector<Point> path; double radius = 0; };
struct ReplaceText {
  std::uint64_t page = 0;
  std::vector<std::array<double, 8>> quads;
  std::string selected_text, replacement;
  annot::ReplacementStyle strikeout, caret;  // the appearance of the two new comments
};
struct SetCheckmark { std::uint64_t page = 0, index = 0; bool marked = true; std::string author; };
struct LockComment { std::uint64_t page = 0, index = 0; bool locked = true; };
struct MoveComment { std::uint64_t page = 0, index = 0; double dx = 0, dy = 0; };
struct ReshapeComment { std::uint64_t page = 0, index = 0; std::vector<Point> points; };
struct ResizeComment { std::uint64_t page = 0, index = 0; Rect rect{}; };
struct SetCommentStyle { std::uint64_t page = 0, index = 0; annot::StyleChange style; };
struct SetCommentFill { std::uint64_t page = 0, index = 0; std::optional<std::array<std::uint8_t, 3>> fill; };
struct SetCommentFontSize { std::uint64_t page = 0, index = 0; double size = 12; };
struct SetCommentDetails {
  std::uint64_t page = 0, index = 0;
  std::optional<std::string> author, subject;
  std::uint8_t icon = 255;
};
struct FillField { std::string name; forms::FieldValue value; };
struct ClearForm { std::optional<std::vector<std::string>> fields; };
struct AddField { std::optional<std::string> name; };
struct SetFieldProperties { std::string name; };
struct SetFieldImage { std::string name; cos::BufferPtr image; };
struct DuplicateField { std::string name; Pages pages; };
struct DeleteField { std::string name; };
struct SetPageTabOrder { Pages pages; std::uint8_t order = 0; };
struct SetInitialView { organize::InitialView view; };
struct AutoTag {};
struct SetAlternateText { std::uint32_t tag = 0; std::optional<std::string> text; };
struct TagFormFields {};
struct SetTagProperty { ObjectRef tag; std::uint8_t property = 0; std::optional<std::string> value; };
struct MoveTag { ObjectRef tag; ObjectRef target; std::uint8_t placement = 0; };
struct MarkFigureDecorative { std::uint32_t tag = 0; };
struct MarkContentArtifact { ObjectRef tag; };
struct SetDocumentScript { std::string name; std::optional<std::string> script; };
struct SetFieldScript { std::string name; std::string event; std::optional<std::string> script; };
struct ConvertToPdfA { bool part3 = false; };
struct RemoveStandardIdentification { bool pdfx = false; };
struct RunJavaScript { std::string script; };
struct RunFormScript { std::string target; std::string event; };
struct AddTextLayer { std::uint64_t page = 0; std::vector<ocr::PlacedWord> words; };
struct EditParagraphs { std::uint64_t page = 0; };
struct EditImage { std::uint8_t action = 0; };  // Move, Rotate, Rotate, Flip, Crop, Replace, Delete
struct MoveObjects { std::vector<SelectedObject> objects; std::uint64_t page = 0; double dx = 0, dy = 0; };
struct EditTextObject { std::uint64_t page = 0; std::uint64_t region = 0; std::string text; };
struct LoadDocumentFont { cos::BufferPtr font; };
struct SetFieldTabOrder { std::vector<std::string> fields; std::uint8_t mode = 0; };
struct SetCalculationOrder { std::vector<std::string> fields; };
struct SetHeaderFooter { Pages pages; bool update = false; };
struct SetWatermark { Pages pages; std::optional<ImageSource> image; bool update = false; };
struct SetBackground { Pages pages; std::optional<ImageSource> image; bool update = false; };
struct RemovePageAdditions { std::uint8_t kind = 0; };
struct AddText { std::uint64_t page = 0; };
struct AddImage { std::uint64_t page = 0; cos::BufferPtr image; std::string file_name; std::optional<Rect> placement; };
struct EditContent { std::uint64_t page = 0, index = 0; };
struct DeleteContent { std::uint64_t page = 0, index = 0; };
struct ReplaceImage { std::uint64_t page = 0, index = 0; std::string name; cos::BufferPtr bytes; };
struct ApplyRedactions { std::optional<Pages> pages; };
struct RemoveRedactionMarks {};
struct AddLink { std::uint64_t page = 0; Rect rect{}; };
struct SetLinkProperties { std::uint64_t page = 0, index = 0; std::optional<Rect> rect; };
struct DeleteLink { std::uint64_t page = 0, index = 0; };
struct RemoveAllLinks { std::optional<Pages> pages; };
struct CreateWebLinks { Pages pages; };
struct ImportData { std::string name; cos::BufferPtr data; };
struct RemoveHiddenInformation { std::vector<std::uint8_t> categories; };
struct SanitizeDocument {};
struct ConvertToStaticForm {};
struct Flatten { bool comments = false; bool fields = false; };
struct FlattenFillAndSign {};
struct ProtectWithPassword {
  std::optional<std::string> open_password;         // secret
  std::optional<std::string> permissions_password;  // secret
  ProtectionSettings settings;
};
struct RemoveSecurity {};
struct Batch { std::string label; std::vector<EditOp> ops; };

}  // namespace op

struct EditOp {
  using Value = std::variant<
      op::RotatePages, op::DeletePages, op::MovePages, op::ReversePages, op::InsertBlankPage, op::DuplicatePages,
      op::ReplacePages, op::SetPageBoxes, op::SetPageTransitions, op::SetMetadata,                           // 0-9
      op::InsertPagesFrom, op::AddBookmark, op::RenameBookmark, op::DeleteBookmark, op::MoveBookmark,
      op::SetBookmarkDestination, op::BookmarksFromStructure, op::NumberPages, op::Measure,
      op::SetMeasurementScale,                                                                              // 10-19
      op::AddComment, op::AddImageStamp, op::DeleteComment, op::EditComment, op::ReplyToComment,
      op::SetReviewStatus, op::EraseInk, op::ReplaceText, op::SetCheckmark, op::LockComment,                // 20-29
      op::MoveComment, op::ReshapeComment, op::ResizeComment, op::SetCommentStyle, op::SetCommentFill,
      op::SetCommentFontSize, op::SetCommentDetails, op::FillField, op::ClearForm, op::AddField,            // 30-39
      op::SetFieldProperties, op::SetFieldImage, op::DuplicateField, op::DeleteField, op::SetPageTabOrder,
      op::SetInitialView, op::AutoTag, op::SetAlternateText, op::TagFormFields, op::SetTagProperty,         // 40-49
      op::MoveTag, op::MarkFigureDecorative, op::MarkContentArtifact, op::SetDocumentScript,
      op::SetFieldScript, op::ConvertToPdfA, op::RemoveStandardIdentification, op::RunJavaScript,
      op::RunFormScript, op::AddTextLayer,                                                                  // 50-59
      op::EditParagraphs, op::EditImage, op::MoveObjects, op::EditTextObject, op::LoadDocumentFont,
      op::SetFieldTabOrder, op::SetCalculationOrder, op::SetHeaderFooter, op::SetWatermark,
      op::SetBackground,                                                                                    // 60-69
      op::RemovePageAdditions, op::AddText, op::AddImage, op::EditContent, op::DeleteContent,
      op::ReplaceImage, op::ApplyRedactions, op::RemoveRedactionMarks, op::AddLink,
      op::SetLinkProperties,                                                                                // 70-79
      op::DeleteLink, op::RemoveAllLinks, op::CreateWebLinks, op::ImportData, op::RemoveHiddenInformation,
      op::SanitizeDocument, op::ConvertToStaticForm, op::Flatten, op::FlattenFillAndSign,
      op::ProtectWithPassword,                                                                              // 80-89
      op::RemoveSecurity, op::Batch>;                                                                       // 90-91
  Value value;

  template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, EditOp>)
  EditOp(T v) : value(std::move(v)) {}

  std::size_t index() const { return value.index(); }
  template <class T>
  const T* get() const {
    return std::get_if<T>(&value);
  }
  template <class T>
  T* get() {
    return std::get_if<T>(&value);
  }
};

static_assert(std::variant_size_v<EditOp::Value> == 92);

}  // namespace quill::engine
