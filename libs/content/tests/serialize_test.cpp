#include <content/parse.hpp>
#include <content/serialize.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "round_trip.hpp"
#include "test_bytes.hpp"

using namespace quill;
using content_test::written;

namespace {

TEST(Serialize, OperationForms) {
  EXPECT_EQ(written(content::Operation::create("rg", {cos::Object(0), cos::Object(0), cos::Object(1)})), "0 0 1 rg\n");
  EXPECT_EQ(written(content::Operation::create("Q")), "Q\n");
  EXPECT_EQ(written(content::Operation::create("Tf", {cos::Object::new_name("F 1"), cos::Object(12.5)})),
            "/F#201 12.5 Tf\n");

  const auto created = content::Operation::create("cm", {cos::Object(1)});
  EXPECT_EQ(created.start, 0u);
  EXPECT_EQ(created.end, 0u);
  EXPECT_FALSE(created.inline_image);

  content::Operation image = content::Operation::create("BI", {cos::Object(7)});  // operands not written
  image.inline_image.emplace();
  image.inline_image->dictionary.set("W", cos::Object(2));
  image.inline_image->dictionary.set("CS", cos::Object::new_name("G"));
  image.inline_image->dictionary.set("D#", cos::Object(cos::Array{cos::Object(1), cos::Object(0)}));
  image.inline_image->data = std::string("\x00\n\xff", 3);
  EXPECT_EQ(written(image), "BI /W 2 /CS /G /D#23 [1 0] ID " + std::string("\x00\n\xff", 3) + "\nEI\n");
}

TEST(Serialize, ListAndEmptyList) {
  EXPECT_EQ(content::serialize({}), "");
  const std::vector<content::Operation> operations = {content::Operation::create("q"),
                                                      content::Operation::create("w", {cos::Object(0.5)}),
                                                      content::Operation::create("Q")};
  EXPECT_EQ(content::serialize(operations), "q\n0.5 w\nQ\n");
}

TEST(Serialize, RoundTrips) {
  const std::string cases[] = {
      "q 1.0 0 0 1.0 72 720 cm BT /F1 12 Tf (Hello \\(world\\)) Tj ET Q",
      "[(A) -250.5 <00FF> (\\001)] TJ\n/OC /L1 BDC EMC % comment\n",
      "/Span <</ActualText <FEFF0041> /MCID 0>> BDC 0.1 0.2 0.3 rg 1e2 w ID EI",
      "BI /W 2 /H 2 /BPC 8 /CS /G ID \x01\x02\x03\x04 EI BI /F /AHx ID 0A>EI Q",
      "BI /F /Fl ID \x80\x81 EI \x82\x83\x84 EI BI /W 1 /H 1 /BPC 8 /CS /RGB ID EI! EI",
      "BI /F /Fl /L 0 ID EI q BI /W 1 /H 1 ",
  };
  for (const std::string& source : cases) {
    SCOPED_TRACE(source);
    content_test::expect_round_trip(content::parse(source));
  }
}

}  // namespace
