#include "ocr/text_layer.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <fonts/literal_string.hpp>
#include <fonts/standard_font.hpp>
#include <fonts/win_ansi.hpp>

#include "ocr/limits.hpp"
#include "unicode_chars.hpp"

namespace quill::ocr {
namespace {

constexpr std::u32string_view tall_chars = U"bdfhijklt!?/\\()[]{}|'\"#$%&@";
constexpr std::u32string_view descending_chars = U"gjpqy()[]{}|_";

constexpr double cap_top = 0.718;
constexpr double x_top = 0.523;
constexpr double descent = -0.21;
constexpr double symbol_extent = 0.93;

}  // namespace

std::string layer_number(double value) {
  if (std::fabs(value) < layer_number_epsilon) value = 0;
  std::string text = fmt::format("{:.4f}", value);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

TextExtent text_extent(std::string_view text) {
  bool alphanumeric = false, tall = false, descends = false;
  for_each_char(text, [&](char32_t c) {
    const bool alpha = is_alphabetic(c);
    alphanumeric = alphanumeric || alpha || is_numeric(c);
    tall = tall || is_uppercase(c) || (c >= U'0' && c <= U'9') || tall_chars.find(c) != std::u32string_view::npos ||
           (c > 0x7F && alpha);
    descends = descends || descending_chars.find(c) != std::u32string_view::npos;
  });
  if (!alphanumeric) return {symbol_extent + descent, descent};
  return {tall ? cap_top : x_top, descends ? descent : 0.0};
}

double layer_text_width(std::string_view text) {
  // Characters without a code are written as "?"; a word made only of them
  // would put nothing but question marks into the page's text, so it counts
  // as having no width and is left out.
  bool any_encodable = false;
  for_each_char(text, [&](char32_t c) { any_encodable = any_encodable || c == U'\t' || fonts::win_ansi_byte(c); });
  if (!any_encodable) return 0;
  std::uint32_t sum = 0;
  for (char byte : fonts::win_ansi_text(text)) {
    sum += fonts::standard_width(fonts::StandardFont::Helvetica, static_cast<std::uint8_t>(byte));
  }
  return sum / 1000.0;
}

std::string text_layer(const std::vector<PlacedWord>& words) {
  std::string out = "/OCR BMC\nq\nBT\n3 Tr\n/BFHelv 1 Tf\n";
  for (const PlacedWord& word : words) {
    const double width = layer_text_width(word.text);
    const double height = std::hypot(word.up.x, word.up.y);
    // Non-finite sizes cannot be placed either; they would write "nan" or
    // "inf" into the content.
    if (!(width > 0) || !(height > 0) || !std::isfinite(height)) continue;
    const TextExtent extent = text_extent(word.text);
    const double span = extent.top - extent.bottom;
    const double m[6] = {
        word.baseline.x / width,
        word.baseline.y / width,
        word.up.x / span,
        word.up.y / span,
        word.origin.x - extent.bottom * (word.up.x / span),
        word.origin.y - extent.bottom * (word.up.y / span),
    };
    bool finite = true;
    for (double v : m) finite = finite && std::isfinite(v);
    if (!finite) continue;
    out += fmt::format("{} {} {} {} {} {} Tm {} Tj\n", layer_number(m[0]), layer_number(m[1]), layer_number(m[2]),
                       layer_number(m[3]), layer_number(m[4]), layer_number(m[5]),
                       fonts::pdf_literal_string(fonts::win_ansi_text(word.text)));
  }
  out += "ET\nQ\nEMC\n";
  return out;
}

}  // namespace quill::ocr
