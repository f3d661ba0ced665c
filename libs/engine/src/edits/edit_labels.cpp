#include "engine/edit_labels.hpp"

#include <cos/overloaded.hpp>

#include <array>
#include <string_view>

namespace quill::engine {

namespace {

// Every label template: the catalogue entries the interface translates.
constexpr std::array<const char*, 140> templates = {
    "Rotate page", "Rotate pages", "Delete page", "Delete pages", "Move page", "Move pages", "Reverse pages",
    "Insert blank page", "Duplicate page", "Duplicate pages", "Replace page", "Replace pages", "Crop page",
    "Crop pages", "Set page boxes", "Set page transitions", "Change Title", "Change Author", "Change Subject",
    "Change Keywords", "Change {key}", "Insert pages from {name}", "Add bookmark", "Rename bookmark",
    "Delete bookmark", "Move bookmark", "Set bookmark destination", "New bookmarks from structure", "Number pages",
    "Measure distance", "Measure perimeter", "Measure area", "Set measurement scale", "Add sticky note",
    "Add highlight", "Add underline", "Add strikethrough", "Add squiggly underline", "Add rectangle", "Add oval",
    "Add arrow", "Add line", "Add drawing", "Add text box", "Add text", "Add checkmark", "Add cross", "Add dot",
    "Add signature", "Add stamp", "Add redaction mark", "Add cloud", "Add polygon", "Add connected lines",
    "Add callout", "Add inserted text", "Add file attachment", "Delete comment", "Edit comment", "Reply",
    "Set status None", "Set status Accepted", "Set status Rejected", "Set status Cancelled", "Set status Completed",
    "Erase", "Replace text", "Mark with checkmark", "Remove checkmark", "Lock comment", "Unlock comment",
    "Move comment", "Reshape comment", "Resize comment", "Change comment properties", "Fill in {name}", "Clear form",
    "Add field", "Change field properties", "Set the image of {name}", "Duplicate field", "Delete field",
    "Set tab order", "Change initial view", "Automatically tag text", "Set alternate text", "Tag form fields",
    "Change tag properties", "Move object", "Mark figure as decorative", "Mark content as artifact",
    "Delete document JavaScript", "Edit document JavaScript", "Edit script of {name}", "Save as {level}",
    "Remove {standard} identification", "Run JavaScript", "Run form script", "Recognize text", "Edit text",
    "Move image", "Rotate image", "Flip image", "Crop image", "Replace image", "Delete image", "Move objects",
    "Load document font", "Set calculation order", "Update header & footer", "Add header & footer",
    "Update watermark", "Add watermark", "Update background", "Add background", "Remove header & footer",
    "Remove watermark", "Remove background", "Add image", "Edit content", "Delete content", "Apply redactions",
    "Remove redaction marks", "Add link", "Change link properties", "Delete link", "Remove all links", "Create link",
    "Create links", "Import {name}", "Remove hidden information", "Sanitize document", "Convert to a static form",
    "Flatten comments", "Flatten form fields", "Flatten", "Flatten Fill & Sign", "Protect with password",
    "Remove security", "{batch}",
};

EditLabel fixed(const char* text) { return {text, std::nullopt, text}; }
EditLabel counted(std::size_t count, const char* singular, const char* plural) {
  return fixed(count == 1 ? singular : plural);
}
EditLabel filled(const char* template_text, std::string value) {
  std::string text = fill_label(template_text, value);
  return {std::move(text), std::move(value), template_text};
}

EditLabel comment_label(const op::AddComment& c) {
  namespace kinds = annot::kinds;
  static constexpr std::array<const char*, 4> markup = {"Add highlight", "Add underline", "Add strikethrough",
                                                        "Add squiggly underline"};
  static constexpr std::array<const char*, 4> marks = {"Add checkmark", "Add cross", "Add dot", "Add line"};
  const annot::CommentKind& kind = c.spec.kind;
  switch (kind.index()) {
    case 0: return fixed("Add sticky note");
    case 1: {
      const auto style = static_cast<std::size_t>(std::get<kinds::TextMarkup>(kind).style);
      return fixed(markup[style < markup.size() ? style : 0]);
    }
    case 2: return fixed("Add rectangle");
    case 3: return fixed("Add oval");
    case 4: {
      const auto& line = std::get<kinds::Line>(kind);
      const bool arrow =
          line.start_ending == annot::LineEnding::None && line.end_ending == annot::LineEnding::OpenArrow;
      return fixed(arrow ? "Add arrow" : "Add line");
    }
    case 5: return fixed("Add drawing");
    case 6: return fixed("Add text box");
    case 7: return fixed("Add text");
    case 8: {
      const auto mark = static_cast<std::size_t>(std::get<kinds::FillSignMark>(kind).mark);
      return fixed(marks[mark < marks.size() ? mark : 0]);
    }
    case 9: return fixed("Add signature");
    case 10: return fixed("Add stamp");
    case 11: return fixed("Add signature");
    case 12: return fixed("Add stamp");
    case 13: return fixed("Add redaction mark");
    case 14: return fixed(std::get<kinds::Polygon>(kind).cloudy ? "Add cloud" : "Add polygon");
    case 15: return fixed("Add connected lines");
    case 16: return fixed("Add callout");
    case 17: return fixed("Add inserted text");
    default: return fixed("Add file attachment");
  }
}

}  // namespace

std::span<const char* const> edit_label_templates() { return templates; }

std::string fill_label(const char* template_text, const std::string& value) {
  std::string_view t = template_text;
  const std::size_t open = t.find('{');
  const std::size_t close = open == std::string_view::npos ? open : t.find('}', open);
  if (close == std::string_view::npos) return std::string(t);
  std::string out(t.substr(0, open));
  out += value;
  out += t.substr(close + 1);
  return out;
}

EditLabel edit_label(const EditOp& edit) {
  using namespace op;
  return std::visit(
      Overloaded{
          [](const RotatePages& o) { return counted(o.pages.size(), "Rotate page", "Rotate pages"); },
          [](const DeletePages& o) { return counted(o.pages.size(), "Delete page", "Delete pages"); },
          [](const MovePages& o) { return counted(o.pages.size(), "Move page", "Move pages"); },
          [](const ReversePages&) { return fixed("Reverse pages"); },
          [](const InsertBlankPage&) { return fixed("Insert blank page"); },
          [](const DuplicatePages& o) { return counted(o.pages.size(), "Duplicate page", "Duplicate pages"); },
          [](const ReplacePages& o) { return counted(o.pages.size(), "Replace page", "Replace pages"); },
          [](const SetPageBoxes& o) {
            return o.box_kind == 1 ? counted(o.pages.size(), "Crop page", "Crop pages") : fixed("Set page boxes");
          },
          [](const SetPageTransitions&) { return fixed("Set page transitions"); },
          [](const SetMetadata& o) {
            if (o.key == "Title") return fixed("Change Title");
            if (o.key == "Author") return fixed("Change Author");
            if (o.key == "Subject") return fixed("Change Subject");
            if (o.key == "Keywords") return fixed("Change Keywords");
            return filled("Change {key}", o.key);
          },
          [](const InsertPagesFrom& o) { return filled("Insert pages from {name}", o.source_name); },
          [](const AddBookmark&) { return fixed("Add bookmark"); },
          [](const RenameBookmark&) { return fixed("Rename bookmark"); },
          [](const DeleteBookmark&) { return fixed("Delete bookmark"); },
          [](const MoveBookmark&) { return fixed("Move bookmark"); },
          [](const SetBookmarkDestination&) { return fixed("Set bookmark destination"); },
          [](const BookmarksFromStructure&) { return fixed("New bookmarks from structure"); },
          [](const NumberPages&) { return fixed("Number pages"); },
          [](const Measure& o) {
            return fixed(o.kind == 0 ? "Measure distance" : o.kind == 1 ? "Measure perimeter" : "Measure area");
          },
          [](const SetMeasurementScale&) { return fixed("Set measurement scale"); },
          [](const AddComment& o) { return comment_label(o); },
          [](const AddImageStamp&) { return fixed("Add stamp"); },
          [](const DeleteComment&) { return fixed("Delete comment"); },
          [](const EditComment&) { return fixed("Edit comment"); },
          [](const ReplyToComment&) { return fixed("Reply"); },
          [](const SetReviewStatus& o) {
            static constexpr std::array<const char*, 5> names = {"Set status None", "Set status Accepted",
                                                                 "Set status Rejected", "Set status Cancelled",
                                                                 "Set status Completed"};
            return fixed(names[o.status < names.size() ? o.status : 0]);
          },
          [](const EraseInk&) { return fixed("Erase"); },
          [](const ReplaceText&) { return fixed("Replace text"); },
          [](const SetCheckmark& o) { return fixed(o.marked ? "Mark with checkmark" : "Remove checkmark"); },
          [](const LockComment& o) { return fixed(o.locked ? "Lock comment" : "Unlock comment"); },
          [](const MoveComment&) { return fixed("Move comment"); },
          [](const ReshapeComment&) { return fixed("Reshape comment"); },
          [](const ResizeComment&) { return fixed("Resize comment"); },
          [](const SetCommentStyle&) { return fixed("Change comment properties"); },
          [](const SetCommentFill&) { return fixed("Change comment properties"); },
          [](const SetCommentFontSize&) { return fixed("Change comment properties"); },
          [](const SetCommentDetails&) { return fixed("Change comment properties"); },
          [](const FillField& o) { return filled("Fill in {name}", o.name); },
          [](const ClearForm&) { return fixed("Clear form"); },
          [](const AddField&) { return fixed("Add field"); },
          [](const SetFieldProperties&) { return fixed("Change field properties"); },
          [](const SetFieldImage& o) { return filled("Set the image of {name}", o.name); },
          [](const DuplicateField&) { return fixed("Duplicate field"); },
          [](const DeleteField&) { return fixed("Delete field"); },
          [](const SetPageTabOrder&) { return fixed("Set tab order"); },
          [](const SetInitialView&) { return fixed("Change initial view"); },
          [](const AutoTag&) { return fixed("Automatically tag text"); },
          [](const SetAlternateText&) { return fixed("Set alternate text"); },
          [](const TagFormFields&) { return fixed("Tag form fields"); },
          [](const SetTagProperty&) { return fixed("Change tag properties"); },
          [](const MoveTag&) { return fixed("Move object"); },
          [](const MarkFigureDecorative&) { return fixed("Mark figure as decorative"); },
          [](const MarkContentArtifact&) { return fixed("Mark content as artifact"); },
          [](const SetDocumentScript& o) {
            return fixed(o.script ? "Edit document JavaScript" : "Delete document JavaScript");
          },
          [](const SetFieldScript& o) { return filled("Edit script of {name}", o.name); },
          [](const ConvertToPdfA& o) { return filled("Save as {level}", o.part3 ? "PDF/A-3b" : "PDF/A-2b"); },
          [](const RemoveStandardIdentification& o) {
            return filled("Remove {standard} identification", o.pdfx ? "PDF/X" : "PDF/A");
          },
          [](const RunJavaScript&) { return fixed("Run JavaScript"); },
          [](const RunFormScript&) { return fixed("Run form script"); },
          [](const AddTextLayer&) { return fixed("Recognize text"); },
          [](const EditParagraphs&) { return fixed("Edit text"); },
          [](const EditImage& o) {
            static constexpr std::array<const char*, 7> names = {"Move image", "Rotate image", "Rotate image",
                                                                 "Flip image", "Crop image", "Replace image",
                                                                 "Delete image"};
            return fixed(names[o.action < names.size() ? o.action : names.size() - 1]);
          },
          [](const MoveObjects& o) { return counted(o.objects.size(), "Move object", "Move objects"); },
          [](const EditTextObject&) { return fixed("Edit text"); },
          [](const LoadDocumentFont&) { return fixed("Load document font"); },
          [](const SetFieldTabOrder&) { return fixed("Set tab order"); },
          [](const SetCalculationOrder&) { return fixed("Set calculation order"); },
          [](const SetHeaderFooter& o) { return fixed(o.update ? "Update header & footer" : "Add header & footer"); },
          [](const SetWatermark& o) { return fixed(o.update ? "Update watermark" : "Add watermark"); },
          [](const SetBackground& o) { return fixed(o.update ? "Update background" : "Add background"); },
          [](const RemovePageAdditions& o) {
            return fixed(o.kind == 0   ? "Remove header & footer"
                         : o.kind == 1 ? "Remove watermark"
                                       : "Remove background");
          },
          [](const AddText&) { return fixed("Add text"); },
          [](const AddImage&) { return fixed("Add image"); },
          [](const EditContent&) { return fixed("Edit content"); },
          [](const DeleteContent&) { return fixed("Delete content"); },
          [](const ReplaceImage&) { return fixed("Replace image"); },
          [](const ApplyRedactions&) { return fixed("Apply redactions"); },
          [](const RemoveRedactionMarks&) { return fixed("Remove redaction marks"); },
          [](const AddLink&) { return fixed("Add link"); },
          [](const SetLinkProperties&) { return fixed("Change link properties"); },
          [](const DeleteLink&) { return fixed("Delete link"); },
          [](const RemoveAllLinks&) { return fixed("Remove all links"); },
          [](const CreateWebLinks& o) { return counted(o.pages.size(), "Create link", "Create links"); },
          [](const ImportData& o) { return filled("Import {name}", o.name); },
          [](const RemoveHiddenInformation&) { return fixed("Remove hidden information"); },
          [](const SanitizeDocument&) { return fixed("Sanitize document"); },
          [](const ConvertToStaticForm&) { return fixed("Convert to a static form"); },
          [](const Flatten& o) {
            if (o.comments && !o.fields) return fixed("Flatten comments");
            if (o.fields && !o.comments) return fixed("Flatten form fields");
            return fixed("Flatten");
          },
          [](const FlattenFillAndSign&) { return fixed("Flatten Fill & Sign"); },
          [](const ProtectWithPassword&) { return fixed("Protect with password"); },
          [](const RemoveSecurity&) { return fixed("Remove security"); },
          [](const Batch& o) { return filled("{batch}", o.label); },
      },
      edit.value);
}

}  // namespace quill::engine
