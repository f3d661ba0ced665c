#include <gtest/gtest.h>

#include <string>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <fonts/builtin_faces.hpp>

#include "sign/new_digital_id.hpp"
#include "sign/signature_appearance.hpp"
#include "sign/signature_dictionary.hpp"

namespace quill::sign {
namespace {

Certificate certificate_named(const std::string& common_name) {
  Certificate certificate;
  certificate.subject = build_distinguished_name(common_name, "", "", "", "");
  return certificate;
}

SignOptions visible_options() {
  SignOptions o;
  o.date = "D:20240115103000Z";
  o.reason = "Approved";
  o.location = "London";
  o.labels = {"Signed by: ", "Subject: ", "Reason: ", "Location: ", "Date: "};
  return o;
}

std::string content_of(const cos::Stream& stream) {
  auto bytes = stream.decode_strict();
  EXPECT_TRUE(bytes);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

constexpr std::array<double, 4> box200x50{0, 0, 200, 50};

TEST(SignatureAppearance, InvisibleForTinyRectangles) {
  for (const auto& rect : {std::array<double, 4>{0, 0, 0, 0}, std::array<double, 4>{10, 10, 11, 60}}) {
    auto document = cos::Document::new_empty();
    SignOptions o = visible_options();
    // Nothing is checked for an invisible appearance, not even the name.
    auto form = build_signature_appearance(document, rect, "王伟", certificate_named("王伟"), o);
    ASSERT_TRUE(form) << form.error().message();
    EXPECT_EQ(content_of(*form), "");
    const cos::Array* bbox = form->dict.get("BBox")->as_array();
    ASSERT_TRUE(bbox);
    EXPECT_EQ((*bbox)[2].as_number(), rect[2] - rect[0]);
    EXPECT_EQ((*bbox)[3].as_number(), rect[3] - rect[1]);
    const cos::Dictionary* fonts = form->dict.get("Resources")->as_dictionary()->get("Font")->as_dictionary();
    EXPECT_TRUE(fonts->contains_key("Helv"));
  }
}

TEST(SignatureAppearance, HelveticaTextWithTheNameTwice) {
  auto document = cos::Document::new_empty();
  auto form = build_signature_appearance(document, box200x50, "Jane Doe", certificate_named("Jane Doe"),
                                         visible_options());
  ASSERT_TRUE(form) << form.error().message();
  const std::string content = content_of(*form);
  EXPECT_EQ(content.rfind("BT\n0 g\n", 0), 0u) << content;
  EXPECT_NE(content.find("(Jane Doe) Tj"), std::string::npos);
  // Large in the left half at x = m = 3, and again in the text block at
  // x = w/2 + m = 103.
  EXPECT_NE(content.find("Tm (Jane Doe) Tj"), content.rfind("Tm (Jane Doe) Tj"));
  EXPECT_NE(content.find(" 1 0 0 1 3 "), std::string::npos) << content;
  EXPECT_NE(content.find(" 1 0 0 1 103 "), std::string::npos) << content;
  EXPECT_NE(content.find("(Date: 2024.01.15 10:30:00 Z) Tj"), std::string::npos) << content;
  EXPECT_EQ(content.substr(content.size() - 3), "ET\n");
}

TEST(SignatureAppearance, CharacterChecks) {
  if (!fonts::inter_regular_face()) GTEST_SKIP() << "Inter is not built in";
  auto document = cos::Document::new_empty();
  const std::string cyrillic = "Иван Петров";
  auto form = build_signature_appearance(document, box200x50, cyrillic, certificate_named(cyrillic), visible_options());
  ASSERT_TRUE(form) << form.error().message();
  const cos::Dictionary* fonts = form->dict.get("Resources")->as_dictionary()->get("Font")->as_dictionary();
  EXPECT_FALSE(fonts->contains_key("Helv"));
  EXPECT_EQ(fonts->size(), 1u);

  auto chinese = build_signature_appearance(document, box200x50, "王伟", certificate_named("王伟"), visible_options());
  ASSERT_FALSE(chinese);
  EXPECT_TRUE(chinese.error().is<SignError::Unsupported>());
  EXPECT_EQ(chinese.error().message(),
            "not supported: the standard fonts can't draw \"王\" (U+738B) in the signer's name of the visible "
            "signature; only Western European characters can be written there for now; sign without a visible "
            "appearance, or leave the signer's name out of it");

  SignOptions labels = visible_options();
  labels.labels.reason = "Причина: ";
  auto caption = build_signature_appearance(document, box200x50, cyrillic, certificate_named(cyrillic), labels);
  ASSERT_FALSE(caption);
  EXPECT_NE(caption.error().message().find("in the reason label of the visible signature"), std::string::npos)
      << caption.error().message();
  EXPECT_NE(caption.error().message().find(
                "; pass that label in Western European characters, or leave the labels out of the visible signature"),
            std::string::npos);
  labels.show_labels = false;
  EXPECT_TRUE(build_signature_appearance(document, box200x50, cyrillic, certificate_named(cyrillic), labels));
}

TEST(SignatureAppearance, FirstUnencodableLabel) {
  AppearanceLabels labels{"Signé par\t", "€ œ", "Reason", "Location", "Date"};
  EXPECT_FALSE(first_unencodable_label(labels));
  labels.location = "Hő";
  auto found = first_unencodable_label(labels);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->first, "location");
  EXPECT_EQ(found->second, U'ő');
}

TEST(SignatureAppearance, Strokes) {
  auto document = cos::Document::new_empty();
  SignOptions o = visible_options();
  o.graphic = Strokes{{{{10, 10}}, {{0, 0}, {10, 5}, {20, 0}}}};
  auto form = build_signature_appearance(document, box200x50, "Jane", certificate_named("Jane"), o);
  ASSERT_TRUE(form) << form.error().message();
  const std::string content = content_of(*form);
  EXPECT_EQ(content.rfind("q 0 G ", 0), 0u) << content;
  EXPECT_NE(content.find(" w 1 J 1 j\n"), std::string::npos);
  // The single point is a dot: a move and a line to the same place.
  const std::size_t m = content.find(" m\n");
  const std::size_t line_start = content.find('\n') + 1;
  const std::string point = content.substr(line_start, m - line_start);
  EXPECT_NE(content.find(point + " m\n" + point + " l\nS\n"), std::string::npos) << content;
  std::size_t curves = 0;
  for (std::size_t at = 0; (at = content.find(" c\n", at)) != std::string::npos; ++at) ++curves;
  EXPECT_EQ(curves, 2u);  // two curve segments
  EXPECT_NE(content.find("Q\nBT\n"), std::string::npos);

  o.graphic = Strokes{{{{0, 0}, {NAN, 1}}}};
  EXPECT_EQ(build_signature_appearance(document, box200x50, "J", certificate_named("J"), o).error().message(),
            "the signature graphic has a point that isn't a number");
  o.graphic = Strokes{{{}}};
  EXPECT_EQ(build_signature_appearance(document, box200x50, "J", certificate_named("J"), o).error().message(),
            "the signature graphic is empty");
  o.graphic = Strokes{{std::vector<GraphicPoint>(300001)}};
  EXPECT_EQ(build_signature_appearance(document, box200x50, "J", certificate_named("J"), o).error().message(),
            "the signature graphic has 300001 points; at most 300000");
  o.graphic = Outlines{{{{0, 0}, {1, 1}}}};
  EXPECT_EQ(build_signature_appearance(document, box200x50, "J", certificate_named("J"), o).error().message(),
            "the signature graphic has no outline that encloses anything");
  o.graphic = Outlines{{{{0, 0}, {10, 0}, {5, 5}}, {{1, 1}}}};
  auto outline = build_signature_appearance(document, box200x50, "J", certificate_named("J"), o);
  ASSERT_TRUE(outline);
  const std::string filled = content_of(*outline);
  EXPECT_EQ(filled.rfind("q 0 g\n", 0), 0u);
  EXPECT_NE(filled.find(" l\nh\nf\nQ\n"), std::string::npos) << filled;
}

TEST(SignatureAppearance, Images) {
  auto image = [](std::uint32_t w, std::uint32_t h, std::uint8_t alpha_of_first) {
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(std::size_t{w} * h * 4, 255);
    (*pixels)[3] = alpha_of_first;
    return Image{w, h, pixels};
  };
  for (std::uint8_t alpha : {std::uint8_t{255}, std::uint8_t{0}}) {
    auto document = cos::Document::new_empty();
    SignOptions o = visible_options();
    o.graphic = image(4, 2, alpha);
    auto form = build_signature_appearance(document, box200x50, "J", certificate_named("J"), o);
    ASSERT_TRUE(form) << form.error().message();
    const cos::Dictionary* xobjects = form->dict.get("Resources")->as_dictionary()->get("XObject")->as_dictionary();
    ASSERT_TRUE(xobjects);
    auto id = xobjects->get_reference("Im1");
    ASSERT_TRUE(id);
    const cos::Dictionary* dict = document.get_object(id->number)->dictionary_or_stream_dict();
    EXPECT_EQ(dict->contains_key("SMask"), alpha != 255);
    if (alpha != 255) EXPECT_LT(dict->get_reference("SMask")->number, id->number);
    // A 4 x 2 picture in a 94 x 44 box: 88 x 44, centred.
    EXPECT_EQ(content_of(*form).rfind("q 88 0 0 44 6 3 cm /Im1 Do Q\n", 0), 0u) << content_of(*form);
  }
  auto document = cos::Document::new_empty();
  SignOptions o = visible_options();
  for (auto [w, h] : {std::pair<std::uint32_t, std::uint32_t>{8193, 1}, {4097, 4097}, {0, 5}}) {
    o.graphic = Image{w, h, nullptr};
    EXPECT_EQ(build_signature_appearance(document, box200x50, "J", certificate_named("J"), o).error().message(),
              fmt::format("the signature graphic image is {} x {} pixels; at most 8192 per side and 16 megapixels", w, h));
  }
  o.graphic = Image{2, 2, std::make_shared<std::vector<std::uint8_t>>(15)};
  EXPECT_EQ(build_signature_appearance(document, box200x50, "J", certificate_named("J"), o).error().message(),
            "the signature graphic image's pixels don't match its size");
}

TEST(SignatureDictionaryPlaceholders, DictionaryAndCapacity) {
  EXPECT_EQ(contents_capacity(1500, 2400, false), 12092u);
  EXPECT_EQ(contents_capacity(1500, 2400, true), 12092u + 16384u);
  SignatureDictionaryValues values{"D:2024", "Jane", std::string("   "), std::string(" Here "), std::nullopt, 0};
  const cos::Dictionary dict = build_signature_dictionary(values, 4);
  std::string text;
  cos::Object(dict).write(text);
  EXPECT_EQ(text,
            "<</Type /Sig/Filter /Adobe.PPKLite/SubFilter /ETSI.CAdES.detached/ByteRange [0 1111111111 2222222222 "
            "3333333333]/Contents <00000000>/M (D:2024)/Name (Jane)/Location ( Here )/Prop_Build <</App <</Name "
            "/PDF#20Quillora>>>>/Reference [<</Type /SigRef/TransformMethod /DocMDP/TransformParams <</Type "
            "/TransformParams/P 1/V /1.2>>>>]>>");
}

TEST(SignatureDictionaryPlaceholders, LocatePatchAndFill) {
  const std::string object = "5 0 obj\n<</ByteRange[0 1111111111 2222222222 3333333333]/Contents<0000>>>\nendobj\n";
  std::string file = "%PDF-1.7\n" + object + "%%EOF\n";
  std::vector<std::uint8_t> bytes(file.begin(), file.end());
  auto offsets = locate_signature_placeholders(bytes, 2);
  ASSERT_TRUE(offsets) << offsets.error().message();
  EXPECT_EQ(file.substr(offsets->contents_start, offsets->contents_end - offsets->contents_start), "<0000>");
  ASSERT_TRUE(patch_byte_range(bytes, *offsets));
  const std::uint8_t one[] = {0xAB};
  ASSERT_TRUE(fill_contents(bytes, *offsets, one));
  const std::string patched(bytes.begin(), bytes.end());
  EXPECT_EQ(patched.size(), file.size());
  EXPECT_NE(patched.find(fmt::format("[0 {} {} {}", offsets->contents_start, offsets->contents_end,
                                     file.size() - offsets->contents_end)),
            std::string::npos);
  EXPECT_NE(patched.find("   ]/Contents<AB00>"), std::string::npos) << patched;
  const std::uint8_t three[] = {1, 2, 3};
  EXPECT_EQ(fill_contents(bytes, *offsets, three).error().message(), "the signature does not fit its placeholder");

  const auto error = [](const std::string& text, std::uint64_t capacity) {
    std::vector<std::uint8_t> b(text.begin(), text.end());
    auto located = locate_signature_placeholders(b, capacity);
    return located ? std::string("found") : located.error().message();
  };
  EXPECT_EQ(error(file + file, 2), "ByteRange placeholder not found");
  EXPECT_EQ(error("no placeholder", 2), "ByteRange placeholder not found");
  EXPECT_EQ(error("0 1111111111 2222222222 3333333333 endobj", 2), "signature object not found");
  EXPECT_EQ(error("obj 0 1111111111 2222222222 3333333333 /Contents <0000>", 2), "unterminated signature object");
  EXPECT_EQ(error(file, 3), "Contents placeholder not found");
  EXPECT_EQ(error("obj <0000> 0 1111111111 2222222222 3333333333 endobj", 2), "found");

  PlaceholderOffsets far{offsets->byte_range, 100000000000ull, 100000000002ull};
  EXPECT_EQ(patch_byte_range(bytes, far).error().message(), "the document is too large to sign");
}

}  // namespace
}  // namespace quill::sign
