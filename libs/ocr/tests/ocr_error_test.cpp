#include "ocr/ocr_error.hpp"

#include <gtest/gtest.h>

namespace {

using namespace quill;
using ocr::OcrError;

TEST(OcrError, MessagesReadAsShownToTheUser) {
  struct Case {
    OcrError error;
    std::string text;
  };
  const Case cases[] = {
      {{OcrError::ModelsMissing{}},
       "the text recognition models are not installed (reinstall PDF Quillora, or set BRIGHTFOLIO_MODELS to the "
       "folder that holds them)"},
      {{OcrError::Load{"/m/eng.traineddata", "No such file or directory"}},
       "loading /m/eng.traineddata: No such file or directory"},
      {{OcrError::Load{"ocr engine", "why"}}, "loading ocr engine: why"},
      {{OcrError::Recognition{"it broke"}}, "text recognition failed: it broke"},
      {{OcrError::EmptyImage{}}, "the image is empty"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.message(), c.text);
}

}  // namespace
