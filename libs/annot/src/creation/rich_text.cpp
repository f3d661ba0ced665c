#include "annot/rich_text.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include <cos/text_string.hpp>
#include <cos/utf8.hpp>

#include "annot/building_blocks.hpp"
#include "annot/number_format.hpp"
#include "annot/numbers.hpp"

namespace quill::annot {

namespace {

constexpr std::string_view xhtml_namespace = "http://www.w3.org/1999/xhtml";
constexpr std::string_view xfa_data_namespace = "http://www.xfa.org/schema/xfa-data/1.0/";

// UTF-16 text with its unpaired surrogate units left out, so that they vanish
// from the rich text instead of turning into replacement characters.
std::string without_unpaired_surrogates(std::string_view bytes) {
  if (bytes.size() < 2 || bytes[0] != '\xFE' || bytes[1] != '\xFF') return std::string(bytes);
  std::string out(bytes.substr(0, 2));
  const std::size_t units = (bytes.size() - 2) / 2;
  auto unit = [&](std::size_t k) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[2 + 2 * k]) << 8) |
           static_cast<unsigned char>(bytes[3 + 2 * k]);
  };
  for (std::size_t k = 0; k < units; ++k) {
    const unsigned u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
      out.append(bytes.substr(2 + 2 * k, 4));
      ++k;
    } else if (u < 0xD800 || u > 0xDFFF) {
      out.append(bytes.substr(2 + 2 * k, 2));
    }
  }
  return out;
}

std::string_view alignment_word(const cos::Dictionary& dict) {
  const cos::Object* q = dict.get("Q");
  const auto value = q != nullptr ? integral_value(*q) : std::nullopt;
  if (value == 1) return "center";
  if (value == 2) return "right";
  return "left";
}

int channel(double c) {
  const double v = std::round(std::clamp(c, 0.0, 1.0) * 255);
  return static_cast<int>(std::clamp(v, 0.0, 255.0));
}

}  // namespace

std::string rich_text_paragraph(std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string out = "<p dir=\"ltr\">";
  cos::utf8::for_each_char(line, [&](char32_t c) {
    switch (c) {
      case U'&': out += "&amp;"; return;
      case U'<': out += "&lt;"; return;
      case U'>': out += "&gt;"; return;
      case U'"': out += "&quot;"; return;
      default: break;
    }
    if (c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r') return;
    cos::utf8::append(out, c);
  });
  out += "</p>";
  return out;
}

void rich_text_for_text_box(cos::Dictionary& dict) {
  std::string text;
  if (const cos::Object* contents = dict.get("Contents")) {
    if (const cos::String* s = contents->as_string()) {
      text = cos::decode_text_string(without_unpaired_surrogates(s->bytes));
    }
  }
  const TextAppearance style = parse_default_appearance(dict);
  const std::string colour =
      fmt::format("#{:02X}{:02X}{:02X}", channel(style.red), channel(style.green), channel(style.blue));
  const std::string size = fmt_number(style.font_size);
  const std::string_view align = alignment_word(dict);

  std::string paragraphs;
  std::size_t start = 0;
  while (true) {
    const std::size_t lf = text.find('\n', start);
    paragraphs += rich_text_paragraph(std::string_view(text).substr(start, lf == std::string::npos ? lf : lf - start));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  const std::string style_text = fmt::format(
      "font-size:{}pt;text-align:{};color:{};font-weight:normal;font-style:normal;font-family:Helvetica;"
      "font-stretch:normal",
      size, align, colour);
  const std::string rc = fmt::format(
      "<?xml version=\"1.0\"?><body xmlns=\"{}\" xmlns:xfa=\"{}\" xfa:spec=\"2.0.2\" style=\"{}\">{}</body>",
      xhtml_namespace, xfa_data_namespace, style_text, paragraphs);
  dict.set("DS", cos::text_string_object(fmt::format("font: Helvetica {}pt; text-align:{}; color:{}", size, align,
                                                     colour)));
  dict.set("RC", cos::text_string_object(rc));
}

}  // namespace quill::annot
