#include "annot/vocabulary.hpp"

#include <array>

#include <cos/utf8.hpp>
#include <fonts/standard_font_dictionary.hpp>

namespace quill::annot {

namespace {

constexpr std::array<std::string_view, 7> icon_names = {"Comment", "Note", "Help", "Insert",
                                                        "Key", "NewParagraph", "Paragraph"};
constexpr std::array<std::string_view, 10> ending_names = {"None", "Square", "Circle", "Diamond", "OpenArrow",
                                                           "ClosedArrow", "Butt", "ROpenArrow", "RClosedArrow",
                                                           "Slash"};

bool is_utf8(std::string_view bytes) { return cos::utf8::lossy(bytes) == bytes; }

}  // namespace

std::string_view note_icon_name(NoteIcon icon) {
  const auto i = static_cast<std::size_t>(icon);
  return i < icon_names.size() ? icon_names[i] : "Note";
}

std::uint8_t note_icon_code(std::string_view name) {
  for (std::size_t i = 0; i < icon_names.size(); ++i) {
    if (icon_names[i] == name) return static_cast<std::uint8_t>(i);
  }
  return unknown_icon;
}

std::uint8_t note_icon_of(const cos::Dictionary& dict) {
  const auto name = dict.get_name("Name");
  if (!name || !is_utf8(*name)) return 1;
  const std::uint8_t code = note_icon_code(*name);
  return code == unknown_icon ? 1 : code;
}

std::string_view line_ending_name(LineEnding ending) {
  const auto i = static_cast<std::size_t>(ending);
  return i < ending_names.size() ? ending_names[i] : "None";
}

std::optional<LineEnding> line_ending_from_name(std::string_view name) {
  for (std::size_t i = 0; i < ending_names.size(); ++i) {
    if (ending_names[i] == name) return static_cast<LineEnding>(i);
  }
  return std::nullopt;
}

std::optional<LineEnding> line_ending_of(std::string_view name_bytes) {
  if (!is_utf8(name_bytes)) return std::nullopt;
  return line_ending_from_name(name_bytes);
}

bool any_unknown_line_ending(const std::vector<std::string_view>& names) {
  for (std::string_view name : names) {
    if (!line_ending_of(name)) return true;
  }
  return false;
}

std::optional<std::vector<std::uint8_t>> line_endings_of(const cos::Dictionary& dict) {
  const auto subtype = dict.get_name("Subtype");
  if (!subtype) return std::nullopt;
  if (*subtype == "Line" || *subtype == "PolyLine") {
    const cos::Object* le = dict.get("LE");
    if (le == nullptr) return std::vector<std::uint8_t>{0, 0};
    const cos::Array* array = le->as_array();
    if (array == nullptr || array->size() != 2) return std::nullopt;
    std::vector<std::uint8_t> codes;
    for (const cos::Object& element : *array) {
      const cos::Name* name = element.as_name();
      if (name == nullptr) return std::nullopt;
      const auto ending = line_ending_of(name->bytes);
      if (!ending) return std::nullopt;
      codes.push_back(static_cast<std::uint8_t>(*ending));
    }
    return codes;
  }
  if (*subtype == "FreeText" && dict.contains_key("CL")) {
    const auto name = dict.get_name("LE");
    const auto ending = line_ending_of(name.value_or("None"));
    if (!ending) return std::nullopt;
    return std::vector<std::uint8_t>{static_cast<std::uint8_t>(*ending)};
  }
  return std::nullopt;
}

cos::Object standard_font_dictionary(std::string_view base_font) {
  return cos::Object(fonts::standard_font_dictionary(base_font));
}

std::string name_text(std::string_view bytes) { return cos::utf8::lossy(bytes); }

}  // namespace quill::annot
