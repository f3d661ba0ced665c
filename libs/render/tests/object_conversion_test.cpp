#include "render/object_conversion.hpp"

#include <gtest/gtest.h>

#include "inspect_fixture.hpp"

using namespace quill;

namespace {

const std::string nesting_text =
    "object graph traversal reached the nesting-depth limit, may indicate a reference cycle";

cos::Object nested_arrays(int levels, cos::Object inner) {
  cos::Object value = std::move(inner);
  for (int i = 0; i < levels; ++i) value = cos::Object(cos::Array{std::move(value)});
  return value;
}

cos::Object nested_dictionaries(int levels) {
  cos::Object value(std::int64_t{1});
  for (int i = 0; i < levels; ++i) {
    cos::Dictionary d;
    d.set("K", std::move(value));
    value = cos::Object(std::move(d));
  }
  return value;
}

TEST(ObjectConversion, RealsBecomeSinglePrecisionAndIntegersStay) {
  auto real = render::convert_cos_object(cos::Object(0.1), 0);
  ASSERT_TRUE(real);
  EXPECT_EQ(std::get<double>(real->value()), static_cast<double>(0.1f));
  auto big = render::convert_cos_object(cos::Object(std::int64_t{1} << 40), 0);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->as_integer(), std::int64_t{1} << 40);
}

TEST(ObjectConversion, NestingLimitCountsEveryLevel) {
  // 100 array levels put the innermost value at depth 100: still converted.
  EXPECT_TRUE(render::convert_cos_object(nested_arrays(100, cos::Object(std::int64_t{7})), 0));
  auto deep = render::convert_cos_object(nested_arrays(101, cos::Object(std::int64_t{7})), 0);
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message(), nesting_text);

  // A dictionary costs two levels: 50 fit, 51 do not.
  EXPECT_TRUE(render::convert_cos_object(nested_dictionaries(50), 0));
  EXPECT_FALSE(render::convert_cos_object(nested_dictionaries(51), 0));

  auto at_once = render::convert_cos_dictionary(cos::Dictionary(), 101);
  ASSERT_FALSE(at_once);
  EXPECT_EQ(at_once.error().kind, render::SourceError::Kind::NestingDepth);
}

TEST(ObjectConversion, StreamOutsideItsBufferHasNoData) {
  auto buffer = std::make_shared<const cos::Buffer>(cos::Buffer{'a', 'b', 'c'});
  cos::Dictionary dict;
  dict.set("Length", cos::Object(std::int64_t{3}));
  dict.set("W", cos::Object(2.5));
  auto beyond = render::convert_cos_object(cos::Object(cos::Stream(dict, cos::SharedBytes(buffer, 1, 10))), 0);
  ASSERT_TRUE(beyond);
  ASSERT_TRUE(beyond->is_stream());
  EXPECT_TRUE(beyond->as_stream()->data.empty());
  EXPECT_EQ(beyond->as_stream()->dict.get_integer("Length"), 3);

  auto inside = render::convert_cos_object(cos::Object(cos::Stream(dict, cos::SharedBytes(buffer, 1, 3))), 0);
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->as_stream()->data.view(), "bc");
}

TEST(ObjectConversion, ReferencesAreNotFollowed) {
  cos::Dictionary self;
  self.set("Me", cos::Object::reference(5));
  self.set("Name", cos::Object::new_name("X"));
  self.set("Text", cos::Object::new_string("hi", cos::StringForm::Hex));
  auto converted = render::convert_cos_object(cos::Object(self), 0);
  ASSERT_TRUE(converted);
  EXPECT_TRUE(converted->eq(cos::Object(self)));
  EXPECT_EQ(converted->as_dictionary()->get("Text")->as_string()->form, cos::StringForm::Hex);
}

TEST(ObjectConversion, FormCheckAgreesWithTheConversion) {
  auto buffer = std::make_shared<const cos::Buffer>(cos::Buffer{'a', 'b'});
  const cos::Object cases[] = {
      cos::Object(0.5),
      cos::Object(0.1),
      cos::Object(cos::Array{cos::Object(std::int64_t{1}), cos::Object(0.25)}),
      cos::Object(cos::Array{cos::Object(1.0 / 3.0)}),
      cos::Object(cos::Stream(cos::Dictionary(), cos::SharedBytes(buffer, 0, 2))),
      cos::Object(cos::Stream(cos::Dictionary(), cos::SharedBytes(buffer, 1, 5))),
      nested_dictionaries(50),
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto form = render::in_inspection_form(cases[i], 0);
    auto converted = render::convert_cos_object(cases[i], 0);
    ASSERT_TRUE(form && converted);
    EXPECT_EQ(*form, converted->eq(cases[i])) << "case " << i;
  }
  EXPECT_FALSE(*render::in_inspection_form(cos::Object(0.1), 0));
  EXPECT_TRUE(*render::in_inspection_form(cos::Object(0.5), 0));
  EXPECT_FALSE(render::in_inspection_form(nested_dictionaries(51), 0));
}

}  // namespace
