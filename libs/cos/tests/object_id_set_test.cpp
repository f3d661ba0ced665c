#include <gtest/gtest.h>

#include "cos/object_id_set.hpp"

using namespace quill::cos;

TEST(ObjectIdSet, InsertReportsWhatWasAlreadyPresent) {
  ObjectIdSet set;
  EXPECT_FALSE(set.insert({12, 0}));
  EXPECT_TRUE(set.insert({12, 0}));
  EXPECT_EQ(set.size(), 1u);
  // The generation is part of the identity.
  EXPECT_FALSE(set.insert({12, 1}));
  EXPECT_FALSE(set.insert({13, 0}));
  EXPECT_EQ(set.size(), 3u);
  EXPECT_TRUE(set.contains({12, 1}));
  EXPECT_FALSE(set.contains({14, 0}));
}

TEST(ObjectIdSet, ExtremeIdsStayDistinct) {
  // number << 16 | generation must not let a large generation reach into
  // the number's bits.
  ObjectIdSet set;
  const ObjectId ids[] = {{0, 0}, {0, 65535}, {1, 0}, {4294967295u, 0}, {4294967295u, 65535}, {65535, 65535}, {65536, 0}};
  for (const auto& id : ids) EXPECT_FALSE(set.insert(id)) << id.number << " " << id.generation;
  for (const auto& id : ids) EXPECT_TRUE(set.insert(id)) << id.number << " " << id.generation;
  EXPECT_EQ(set.size(), std::size(ids));
}
