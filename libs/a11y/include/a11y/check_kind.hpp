#pragma once
// The accessibility checker's 32 checks, in its order, with the names it
// gives them in its findings. Pure; any thread.

#include <cstdint>
#include <optional>
#include <string_view>

namespace quill::a11y {

enum class CheckKind : std::uint8_t {
  AccessibilityPermissionFlag = 0,
  ImageOnlyPdf = 1,
  TaggedPdf = 2,
  LogicalReadingOrder = 3,
  PrimaryLanguage = 4,
  Title = 5,
  Bookmarks = 6,
  ColorContrast = 7,
  TaggedContent = 8,
  TaggedAnnotations = 9,
  TabOrder = 10,
  CharacterEncoding = 11,
  TaggedMultimedia = 12,
  ScreenFlicker = 13,
  Scripts = 14,
  TimedResponses = 15,
  NavigationLinks = 16,
  TaggedFormFields = 17,
  FieldDescriptions = 18,
  FiguresAlternateText = 19,
  NestedAlternateText = 20,
  AssociatedWithContent = 21,
  HidesAnnotation = 22,
  OtherElementsAlternateText = 23,
  Rows = 24,
  ThAndTd = 25,
  Headers = 26,
  Regularity = 27,
  Summary = 28,
  ListItems = 29,
  LblAndLBody = 30,
  AppropriateNesting = 31,
};

inline constexpr std::uint8_t check_kind_count = 32;

// The kind of a byte value; none above 31.
std::optional<CheckKind> check_kind(std::uint8_t value);
// "Accessibility permission flag", "Image-only PDF", ... "Appropriate nesting".
std::string_view check_name(CheckKind kind);

}  // namespace quill::a11y
