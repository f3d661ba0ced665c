#pragma once
// A field's default appearance string (/DA) and the font in which a widget's
// text is measured and written. Pure readers of the document; a font holds
// its own data and no reference into the document.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <cos/document.hpp>
#include <fonts/loaded_font.hpp>
#include <fonts/unicode_cmap_text.hpp>

namespace quill::forms {

struct DefaultAppearance {
  std::string font_name = "Helv";  // resource name, without the slash
  std::string colour = "0 g";      // a complete fill-colour operator, as written
  double font_size = 0;            // 0 means automatic; at most 300
};

// Never fails: whatever cannot be read keeps its default.
DefaultAppearance parse_default_appearance(std::string_view text);
// The font size parse_default_appearance reads.
double da_font_size(std::string_view text);

// The font of a widget's text.
struct AppearanceFont {
  struct Standard {};  // Helvetica, WinAnsiEncoding
  struct Loaded {
    std::shared_ptr<const fonts::LoadedFont> font;
  };
  struct UnicodeCmap {
    fonts::UnicodeCmapEncoding encoding = fonts::UnicodeCmapEncoding::Ucs2;
  };
  cos::Object resource;  // the value under the font's name in /Resources /Font
  std::variant<Standard, Loaded, UnicodeCmap> face;

  bool can_encode(std::string_view text) const;
  std::string encode(std::string_view text) const;
  std::optional<char32_t> first_undrawable_char(std::string_view text) const;
  double text_width(std::string_view text, double size) const;
};

// The direct dictionary of Helvetica with WinAnsiEncoding.
cos::Object helvetica_font_dictionary();
// The standard font with that dictionary as its resource.
AppearanceFont standard_appearance_font();
// The AcroForm /DR font of that resource name (compared byte for byte) when
// appearance streams can use it; none means the standard font.
std::optional<AppearanceFont> document_font(const cos::Document& document, std::string_view name);

// Appends "1 0 0 1 x y Tm (...) Tj" and a line feed for the text (line
// breaks shown as spaces) and records the text's first undrawable character
// when none is recorded yet.
void show_text_at(std::optional<char32_t>& undrawable, const AppearanceFont& font, std::string& ops, double x,
                  double y, std::string_view text);

}  // namespace quill::forms
