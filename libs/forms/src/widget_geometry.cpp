#include "forms/widget_geometry.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include "read_helpers.hpp"

namespace quill::forms {

using detail::dict_of;
using detail::resolve_entry;

unsigned widget_rotation(const cos::Document& document, const cos::Dictionary& widget) {
  const auto mk = resolve_entry(document, widget, "MK");
  const auto* mk_dict = dict_of(*mk);
  if (!mk_dict) return 0;
  const auto r = resolve_entry(document, *mk_dict, "R");
  std::int64_t degrees = 0;
  if (const auto i = r->as_integer()) {
    degrees = *i;
  } else if (r->is_real()) {
    const double d = *r->as_number();
    if (!std::isfinite(d)) return 0;
    if (std::trunc(d) == d)
      degrees = detail::saturate(d);
    else if (std::fabs(d) <= 1000000.0)
      degrees = static_cast<std::int64_t>(std::round(d));
    else
      return 0;
  } else {
    return 0;
  }
  std::int64_t reduced = degrees % 360;
  if (reduced < 0) reduced += 360;
  if (reduced == 0 || reduced == 90 || reduced == 180 || reduced == 270) return static_cast<unsigned>(reduced);
  return 0;
}

namespace {

bool is_da_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\0'; }

std::vector<std::string_view> da_tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_da_space(text[i])) ++i;
    const std::size_t start = i;
    if (i < text.size() && text[i] == '/') ++i;
    while (i < text.size() && !is_da_space(text[i]) && text[i] != '/') ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

std::optional<double> da_number(std::string_view token) {
  if (token.empty()) return std::nullopt;
  if (token.front() == '+') token.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

DefaultAppearance parse_default_appearance(std::string_view text) {
  DefaultAppearance da;
  const auto tokens = da_tokens(text);
  std::string colour;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const auto t = tokens[i];
    if (t == "Tf" && i >= 2 && tokens[i - 2].starts_with('/')) {
      da.font = std::string(tokens[i - 2].substr(1));
      da.font_size = da_number(tokens[i - 1]);
    } else if (t == "g" || t == "rg" || t == "k") {
      const std::size_t operands = t == "g" ? 1 : t == "rg" ? 3 : 4;
      if (i < operands) continue;
      std::string op;
      bool ok = true;
      for (std::size_t k = i - operands; k < i; ++k) {
        if (!da_number(tokens[k])) ok = false;
        op += std::string(tokens[k]) + " ";
      }
      if (ok) colour = op + std::string(t);
    }
  }
  if (!colour.empty()) da.colour = colour;
  return da;
}

ListLayout list_box_metrics(const cos::Document& document, std::string_view default_appearance,
                            const cos::Dictionary& field, const cos::Dictionary& widget) {
  ListLayout layout;
  std::optional<double> size;
  if (const auto* own = resolve_entry(document, widget, "DA")->as_string())
    size = parse_default_appearance(cos::decode_text_string(own->bytes)).font_size;
  else
    size = parse_default_appearance(default_appearance).font_size;
  layout.font_size = (size && *size > 0) ? *size : 12.0;
  layout.line_height = 1.15 * layout.font_size;

  auto top = detail::integer_of(*resolve_entry(document, widget, "TI"));
  if (!top) top = detail::integer_of(*resolve_entry(document, field, "TI"));
  layout.top_index = (top && *top > 0) ? static_cast<std::uint64_t>(*top) : 0;

  double border = 0;
  const auto mk = resolve_entry(document, widget, "MK");
  const auto* mk_dict = dict_of(*mk);
  const auto* bc = mk_dict ? mk_dict->get("BC") : nullptr;
  const auto bc_value = bc ? detail::resolve(document, *bc) : detail::Resolved{nullptr, &detail::null_object()};
  if (bc_value->as_array() && !bc_value->as_array()->empty()) {
    const auto bs = resolve_entry(document, widget, "BS");
    const auto* bs_dict = dict_of(*bs);
    border = 1;
    if (bs_dict) {
      if (const auto w = resolve_entry(document, *bs_dict, "W")->as_number()) border = std::max(0.0, *w);
      if (const auto* s = bs_dict->get("S"); s && (s->is_name("B") || s->is_name("I"))) border *= 2;
    }
  }
  layout.inset = 2 + border;
  return layout;
}

}  // namespace quill::forms
