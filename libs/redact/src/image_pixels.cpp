#include "redact/image_pixels.hpp"

#include <cmath>
#include <limits>

#include "geometry.hpp"
#include "redact/limits.hpp"

namespace quill::redact {
namespace {

// An Integer, or a finite Real without fraction.
std::optional<std::int64_t> whole(const cos::Object* value) {
  if (value == nullptr) return std::nullopt;
  if (auto integer = value->as_integer()) return integer;
  if (!value->is_real()) return std::nullopt;
  const double real = *value->as_number();
  if (!std::isfinite(real) || std::trunc(real) != real || std::fabs(real) > 9.0e18) return std::nullopt;
  return static_cast<std::int64_t>(real);
}

bool filters_supported(const cos::Object* filter) {
  if (filter == nullptr) return true;
  if (const cos::Name* name = filter->as_name()) return is_supported_image_filter(name->bytes);
  if (const cos::Array* array = filter->as_array()) {
    for (const cos::Object& element : *array) {
      const cos::Name* name = element.as_name();
      if (name == nullptr || !is_supported_image_filter(name->bytes)) return false;
    }
    return true;
  }
  return false;
}

bool multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& out) {
  return !__builtin_mul_overflow(a, b, &out);
}

}  // namespace

bool is_supported_image_filter(std::string_view name) {
  static constexpr std::string_view supported[] = {"FlateDecode",   "LZWDecode",       "ASCII85Decode",
                                                   "ASCIIHexDecode", "RunLengthDecode", "Fl",
                                                   "LZW",            "A85",             "AHx",
                                                   "RL"};
  for (const std::string_view s : supported)
    if (name == s) return true;
  return false;
}

std::optional<std::uint64_t> image_components(const cos::Document& document, const cos::Dictionary& image) {
  const cos::Object* entry = image.get("ColorSpace");
  if (entry == nullptr) return std::nullopt;
  const cos::ObjectPtr space = document.resolve(*entry);
  const cos::Name* name = space->as_name();
  const cos::Array* array = space->as_array();
  if (array != nullptr && !array->empty()) name = array->front().as_name();
  if (name == nullptr) return std::nullopt;
  const std::string_view n = name->bytes;
  if (n == "G" || n == "I" || n == "DeviceGray" || n == "CalGray" || n == "Indexed" || n == "Separation") return 1;
  if (n == "RGB" || n == "Lab" || n == "CalRGB" || n == "DeviceRGB") return 3;
  if (n == "CMYK" || n == "DeviceCMYK") return 4;
  if (n == "ICCBased" && array != nullptr && array->size() >= 2) {
    const cos::ObjectPtr profile = document.resolve((*array)[1]);
    if (const cos::Stream* stream = profile->as_stream()) {
      const auto count = stream->dict.get_integer("N");
      if (count && (*count == 1 || *count == 3 || *count == 4)) return static_cast<std::uint64_t>(*count);
    }
  }
  return std::nullopt;
}

PixelRedaction redact_image_pixels(const cos::Document& document, const cos::Stream& image,
                                   const content::Matrix& matrix, std::span<const content::Rect> marks) {
  const PixelRedaction refused{PixelRedaction::NotRedactable{}};
  const cos::Dictionary& dict = image.dict;
  if (dict.empty() || dict.contains_key("SMask") || dict.contains_key("Mask")) return refused;
  if (!filters_supported(dict.get("Filter"))) return refused;
  const auto width = whole(dict.get("Width"));
  const auto height = whole(dict.get("Height"));
  if (!width || !height || *width < 1 || *height < 1) return refused;
  const auto w = static_cast<std::uint64_t>(*width);
  const auto h = static_cast<std::uint64_t>(*height);
  if (w > limits::image_pixels || h > limits::image_pixels || w * h > limits::image_pixels) return refused;

  bool mask = false;
  if (const cos::Object* flag = dict.get("ImageMask"); flag != nullptr && flag->as_bool() == true) mask = true;
  std::uint64_t components = 1;
  std::uint64_t bits = 1;
  if (!mask) {
    const auto count = image_components(document, dict);
    if (!count) return refused;
    components = *count;
    const auto bpc = dict.get_integer("BitsPerComponent");
    if (!bpc || (*bpc != 1 && *bpc != 2 && *bpc != 4 && *bpc != 8 && *bpc != 16)) return refused;
    bits = static_cast<std::uint64_t>(*bpc);
  }

  std::uint64_t pixel_bits = 0;
  std::uint64_t row_bits = 0;
  std::uint64_t total = 0;
  if (!multiply(components, bits, pixel_bits) || !multiply(pixel_bits, w, row_bits)) return refused;
  const std::uint64_t row_bytes = row_bits / 8 + (row_bits % 8 != 0 ? 1 : 0);
  if (!multiply(row_bytes, h, total) || total >= (std::uint64_t{1} << 61) ||
      total + h > 9'223'372'036'854'773'759ULL)
    return refused;
  const std::uint64_t decode_limit = 2 * (total + h) + 4096;
  auto decoded = image.decode_lenient(decode_limit);
  if (!decoded || decoded->size() < total) return refused;
  std::vector<std::uint8_t>& samples = *decoded;
  samples.resize(static_cast<std::size_t>(total));

  bool paint_one = mask;
  if (mask) {
    if (const cos::Object* decode = dict.get("Decode")) {
      const cos::ObjectPtr array = document.resolve(*decode);
      if (const cos::Array* values = array->as_array(); values != nullptr && !values->empty()) {
        if (const auto first = values->front().as_number(); first && *first == 1) paint_one = false;
      }
    }
  }

  std::uint64_t counted = 0;
  const double dw = static_cast<double>(w);
  const double dh = static_cast<double>(h);
  for (std::uint64_t r = 0; r < h; ++r) {
    const double y0 = 1 - static_cast<double>(r + 1) / dh;
    const double y1 = 1 - static_cast<double>(r) / dh;
    if (!overlaps_any(marks, content::transform_bbox(matrix, {0, y0, 1, y1}))) continue;
    for (std::uint64_t c = 0; c < w; ++c) {
      const double x0 = static_cast<double>(c) / dw;
      const double x1 = static_cast<double>(c + 1) / dw;
      if (!overlaps_any(marks, content::transform_bbox(matrix, {x0, y0, x1, y1}))) continue;
      const std::uint64_t first_bit = r * row_bytes * 8 + c * pixel_bits;
      const std::uint64_t last_byte = (first_bit + pixel_bits - 1) / 8;
      if (last_byte >= total) return refused;
      for (std::uint64_t bit = first_bit; bit < first_bit + pixel_bits; ++bit) {
        const auto mask_bit = static_cast<std::uint8_t>(0x80u >> (bit % 8));
        if (paint_one)
          samples[bit / 8] |= mask_bit;
        else
          samples[bit / 8] &= static_cast<std::uint8_t>(~mask_bit);
      }
      ++counted;
    }
  }
  if (counted == 0) return {PixelRedaction::Unchanged{}};

  cos::Dictionary copy = dict;
  for (const std::string_view key : {"Length", "DecodeParms", "Alternates", "Metadata", "PieceInfo", "OPI"})
    copy.remove(key);
  return {PixelRedaction::Replaced{cos::Stream::new_flate(std::move(copy), samples)}};
}

}  // namespace quill::redact
