#include "forms/default_appearance.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include <cos/utf8.hpp>
#include <fonts/literal_string.hpp>
#include <fonts/standard_font_dictionary.hpp>
#include <fonts/text_width.hpp>
#include <fonts/win_ansi.hpp>

#include "forms/form_model.hpp"
#include "forms/unicode.hpp"
#include "forms/widget_geometry.hpp"
#include "../read_helpers.hpp"

namespace quill::forms {

namespace {

std::vector<std::string> da_tokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string current;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = cos::utf8::next(text, pos);
    if (unicode::is_white_space(c)) {
      if (!current.empty()) tokens.push_back(std::move(current));
      current.clear();
    } else {
      current.append(text.substr(start, pos - start));
    }
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

// A decimal number: an optional sign, digits with at most one point.
std::optional<double> decimal_number(std::string_view token) {
  std::string_view body = token;
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) return std::nullopt;
  bool digit = false, point = false;
  for (char c : body) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c == '.' && !point)
      point = true;
    else
      return std::nullopt;
  }
  if (!digit) return std::nullopt;
  std::string text(body);
  if (text.front() == '.') text.insert(text.begin(), '0');
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (ec == std::errc::result_out_of_range) value = HUGE_VAL;
  else if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

std::string join(const std::vector<std::string>& tokens, std::size_t from, std::size_t count) {
  std::string out;
  for (std::size_t k = from; k < from + count; ++k) {
    if (k > from) out += ' ';
    out += tokens[k];
  }
  return out;
}

std::string line_breaks_as_spaces(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

std::string tabs_as_spaces(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\t') c = ' ';
  return out;
}

}  // namespace

DefaultAppearance parse_default_appearance(std::string_view text) {
  DefaultAppearance da;
  const auto tokens = da_tokens(text);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& t = tokens[i];
    if (t == "Tf" && i >= 2) {
      std::string_view name = tokens[i - 2];
      while (!name.empty() && name.front() == '/') name.remove_prefix(1);
      da.font_name = std::string(name);
      const auto size = decimal_number(tokens[i - 1]);
      if (!size || !std::isfinite(*size) || *size < 0)
        da.font_size = 0;
      else
        da.font_size = std::min(*size, 300.0);
    } else if (t == "g" || t == "rg" || t == "k") {
      const std::size_t operands = t == "g" ? 1 : t == "rg" ? 3 : 4;
      if (i < operands) continue;
      bool numbers = true;
      for (std::size_t k = i - operands; k < i; ++k)
        if (!decimal_number(tokens[k])) numbers = false;
      if (numbers) da.colour = join(tokens, i - operands, operands) + " " + t;
    }
  }
  return da;
}

double da_font_size(std::string_view text) { return parse_default_appearance(text).font_size; }

bool AppearanceFont::can_encode(std::string_view text) const {
  if (const auto* loaded = std::get_if<Loaded>(&face)) return loaded->font->record_used_chars(tabs_as_spaces(text)).has_value();
  return true;
}

std::string AppearanceFont::encode(std::string_view text) const {
  if (const auto* loaded = std::get_if<Loaded>(&face))
    return loaded->font->record_used_chars(tabs_as_spaces(text)).value_or(std::string());
  if (const auto* cmap = std::get_if<UnicodeCmap>(&face)) return fonts::unicode_cmap_text(cmap->encoding, text);
  return fonts::win_ansi_text(text);
}

std::optional<char32_t> AppearanceFont::first_undrawable_char(std::string_view text) const {
  if (const auto* loaded = std::get_if<Loaded>(&face)) {
    const std::string spaced = tabs_as_spaces(text);
    std::size_t pos = 0;
    while (pos < spaced.size()) {
      const std::size_t start = pos;
      const char32_t c = cos::utf8::next(spaced, pos);
      if (!loaded->font->record_used_chars(std::string_view(spaced).substr(start, pos - start))) return c;
    }
    return std::nullopt;
  }
  if (const auto* cmap = std::get_if<UnicodeCmap>(&face)) {
    if (cmap->encoding != fonts::UnicodeCmapEncoding::Ucs2) return std::nullopt;
    std::size_t pos = 0;
    while (pos < text.size()) {
      const char32_t c = cos::utf8::next(text, pos);
      if (c > 0xFFFF) return c;
    }
    return std::nullopt;
  }
  return fonts::first_unencodable_char(text);
}

