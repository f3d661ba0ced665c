#include "engine/error.hpp"

#include <gtest/gtest.h>

namespace quill::engine {
namespace {

TEST(EngineError, FixedSentencesStayAsWritten) {
  EXPECT_EQ(Error(Error::NoSuchDocument{}).message(), "no such document");
  EXPECT_EQ(Error(Error::WrongPassword{}).message(), "the password is incorrect");
  EXPECT_EQ(Error(Error::NothingToUndo{}).message(), "nothing to undo");
  EXPECT_EQ(Error(Error::NothingToRedo{}).message(), "nothing to redo");
  EXPECT_EQ(Error(Error::Cancelled{}).message(), "cancelled");
  EXPECT_EQ(Error(Error::SignedDocument{}).message(),
            "this document is signed: rewriting it would invalidate its signatures (save it incrementally instead)");
  EXPECT_EQ(Error(Error::NotInSignedDocument{"Protect with password"}).message(),
            "Protect with password isn't possible in a signed document: it would rewrite the file and invalidate "
            "the signatures");
}

TEST(EngineError, PhrasesAndDetailsTakeTheirPlace) {
  EXPECT_EQ(Error(Error::NotPermitted{"printing"}).message(),
            "the document's security settings don't allow printing; open it with the owner password to make this "
            "change");
  EXPECT_EQ(Error(Error::CouldNotUse{"a.pdf: " + UseError{UseError::PasswordProtected{}}.message()}).message(),
            "couldn't use a.pdf: it is password-protected");
  EXPECT_EQ(Error(Error::Create{std::nullopt, "no pictures"}).message(), "no pictures");
  EXPECT_EQ(Error(Error::Create{"a.png", "unreadable"}).message(), "a.png: unreadable");
  EXPECT_EQ(Error(Error::WriteFailed{"x"}).message(), "the edited document could not be written: x");
  EXPECT_EQ(Error(Error::ReopenFailed{"y"}).message(), "the edited document could not be reopened: y");
  EXPECT_EQ(Error(Error::NotEditable{"z"}).message(), "this document can't be edited: z");
}

TEST(EngineError, TextVariantsRenderAlikeAndKeepTheirIndex) {
  const std::string text = "same words";
  std::vector<Error> errors = {Error::Pdf{text},  Error::Print{text},    Error::Accessibility{text},
                               Error::Sign{text}, Error::Optimize{text}, Error::Other{text}};
  for (const Error& e : errors) EXPECT_EQ(e.message(), text);
  EXPECT_EQ(Error(Error::NoSuchDocument{}).value.index(), 0u);
  EXPECT_EQ(Error(Error::WrongPassword{}).value.index(), 8u);
  EXPECT_EQ(Error(Error::Other{""}).value.index(), 26u);
}

TEST(EngineError, CaptureAndUseTexts) {
  EXPECT_EQ(CaptureError{CaptureError::UnsupportedType{}}.message(), "Choose a PNG or JPEG photo.");
  EXPECT_EQ(CaptureError{CaptureError::Read{"gone"}}.message(), "Couldn't read the photo: gone");
  EXPECT_EQ(UseError{UseError::WrongPassword{}}.message(), "the password is wrong");
  EXPECT_EQ(UseError{UseError::CopyNotAllowed{}}.message(), "its security settings don't allow copying pages");
}

}  // namespace
}  // namespace quill::engine
