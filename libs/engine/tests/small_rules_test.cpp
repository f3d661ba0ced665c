#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/signature_by_line.hpp"
#include "engine/signature_placement.hpp"
#include "engine/tagged_exclusion.hpp"

namespace quill::engine {
namespace {

TEST(TaggedExclusion, FilesInRangeMcidsUnderTheirPage) {
  ExclusionScan scan;
  scan.excluded_element = true;
  scan.page_indexes[{12, 0}] = 3;
  record_excluded_mcid(scan, 0, cos::ObjectId{12, 0});
  record_excluded_mcid(scan, 2147483647, cos::ObjectId{12, 0});
  record_excluded_mcid(scan, 0, cos::ObjectId{12, 0});
  EXPECT_FALSE(scan.incomplete);
  ASSERT_EQ(scan.excluded_content.size(), 1u);
  EXPECT_EQ(scan.excluded_content[3], (std::unordered_set<std::int32_t>{0, 2147483647}));
}

TEST(TaggedExclusion, UnfiledContentMarksTheScanIncomplete) {
  struct Case {
    std::int64_t mcid;
    std::optional<cos::ObjectId> page;
  };
  for (const Case& c : {Case{2147483648, cos::ObjectId{12, 0}}, Case{-1, cos::ObjectId{12, 0}},
                        Case{1, std::nullopt}, Case{1, cos::ObjectId{12, 1}}}) {
    ExclusionScan scan;
    scan.excluded_element = true;
    scan.page_indexes[{12, 0}] = 0;
    record_excluded_mcid(scan, c.mcid, c.page);
    EXPECT_TRUE(scan.incomplete) << c.mcid;
    EXPECT_TRUE(scan.excluded_content.empty());

    scan.excluded_element = false;
    scan.incomplete = false;
    record_excluded_mcid(scan, c.mcid, c.page);
    EXPECT_FALSE(scan.incomplete);
  }
}

TEST(LinkSchemes, OnlyWebAndMailPass) {
  for (const char* scheme : {"http", "https", "mailto"}) EXPECT_TRUE(is_allowed_link_scheme(scheme)) << scheme;
  for (const char* scheme : {"ftp", "file", "javascript", "htt", "mailt", "httpss", "", "HTTP", "Https"})
    EXPECT_FALSE(is_allowed_link_scheme(scheme)) << scheme;
}

ClockHooks fixed_clock(std::int64_t local_seconds, std::optional<std::int64_t> offset) {
  ClockHooks clock;
  const std::int64_t off = offset.value_or(0);
  clock.now = [=] { return local_seconds - off; };
  if (offset) clock.offset = [=] { return off; };
  return clock;
}

TEST(SignatureByLine, TwelveHourClockAndAuthor) {
  // 2026-01-05 15:07 local time.
  const std::int64_t local = 1767625620;
  EXPECT_EQ(signature_by_line(fixed_clock(local, 3600), " Ann Lee "), "By Ann Lee at 3:07 pm, Jan 05, 2026");
  EXPECT_EQ(signature_by_line(fixed_clock(local, std::nullopt), "  "), "at 3:07 pm, Jan 05, 2026");
  EXPECT_EQ(signature_by_line(fixed_clock(local - 15 * 3600 - 7 * 60, 0), ""), "at 12:00 am, Jan 05, 2026");
  EXPECT_EQ(signature_by_line(fixed_clock(local - 3 * 3600 - 7 * 60, -18000), "A"), "By A at 12:00 pm, Jan 05, 2026");

  ClockHooks before_1970;
  before_1970.system_clock = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(-10)); };
  before_1970.offset = [] { return std::int64_t{0}; };
  EXPECT_EQ(signature_by_line(before_1970, "B"), "By B at 12:00 am, Jan 00, 0");
}

