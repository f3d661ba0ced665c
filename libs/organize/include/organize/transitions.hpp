#pragma once
// Page transitions (/Trans) and display times (/Dur) for presentation mode:
// one transition and one display time given to a set of pages, or removed.
// The whole request is tested before anything is written.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "organize/error.hpp"

namespace quill::organize {

struct TransitionSpec {
  std::optional<std::string> style;  // /S; none removes the transition
  std::optional<std::uint16_t> direction;  // /Di, degrees
  float duration = 1;                      // /D, seconds
  float fly_scale = 1;                     // /SS
  bool horizontal = true;                  // false writes /Dm /V
  bool inward = true;                      // false writes /M /O
  bool opaque = false;                     // true writes /B true
  std::optional<float> display_time;       // /Dur; none removes it
};

// The /Trans dictionary of a valid request with a style.
cos::Dictionary transition_dictionary(const TransitionSpec& request);

Result<void> set_page_transitions(cos::Document& document, std::span<const std::uint64_t> pages,
                                  const TransitionSpec& request);

}  // namespace quill::organize
