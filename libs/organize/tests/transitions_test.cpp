#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "organize/page_tree.hpp"
#include "organize/transitions.hpp"

using namespace quill;
using organize::TransitionSpec;

namespace {

std::string text_of(const cos::Document& doc, std::uint32_t number, std::string_view key) {
  const cos::Dictionary* d = doc.get_object(number)->dictionary_or_stream_dict();
  const cos::Object* o = d ? d->get(key) : nullptr;
  if (!o) return "<none>";
  cos::Bytes out;
  o->write(out);
  return out;
}

TransitionSpec request_of(std::string style) {
  TransitionSpec s;
  s.style = std::move(style);
  return s;
}

std::string trans_text(const TransitionSpec& s) {
  cos::Bytes out;
  cos::Object(organize::transition_dictionary(s)).write(out);
  return out;
}

}  // namespace

TEST(TransitionDictionary, EntriesInTheirOrder) {
  auto fly = request_of("Fly");
  EXPECT_EQ(trans_text(fly), "<</Type /Trans/S /Fly/Di /None>>");
  fly.direction = 0;
  EXPECT_EQ(trans_text(fly), "<</Type /Trans/S /Fly>>");
  fly.direction = 270;
  fly.fly_scale = 0.5f;
  fly.opaque = true;
  fly.inward = false;
  EXPECT_EQ(trans_text(fly), "<</Type /Trans/S /Fly/M /O/Di 270/SS 0.5/B true>>");

  auto split = request_of("Split");
  split.duration = 2.5f;
  split.horizontal = false;
  split.inward = false;
  EXPECT_EQ(trans_text(split), "<</Type /Trans/S /Split/D 2.5/Dm /V/M /O>>");

  auto wipe = request_of("Wipe");
  wipe.direction = 315;
  wipe.fly_scale = 0.5f;
  wipe.duration = 0;
  EXPECT_EQ(trans_text(wipe), "<</Type /Trans/S /Wipe/D 0/Di 315>>");

  auto fade = request_of("Fade");
  fade.direction = 90;
  fade.horizontal = false;
  fade.inward = false;
  EXPECT_EQ(trans_text(fade), "<</Type /Trans/S /Fade>>");
}

TEST(SetPageTransitions, RequestsAreTestedInOrder) {
  auto doc = fixture::flat_pages(3);
  auto before = doc.checkpoint();
  const float inf = std::numeric_limits<float>::infinity();
  auto with = [](TransitionSpec s, auto change) {
    change(s);
    return s;
  };
  struct Case {
    TransitionSpec request;
    std::vector<std::uint64_t> pages;
    std::string text;
  } cases[] = {
      {request_of("wipe"), {0},
       "unknown transition style \"wipe\"; one of Split, Blinds, Box, Wipe, Dissolve, Glitter, R, Fly, Push, Cover, Uncover, Fade"},
      {request_of("a\"b\\c\n"), {0},
       "unknown transition style \"a\\\"b\\\\c\\n\"; one of Split, Blinds, Box, Wipe, Dissolve, Glitter, R, Fly, Push, Cover, Uncover, Fade"},
      {with(request_of("Wipe"), [&](auto& s) { s.duration = -1; s.direction = 45; }), {0},
       "the transition duration must be zero or more seconds"},
      {with(request_of("Wipe"), [&](auto& s) { s.duration = inf; }), {0}, "the transition duration must be zero or more seconds"},
      {with(request_of("Wipe"), [&](auto& s) { s.duration = std::nanf(""); }), {0}, "the transition duration must be zero or more seconds"},
      {with(request_of("Wipe"), [&](auto& s) { s.direction = 45; s.fly_scale = 0; }), {0},
       "the direction must be one of [0, 90, 180, 270, 315] degrees"},
      {with(request_of("Dissolve"), [&](auto& s) { s.fly_scale = 0; }), {0}, "the Fly scale must be more than zero"},
      {with(request_of("Dissolve"), [&](auto& s) { s.display_time = -0.5f; }), {0}, "the display time must be zero or more seconds"},
      {with(TransitionSpec{}, [&](auto& s) { s.display_time = std::nanf(""); s.fly_scale = 0; }), {0},
       "the display time must be zero or more seconds"},
      {request_of("Box"), {1, 3}, "page 4 does not exist"},
  };
  for (const auto& c : cases) {
    auto r = organize::set_page_transitions(doc, c.pages, c.request);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().message(), c.text);
  }
  EXPECT_TRUE(before.matches(doc));

  // Without a style the transition's own values are not tested.
  auto remove = with(TransitionSpec{}, [](auto& s) { s.duration = -1; s.direction = 45; s.fly_scale = 0; });
  std::vector<std::uint64_t> first = {0};
  EXPECT_TRUE(organize::set_page_transitions(doc, first, remove));
  auto empty = fixture::flat_pages(0);
  EXPECT_TRUE(organize::set_page_transitions(empty, {}, request_of("Box")));
}

TEST(SetPageTransitions, EachPageGetsItsOwnCopy) {
  auto doc = fixture::flat_pages(3);
  auto s = request_of("Dissolve");
  s.display_time = 5;
  std::vector<std::uint64_t> pages = {2, 0, 2};
  ASSERT_TRUE(organize::set_page_transitions(doc, pages, s));
  EXPECT_EQ(text_of(doc, 3, "Trans"), "<</Type /Trans/S /Dissolve>>");
  EXPECT_EQ(text_of(doc, 5, "Trans"), "<</Type /Trans/S /Dissolve>>");
  EXPECT_EQ(text_of(doc, 5, "Dur"), "5");
  EXPECT_TRUE(doc.get_object(5)->as_dictionary()->get("Dur")->is_real());
  EXPECT_EQ(text_of(doc, 4, "Trans"), "<none>");

  TransitionSpec remove;
  remove.display_time = 2;
  std::vector<std::uint64_t> last = {2};
  ASSERT_TRUE(organize::set_page_transitions(doc, last, remove));
  EXPECT_EQ(text_of(doc, 5, "Trans"), "<none>");
  EXPECT_EQ(text_of(doc, 5, "Dur"), "2");
  ASSERT_TRUE(organize::set_page_transitions(doc, last, TransitionSpec{}));
  EXPECT_EQ(text_of(doc, 5, "Dur"), "<none>");
  EXPECT_EQ(text_of(doc, 3, "Dur"), "5");
}

TEST(SetPageTransitionsAgainstMutool, TransitionsShowInMutool) {
  auto doc = fixture::load_path(fixture::libtasn1);
  if (!doc || !fixture::have_tool("mutool")) GTEST_SKIP() << "no libtasn1.pdf or mutool";
  auto s = request_of("Fly");
  s.direction = 90;
  s.display_time = 3;
  std::vector<std::uint64_t> pages = {0, 1};
  ASSERT_TRUE(organize::set_page_transitions(*doc, pages, s));
  fixture::TempDir dir;
  ASSERT_TRUE(fixture::save_incremental(*doc, dir / "out.pdf"));
  auto page = organize::page_tree_walk(*doc).value().at(1).id;
  auto shown = fixture::run(fmt::format("mutool show {} {}", fixture::quoted(dir / "out.pdf"), page.number));
  ASSERT_TRUE(shown);
  std::string compact;
  for (char c : *shown)
    if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
  EXPECT_NE(compact.find("/Trans<</Type/Trans/S/Fly/Di90>>"), std::string::npos) << *shown;
  EXPECT_NE(compact.find("/Dur3"), std::string::npos) << *shown;
}
