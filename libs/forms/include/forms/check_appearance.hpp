#pragma once
// The "on" and "Off" normal appearances of a check-box or radio widget: the
// frame, and in the "on" state a black mark in the widget's check style.

#include <cstdint>
#include <string_view>

#include <cos/document.hpp>

#include "forms/form_model.hpp"

namespace quill::forms {

enum class CheckStyle : std::uint8_t { Check, Circle, Cross, Diamond, Square, Star };

// From the first character of /MK /CA; Circle for radios and Check for
// check boxes otherwise.
CheckStyle widget_check_style(const cos::Document& document, const cos::Dictionary& widget, FieldKind kind);

// Adds the "on" stream, then the "Off" stream, as new objects and returns
// the /AP dictionary << /N << /{on} ref /Off ref >> >>. `on_state` is in the
// escaped name form. Never fails.
cos::Dictionary check_appearance(cos::Document& document, const FormWidget& widget, FieldKind kind,
                                 std::string_view on_state);

}  // namespace quill::forms
