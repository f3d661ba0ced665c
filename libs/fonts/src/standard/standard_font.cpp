#include "fonts/standard_font.hpp"

#include <string>

#include "fonts/builtin_faces.hpp"

namespace quill::fonts {

std::optional<StandardFontMatch> standard_font_for_name(std::string_view name) {
  const std::string key = font_family_key(name);
  auto has = [&key](std::string_view part) { return key.find(part) != std::string::npos; };
  const bool bold = has("bold");
  const bool italic = has("italic") || has("oblique");
  auto family = [&](StandardFont first, bool approximate) {
    auto index = static_cast<std::uint8_t>(first) + (bold ? 1 : 0) + (italic ? 2 : 0);
    return StandardFontMatch{static_cast<StandardFont>(index), approximate};
  };

  if (has("symbol")) return StandardFontMatch{StandardFont::Symbol, false};
  if (has("zapf") || has("dingbat")) return StandardFontMatch{StandardFont::ZapfDingbats, false};
  if (has("courier")) return family(StandardFont::Courier, false);
  if (has("mono")) return family(StandardFont::Courier, true);
  if (has("times")) return family(StandardFont::TimesRoman, false);
  if (has("serif") && !has("sans")) return family(StandardFont::TimesRoman, true);
  if (has("roman")) return family(StandardFont::TimesRoman, true);
  if (has("helvetica") || has("arial")) return family(StandardFont::Helvetica, false);
  return std::nullopt;
}

}  // namespace quill::fonts
