#include <fonts/standard_font_dictionary.hpp>

#include <gtest/gtest.h>

#include <testkit/memory_document.hpp>

using namespace quill;

TEST(StandardFontDictionary, NamesTheFontWithWinAnsi) {
  EXPECT_EQ(testkit::text(cos::Object(fonts::standard_font_dictionary("Courier"))),
            testkit::text(testkit::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>")));
}
