#include <cos/object.hpp>
#include <redact/redact_error.hpp>

#include <gtest/gtest.h>

using namespace quill;
using redact::RedactError;

TEST(RedactError, TextsInTagOrder) {
  struct Case {
    RedactError error;
    std::uint8_t tag;
    std::string text;
  };
  const Case cases[] = {
      {{RedactError::NoMarks{}}, 0, "there are no redaction marks to apply"},
      {RedactError::unreadable_content(0), 1, "page 1 has content that can't be read, so it can't be redacted safely"},
      {{RedactError::MarksWithoutArea{1}},
       2,
       "1 redaction mark(s) have no readable area (neither usable QuadPoints nor a usable Rect), so the text under "
       "them can't be known; nothing was redacted. Remove those marks or mark the text again, then apply again"},
      {RedactError::not_verified(3), 3,
       "redaction could not be verified: 3 item(s) were still found under the marks, so nothing was changed"},
      {{RedactError::Message{"exactly this; and more"}}, 4, "exactly this; and more"},
      {RedactError::vertical_text(0), 5,
       "page 1 has vertical-writing text while a redaction mark is pending, and PDF Quillora cannot tell whether "
       "that text lies under the mark yet, so nothing was changed"},
      {{RedactError::AppearanceTooLarge{}}, 6,
       "redaction appearance has invalid geometry or exceeds the 8 MiB budget; reduce the marked area, turn off "
       "repeated text or apply fewer pages at once (nothing was redacted)"},
      {{RedactError::TagsNotCleanable{}}, 7,
       "the document's tags can't be cleaned completely (an element written in place, or a structure tree too "
       "large or too deep to follow); the operation was refused"},
      {{RedactError::NestingTooDeep{}}, 8,
       "the document's objects nest too deeply to remove hidden information completely; the operation was refused"},
      {{RedactError::Edit{edit::Error::page_missing(4)}}, 9, "page 4 does not exist"},
      {{RedactError::Forms{forms::Error::no_such_field("a")}}, 10, forms::Error::no_such_field("a").message()},
      {RedactError::cos(cos::Error::not_a_dictionary(cos::ObjectId{12, 0})), 11,
       cos::Error::not_a_dictionary(cos::ObjectId{12, 0}).message()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.tag(), c.tag);
    EXPECT_EQ(c.error.message(), c.text);
  }
  EXPECT_NE(RedactError::cos(cos::Error::not_a_dictionary(cos::ObjectId{12, 0})).message().find("12 0 R"),
            std::string::npos);
}

TEST(RedactError, XfaErrorBecomesAFreeTextEditError) {
  const auto error = redact::edit_error_from_xfa(xfa::XfaError{xfa::XfaError::Kind::TemplateUnreadable});
  EXPECT_TRUE(error.is<edit::Error::Text>());
  EXPECT_EQ(RedactError{RedactError::Edit{error}}.message(), "the XFA template could not be read");
  EXPECT_EQ(redact::edit_error_from_xfa(xfa::XfaError{}).message(), "the document is not an XFA form");
}
