#include "fonts/undrawn_char.hpp"

#include <fmt/format.h>
#include <unicode/uchar.h>

#include <cos/text_string.hpp>

#include "utf8.hpp"

namespace quill::fonts {

namespace {

bool is_printable(char32_t c) {
  if (c == U' ') return true;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return false;
    default:
      return true;
  }
}

std::string escape_char(char32_t c) {
  switch (c) {
    case U'\0': return "\\0";
    case U'\t': return "\\t";
    case U'\r': return "\\r";
    case U'\n': return "\\n";
    case U'"': return "\\\"";
    case U'\'': return "\\'";
    case U'\\': return "\\\\";
    default: break;
  }
  if (utf8::is_scalar(c) && !u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND) &&
      is_printable(c)) {
    return utf8::encode(c);
  }
  return fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
}

}  // namespace

std::string unsupported_char_message(std::string_view context, char32_t c) {
  return fmt::format(
      "the standard fonts can't draw \"{}\" (U+{:04X}) in {}; only Western European characters "
      "can be written there for now",
      escape_char(c), static_cast<std::uint32_t>(c), context);
}

std::optional<char32_t> undrawn_char(const cos::Dictionary& dict) {
  const cos::Object* value = dict.get(undrawn_char_key);
  if (value == nullptr) return std::nullopt;
  const cos::String* string = value->as_string();
  if (string == nullptr) return std::nullopt;
  const std::string text = cos::decode_text_string(string->bytes);
  if (text.empty()) return std::nullopt;
  std::size_t pos = 0;
  return utf8::next(text, pos);
}

void set_undrawn_char(cos::Dictionary& dict, std::optional<char32_t> c) {
  if (!c) {
    dict.remove(undrawn_char_key);
    return;
  }
  dict.set(undrawn_char_key, cos::text_string_object(utf8::encode(*c)));
}

}  // namespace quill::fonts
