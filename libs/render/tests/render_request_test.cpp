#include "render/render_request.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

using namespace quill;

namespace {

render::RenderRequest whole(float scale) {
  render::RenderRequest r;
  r.page = 3;
  r.scale = scale;
  return r;
}

TEST(RenderRequest, Identity) {
  render::RenderRequest a = whole(1.5f);
  render::RenderRequest b = a;
  EXPECT_EQ(a, b);

  // The scale is compared by its bits.
  EXPECT_NE(whole(0.0f), whole(-0.0f));
  const float nan = std::nanf("");
  EXPECT_EQ(whole(nan), whole(nan));
  EXPECT_NE(whole(nan), whole(-nan));

  // Every other field counts.
  b.tag = 1;
  EXPECT_NE(a, b);
  b = a;
  b.text = true;
  EXPECT_NE(a, b);
  b = a;
  b.option = 1;
  EXPECT_NE(a, b);
  b = a;
  b.page = 4;
  EXPECT_NE(a, b);

  // Tile fields count only for tiles.
  render::RenderRequest t1 = a, t2 = a;
  t1.region = render::Tile{0, 0, 256, 256};
  t2.region = render::Tile{0, 256, 256, 256};
  EXPECT_NE(t1, t2);
  EXPECT_NE(a, t1);
  t2.region = render::Tile{0, 0, 256, 256};
  EXPECT_EQ(t1, t2);
}

TEST(RenderRequest, HashFollowsIdentity) {
  std::unordered_set<render::RenderRequest, render::RenderRequestHash> set(0, render::RenderRequestHash{42});
  const float nan = std::nanf("");
  set.insert(whole(1.0f));
  set.insert(whole(1.0f));
  set.insert(whole(0.0f));
  set.insert(whole(-0.0f));
  set.insert(whole(nan));
  set.insert(whole(nan));
  EXPECT_EQ(set.size(), 4u);
  EXPECT_TRUE(set.contains(whole(nan)));
  EXPECT_EQ(render::RenderRequestHash{1}(whole(2.0f)), render::RenderRequestHash{1}(whole(2.0f)));
}

TEST(RenderRequest, TextCallersRequest) {
  const render::RenderRequest r = render::text_request(7);
  EXPECT_EQ(r.page, 7u);
  EXPECT_TRUE(r.text);
  EXPECT_EQ(r.tag, 0u);
  EXPECT_EQ(r.scale, 1.0f);
  EXPECT_FALSE(r.is_tile());
}

}  // namespace
