#include "engine/error.hpp"

#include <cos/overloaded.hpp>

#include <fmt/format.h>

namespace quill::engine {

std::string Error::message() const {
  return std::visit(
      Overloaded{
          [](const NoSuchDocument&) -> std::string { return "no such document"; },
          [](const NotEditable& e) { return fmt::format("this document can't be edited: {}", e.reason); },
          [](const NotPermitted& e) {
            return fmt::format(
                "the document's security settings don't allow {}; open it with the owner password to make this "
                "change",
                e.action);
          },
          [](const Organize& e) { return e.error.message(); },
          [](const Outline& e) { return e.error.message(); },
          [](const Annot& e) { return e.error.message(); },
          [](const Measure& e) {
            if (const auto* annot = std::get_if<annot::AnnotError>(&e.error)) return annot->message();
            return std::get<std::string>(e.error);
          },
          [](const Pdf& e) { return e.text; },
          [](const WrongPassword&) -> std::string { return "the password is incorrect"; },
          [](const Forms& e) { return e.error.message(); },
          [](const Redact& e) { return e.text; },
          [](const Print& e) { return e.text; },
          [](const Accessibility& e) { return e.text; },
          [](const Xfdf& e) { return e.text; },
          [](const Edit& e) { return e.text; },
          [](const Create& e) { return e.subject ? fmt::format("{}: {}", *e.subject, e.message) : e.message; },
          [](const WriteFailed& e) { return fmt::format("the edited document could not be written: {}", e.detail); },
          [](const ReopenFailed& e) { return fmt::format("the edited document could not be reopened: {}", e.detail); },
          [](const CouldNotUse& e) { return fmt::format("couldn't use {}", e.what); },
          [](const NothingToUndo&) -> std::string { return "nothing to undo"; },
          [](const NothingToRedo&) -> std::string { return "nothing to redo"; },
          [](const Sign& e) { return e.text; },
          [](const Optimize& e) { return e.text; },
          [](const Cancelled&) -> std::string { return "cancelled"; },
          [](const NotInSignedDocument& e) {
            return fmt::format(
                "{} isn't possible in a signed document: it would rewrite the file and invalidate the signatures",
                e.action);
          },
          [](const SignedDocument&) -> std::string {
            return "this document is signed: rewriting it would invalidate its signatures (save it incrementally "
                   "instead)";
          },
          [](const Other& e) { return e.text; },
      },
      value);
}

std::string UseError::message() const {
  return std::visit(
      Overloaded{
          [](const PasswordProtected&) -> std::string { return "it is password-protected"; },
          [](const WrongPassword&) -> std::string { return "the password is wrong"; },
          [](const CopyNotAllowed&) -> std::string { return "its security settings don't allow copying pages"; },
          [](const Other& e) { return e.message; },
      },
      value);
}

std::string CaptureError::message() const {
  return std::visit(
      Overloaded{
          [](const UnsupportedType&) -> std::string { return "Choose a PNG or JPEG photo."; },
          [](const TooLarge&) -> std::string {
            return "Choose a photo smaller than 4 MiB and 32 megapixels (at most 8192 pixels per side).";
          },
          [](const NoSignatureFound&) -> std::string {
            return "No signature was found in the frame. Move the frame over the signature or raise the ink "
                   "sensitivity.";
          },
          [](const Read& e) { return fmt::format("Couldn't read the photo: {}", e.error); },
          [](const Decode& e) { return fmt::format("Couldn't decode the photo: {}", e.error); },
          [](const Picture& e) { return e.text; },
      },
      value);
}

}  // namespace quill::engine
