#include <gtest/gtest.h>

#include <set>

#include "sign/error.hpp"
#include "sign/utc_date_time.hpp"
#include "sign/wordings.hpp"
#include "test_util.hpp"

namespace quill::sign {
namespace {

TEST(SignErrors, Texts) {
  EXPECT_EQ(SignError::unsupported("digest 1.2.840.113549.2.5").message(), "not supported: digest 1.2.840.113549.2.5");
  EXPECT_EQ(SignError::malformed("CMS: no signerInfos").message(), "malformed data: CMS: no signerInfos");
  EXPECT_EQ(SignError::wrong_password().message(), "the password is incorrect");
  EXPECT_EQ(SignError::signing("there is no signature field Approval").message(),
            "there is no signature field Approval");
  EXPECT_EQ(SignError::crypto("RSA key generation failed").message(), "RSA key generation failed");
  EXPECT_EQ(SignError(cos::Error{cos::Error::WrongPassword{}}).message(),
            cos::Error{cos::Error::WrongPassword{}}.message());
  EXPECT_EQ(field_without_widget_error().message(), "the field has no widget");
  EXPECT_EQ(field_not_indirect_error().message(), "the field is not an indirect object");
  EXPECT_EQ(mgf1_hash_error().message(), "malformed data: MGF1 hash");
}

TEST(Wordings, ListsAreDistinctAndComplete) {
  std::set<std::string_view> seen(pdf::WORDINGS.begin(), pdf::WORDINGS.end());
  EXPECT_EQ(seen.size(), pdf::WORDINGS.size());
  EXPECT_EQ(pdf::WORDINGS.size(), 63u);
  EXPECT_EQ(pdf::kind::ALL.size(), 10u);
  EXPECT_EQ(pdf::kind::ALL.front(), "page content");
  EXPECT_EQ(pdf::kind::ALL.back(), "the signed version could not be read");
  // The chain notes keep their listed order.
  const auto at = [](std::string_view s) { return std::find(pdf::WORDINGS.begin(), pdf::WORDINGS.end(), s); };
  EXPECT_LT(at(pdf::CHAIN_NOT_CA), at(pdf::CHAIN_CRITICAL));
  EXPECT_LT(at(pdf::CHAIN_CRITICAL), at(pdf::CHAIN_PATH_LENGTH));
  EXPECT_LT(at(pdf::CHAIN_PATH_LENGTH), at(pdf::CHAIN_NOT_VALID));
  EXPECT_EQ(pdf::WORDINGS.back(), "Signature is invalid");
}

TEST(UtcDateTimes, PdfDates) {
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {"D:20240131235959+01'00'", "2024.01.31 22:59:59 UTC"},
      {"D:20240131233000-02'30'", "2024.02.01 02:00:00 UTC"},
      {"D:2024", "2024.01.01 00:00:00 UTC"},
      {"D:20240101120000Z", "2024.01.01 12:00:00 UTC"},
      {"D:20240101120000", "2024.01.01 12:00:00 UTC"},
      {"20240101120000", "2024.01.01 12:00:00 UTC"},
      {"D:20241301", "2024.13.01 00:00:00 UTC"},
      {"D:20X4", nullptr},
      {"", nullptr},
      {"D:0000", nullptr},
      {"D:202401AB", nullptr},
  };
  for (const auto& c : cases) {
    auto t = parse_pdf_date(c.text);
    if (!c.result) {
      EXPECT_FALSE(t) << c.text;
    } else {
      ASSERT_TRUE(t) << c.text;
      EXPECT_EQ(t->display(), c.result) << c.text;
    }
  }
}

TEST(UtcDateTimes, UnixSecondsAndShifts) {
  EXPECT_EQ(UtcDateTime::from_unix_seconds(0).display(), "1970.01.01 00:00:00 UTC");
  EXPECT_EQ(UtcDateTime::from_unix_seconds(-1).display(), "1969.12.31 23:59:59 UTC");
  EXPECT_EQ(UtcDateTime::from_unix_seconds(951782400).display(), "2000.02.29 00:00:00 UTC");
  // Outside the calendar's range: 1970-01-01, time of day kept; no overflow.
  EXPECT_EQ(UtcDateTime::from_unix_seconds(INT64_MIN).display(), "1970.01.01 08:29:52 UTC");
  EXPECT_EQ(UtcDateTime::from_unix_seconds(INT64_MAX).display(), "1970.01.01 15:30:07 UTC");
  const UtcDateTime top{262142, 12, 31, 23, 59, 59};
  EXPECT_EQ(UtcDateTime::add_seconds(top, 1).display(), "1970.01.01 00:00:00 UTC");
  EXPECT_EQ(UtcDateTime::add_seconds(top, INT64_MAX).year, 1970u);
  EXPECT_EQ(UtcDateTime::add_seconds({2024, 2, 28, 23, 0, 0}, 3600).display(), "2024.02.29 00:00:00 UTC");
  // Not a calendar date: counts as 1970-01-01.
  EXPECT_EQ(UtcDateTime::add_seconds({2024, 13, 1, 10, 0, 0}, 60).display(), "1970.01.01 10:01:00 UTC");
  EXPECT_EQ(UtcDateTime::display({2024, 1, 5, 7, 8, 9}), "2024.01.05 07:08:09 UTC");
  EXPECT_EQ(UtcDateTime::display({2024, 3, 5, 9, 7, 0}), "2024.03.05 09:07:00 UTC");
  EXPECT_LT((UtcDateTime{2024, 1, 1, 0, 0, 0}), (UtcDateTime{2024, 1, 1, 0, 0, 1}));
}

TEST(UtcDateTimes, DerEncoding) {
  EXPECT_EQ(test::to_hex(encode_der_time({2049, 12, 31, 23, 59, 59})), "170d3439313233313233353935395a");
  EXPECT_EQ(encode_der_time({2050, 1, 1, 0, 0, 0})[0], 0x18);
  EXPECT_EQ(encode_der_time({1949, 1, 1, 0, 0, 0})[0], 0x18);
  EXPECT_EQ(encode_der_time({1950, 1, 1, 0, 0, 0})[0], 0x17);
}

}  // namespace
}  // namespace quill::sign