TEST(SignaturePlacement, PictureBoxFollowsTheRotation) {
  render::PageGeometry page;
  auto rect = signature_preview_rect(600, 200, page, {300, 400}, false);
  ASSERT_TRUE(rect);
  EXPECT_EQ(*rect, (Rect{300, 384, 396, 416}));
  auto initials = signature_preview_rect(600, 200, page, {0, 0}, true);
  ASSERT_TRUE(initials);
  EXPECT_DOUBLE_EQ((*initials)[2] - (*initials)[0], 72);
  EXPECT_DOUBLE_EQ((*initials)[3] - (*initials)[1], 24);
  auto tall = signature_preview_rect(100, 1000, page, {0, 0}, false);
  ASSERT_TRUE(tall);
  EXPECT_NEAR((*tall)[2], 3.2, 1e-9);

  page.rotation = 90;
  EXPECT_EQ(*signature_preview_rect(600, 200, page, {300, 400}, false), (Rect{284, 400, 316, 496}));
  page.rotation = 180;
  EXPECT_EQ(*signature_preview_rect(600, 200, page, {300, 400}, false), (Rect{204, 384, 300, 416}));
  page.rotation = 270;
  EXPECT_EQ(*signature_preview_rect(600, 200, page, {300, 400}, false), (Rect{284, 304, 316, 400}));

  EXPECT_FALSE(signature_preview_rect(0, 0, page, {300, 400}, false));
  EXPECT_FALSE(signature_preview_rect(600, 200, page, {std::numeric_limits<double>::infinity(), 0}, false));
}

TEST(SignaturePlacement, PictureBecomesOneLabelledStamp) {
  render::PageGeometry page;
  SignaturePicture picture{std::make_shared<const cos::Buffer>(cos::Buffer{1, 2, 3}), 600, 200};
  auto edit = place_signature_image(picture, 2, page, {300, 400}, true, "Ann");
  ASSERT_TRUE(edit);
  const auto& batch = std::get<op::Batch>(edit->value);
  EXPECT_EQ(batch.label, "Add initials");
  ASSERT_EQ(batch.ops.size(), 1u);
  const auto& stamp = std::get<op::AddImageStamp>(batch.ops[0].value);
  EXPECT_EQ(stamp.page, 2u);
  EXPECT_EQ(stamp.text, "Initials");
  EXPECT_EQ(stamp.author, "Ann");
  EXPECT_EQ(stamp.image.name, "signature.png");
  EXPECT_EQ(stamp.image.bytes, picture.bytes);
  EXPECT_EQ(stamp.rect, (Rect{300, 388, 372, 412}));
  EXPECT_FALSE(place_signature_image({picture.bytes, 0, 0}, 0, page, {1, 1}, false, ""));
}

TEST(SignaturePlacement, TypedTextBecomesStrokes) {
  EXPECT_EQ(typed_signature_strokes({0, 0}, "   ", 32, 0).kind, kind_nothing);
  EXPECT_EQ(typed_signature_strokes({0, 0}, "Ann", 0, 0).kind, kind_nothing);
  auto upright = typed_signature_strokes({100, 200}, "Ann", 32, 0);
  ASSERT_EQ(upright.kind, kind_freehand);
  EXPECT_DOUBLE_EQ(upright.rect[0], 100);
  EXPECT_DOUBLE_EQ(upright.rect[1], 184);
  EXPECT_DOUBLE_EQ(upright.rect[3], 216);
  ASSERT_FALSE(upright.strokes.empty());
  auto turned = typed_signature_strokes({100, 200}, "Ann", 32, 180);
  ASSERT_EQ(turned.strokes.size(), upright.strokes.size());
  for (std::size_t i = 0; i < upright.strokes.size(); ++i) {
    for (std::size_t j = 0; j < upright.strokes[i].size(); ++j) {
      const Point u = upright.strokes[i][j], t = turned.strokes[i][j];
      EXPECT_GE(u[0], 0);
      EXPECT_LE(u[0], 1);
      EXPECT_NEAR(t[0], 1 - u[0], 1e-12);
      EXPECT_NEAR(t[1], 1 - u[1], 1e-12);
    }
  }
}

}  // namespace
}  // namespace quill::engine