double AppearanceFont::text_width(std::string_view text, double size) const {
  if (const auto* loaded = std::get_if<Loaded>(&face)) {
    std::string spaced = tabs_as_spaces(text);
    for (char& c : spaced)
      if (c == '\r' || c == '\n') c = ' ';
    const auto bytes = loaded->font->record_used_chars(spaced);
    if (!bytes) return fonts::helvetica_text_width(text, size);
    double width = 0;
    for (const auto& code : loaded->font->glyph_ids(*bytes)) width += loaded->font->advance_width(code.code);
    return width * size;
  }
  if (std::holds_alternative<UnicodeCmap>(face)) return fonts::east_asian_text_width(text, size);
  return fonts::helvetica_text_width(text, size);
}

cos::Object helvetica_font_dictionary() { return cos::Object(fonts::standard_font_dictionary("Helvetica")); }

AppearanceFont standard_appearance_font() { return {helvetica_font_dictionary(), AppearanceFont::Standard{}}; }

std::optional<AppearanceFont> document_font(const cos::Document& document, std::string_view name) {
  const auto acroform = acroform_dictionary(document);
  if (!acroform) return std::nullopt;
  const auto dr = detail::resolve_entry(document, *acroform, "DR");
  const auto* dr_dict = detail::dict_of(*dr);
  if (!dr_dict) return std::nullopt;
  const auto fonts_object = detail::resolve_entry(document, *dr_dict, "Font");
  const auto* fonts_dict = detail::dict_of(*fonts_object);
  if (!fonts_dict) return std::nullopt;
  const cos::Object* entry = fonts_dict->get(name);
  if (!entry) return std::nullopt;
  const auto font_object = detail::resolve(document, *entry);
  const auto* font = detail::dict_of(*font_object);
  if (!font) return std::nullopt;
  const auto subtype = font->get_name("Subtype");
  if (!subtype) return std::nullopt;
  if (*subtype == "TrueType" || *subtype == "Type1" || *subtype == "MMType1") {
    const auto base = detail::resolve_entry(document, *font, "BaseFont");
    if (base->is_name("Symbol") || base->is_name("ZapfDingbats")) return std::nullopt;
    auto loaded = std::make_shared<const fonts::LoadedFont>(fonts::load_pdf_font(document, *font));
    return AppearanceFont{*entry, AppearanceFont::Loaded{std::move(loaded)}};
  }
  if (*subtype == "Type0") {
    const auto encoding = detail::resolve_entry(document, *font, "Encoding");
    const auto* encoding_name = encoding->as_name();
    if (!encoding_name) return std::nullopt;
    const auto cmap = fonts::unicode_cmap_encoding(encoding_name->bytes);
    if (!cmap) return std::nullopt;
    return AppearanceFont{*entry, AppearanceFont::UnicodeCmap{*cmap}};
  }
  return std::nullopt;
}

void show_text_at(std::optional<char32_t>& undrawable, const AppearanceFont& font, std::string& ops, double x,
                  double y, std::string_view text) {
  const std::string shown = line_breaks_as_spaces(text);
  if (!undrawable) undrawable = font.first_undrawable_char(shown);
  ops += "1 0 0 1 ";
  ops += format_number(x);
  ops += ' ';
  ops += format_number(y);
  ops += " Tm ";
  ops += fonts::pdf_literal_string(font.encode(shown));
  ops += " Tj\n";
}

}  // namespace quill::forms
