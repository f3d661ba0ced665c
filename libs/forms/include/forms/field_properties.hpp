#pragma once
// The records of a field's property changes and of a widget's complete look,
// as the field Properties dialog makes them and the authoring code applies
// them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quill::forms {

using Rgb = std::array<double, 3>;

struct WidgetStyle {
  std::optional<Rgb> border_colour;
  std::optional<Rgb> fill_colour;
  double border_width = 1;  // points
  Rgb text_colour{0, 0, 0};
  std::uint8_t font_index = 0;
  std::uint8_t border_style = 0;  // 0 solid, 1 dashed, 2 beveled, 3 inset, 4 underline
  friend bool operator==(const WidgetStyle&, const WidgetStyle&) = default;
};

// Changes to some members of the look only.
struct WidgetStyleChanges {
  std::optional<std::optional<Rgb>> border_colour;
  std::optional<std::optional<Rgb>> fill_colour;
  std::optional<double> border_width;
  std::optional<Rgb> text_colour;
  std::optional<std::uint8_t> font_index;
  std::optional<std::uint8_t> border_style;
  friend bool operator==(const WidgetStyleChanges&, const WidgetStyleChanges&) = default;
};

struct CharacterLimitChange {
  enum class Kind : std::uint8_t { Unchanged, Remove, Set };
  Kind kind = Kind::Unchanged;
  std::int64_t value = 0;  // for Set
  friend bool operator==(const CharacterLimitChange&, const CharacterLimitChange&) = default;
};

struct DefaultValueChange {
  enum class Kind : std::uint8_t { Unchanged, Remove, Set };
  Kind kind = Kind::Unchanged;
  std::string text;  // for Set
  friend bool operator==(const DefaultValueChange&, const DefaultValueChange&) = default;
};

// Equality member by member; reals by value, so a NaN makes two sets unequal.
struct FieldPropertyChanges {
  std::optional<double> font_size;
  std::optional<WidgetStyle> look;
  std::optional<WidgetStyleChanges> look_changes;
  std::optional<std::string> tooltip;
  CharacterLimitChange character_limit;
  std::optional<std::vector<std::string>> option_texts;
  std::optional<std::int64_t> alignment;
  DefaultValueChange default_value;
  friend bool operator==(const FieldPropertyChanges&, const FieldPropertyChanges&) = default;
};

}  // namespace quill::forms
