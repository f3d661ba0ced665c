#include "sign/signature_dictionary.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <cos/text_helpers.hpp>
#include <cos/text_string.hpp>
#include <fmt/format.h>

#include "sign/appearance_text.hpp"

namespace quill::sign {

namespace {

constexpr std::uint64_t placeholder_first = 1111111111;
constexpr std::uint64_t placeholder_second = 2222222222;
constexpr std::uint64_t placeholder_third = 3333333333;

// The text between the brackets of /ByteRange, as the serialiser writes it.
std::string byte_range_text(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  return fmt::format("0 {} {} {}", a, b, c);
}

bool is_blank(const std::optional<std::string>& text) {
  if (!text) return true;
  std::string_view rest = *text;
  std::size_t pos = 0;
  while (pos < rest.size()) {
    if (!rt::is_white_space(cos::utf8::next(rest, pos))) return false;
  }
  return true;
}

std::string_view as_view(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Result<void> signing_error(std::string message) {
  return std::unexpected(SignError::signing(std::move(message)));
}

}  // namespace

std::uint64_t contents_capacity(std::uint64_t signer_certificate_length, std::uint64_t chain_length,
                                bool with_timestamp) {
  return 8192 + signer_certificate_length + chain_length + (with_timestamp ? 16384 : 0);
}

cos::Dictionary build_signature_dictionary(const SignatureDictionaryValues& values, std::uint64_t capacity) {
  cos::Dictionary dict;
  dict.set("Type", cos::Object::new_name("Sig"));
  dict.set("Filter", cos::Object::new_name("Adobe.PPKLite"));
  dict.set("SubFilter", cos::Object::new_name("ETSI.CAdES.detached"));
  dict.set("ByteRange", cos::Object(cos::Array{cos::Object(0), cos::Object(std::int64_t{placeholder_first}),
                                               cos::Object(std::int64_t{placeholder_second}),
                                               cos::Object(std::int64_t{placeholder_third})}));
  dict.set("Contents", cos::Object::new_string(std::string(capacity, '\0'), cos::StringForm::Hex));
  dict.set("M", cos::Object::new_string(values.date));
  dict.set("Name", cos::text_string_object(values.signer_name));
  if (!is_blank(values.reason)) dict.set("Reason", cos::text_string_object(*values.reason));
  if (!is_blank(values.location)) dict.set("Location", cos::text_string_object(*values.location));
  if (!is_blank(values.contact_info)) dict.set("ContactInfo", cos::text_string_object(*values.contact_info));
  cos::Dictionary app;
  app.set("Name", cos::Object::new_name("PDF Quillora"));
  cos::Dictionary build;
  build.set("App", cos::Object(std::move(app)));
  dict.set("Prop_Build", cos::Object(std::move(build)));
  if (values.certification_level) {
    const std::int64_t level = std::clamp<std::int64_t>(*values.certification_level, 1, 3);
    cos::Dictionary params;
    params.set("Type", cos::Object::new_name("TransformParams"));
    params.set("P", cos::Object(level));
    params.set("V", cos::Object::new_name("1.2"));
    cos::Dictionary reference;
    reference.set("Type", cos::Object::new_name("SigRef"));
    reference.set("TransformMethod", cos::Object::new_name("DocMDP"));
    reference.set("TransformParams", cos::Object(std::move(params)));
    dict.set("Reference", cos::Object(cos::Array{cos::Object(std::move(reference))}));
  }
  return dict;
}

Result<PlaceholderOffsets> locate_signature_placeholders(std::span<const std::uint8_t> file, std::uint64_t capacity) {
  const std::string_view bytes = as_view(file);
  const std::string placeholder = byte_range_text(placeholder_first, placeholder_second, placeholder_third);
  const std::size_t p = bytes.find(placeholder);
  if (p == std::string_view::npos || bytes.find(placeholder, p + 1) != std::string_view::npos)
    return std::unexpected(SignError::signing("ByteRange placeholder not found"));

  // The nearest "obj" that ends at or before the placeholder.
  if (p < 3) return std::unexpected(SignError::signing("signature object not found"));
  const std::size_t o = bytes.rfind("obj", p - 3);
  if (o == std::string_view::npos) return std::unexpected(SignError::signing("signature object not found"));

  if (bytes.size() - p < 6) return std::unexpected(SignError::signing("unterminated signature object"));
  const std::size_t k = bytes.find("endobj", p);
  if (k == std::string_view::npos) return std::unexpected(SignError::signing("unterminated signature object"));

  std::string contents(2 * capacity + 2, '0');
  contents.front() = '<';
  contents.back() = '>';
  const std::string_view object = bytes.substr(o, k - o);
  const std::size_t s = object.find(contents);
  if (s == std::string_view::npos) return std::unexpected(SignError::signing("Contents placeholder not found"));
  return PlaceholderOffsets{p, o + s, o + s + contents.size()};
}

Result<void> patch_byte_range(std::span<std::uint8_t> file, const PlaceholderOffsets& offsets) {
  const std::uint64_t length = file.size();
  std::string text = byte_range_text(offsets.contents_start, offsets.contents_end, length - offsets.contents_end);
  const std::size_t width = byte_range_text(placeholder_first, placeholder_second, placeholder_third).size();
  if (text.size() > width) return signing_error("the document is too large to sign");
  text.resize(width, ' ');
  std::memcpy(file.data() + offsets.byte_range, text.data(), text.size());
  return {};
}

Result<void> fill_contents(std::span<std::uint8_t> file, const PlaceholderOffsets& offsets, ByteView cms) {
  const std::uint64_t capacity = (offsets.contents_end - offsets.contents_start - 2) / 2;
  if (cms.size() > capacity) return signing_error("the signature does not fit its placeholder");
  const std::string hex = upper_hex(cms);
  std::memcpy(file.data() + offsets.contents_start + 1, hex.data(), hex.size());
  return {};
}

}  // namespace quill::sign
