#pragma once
// The normal appearances of push buttons (background, border, icon and
// caption) and signature fields (background and border), drawn from the
// widget's /MK alone. Pure readers of the document.

#include <optional>
#include <string>

#include <cos/document.hpp>

#include "forms/form_model.hpp"

namespace quill::forms {

struct Backdrop {
  std::string content;  // background, then border
  FormGeometry geometry;
};

// Background and a one-point border from the widget's direct /MK RGB colours.
Backdrop mk_backdrop(const cos::Document& document, const FormWidget& widget);

struct ButtonAppearance {
  cos::Stream stream;  // not yet added to the document
  std::optional<char32_t> first_undrawable;  // of the caption
};

ButtonAppearance push_button_appearance(const cos::Document& document, const FormWidget& widget,
                                        std::string_view default_appearance);
cos::Stream signature_appearance(const cos::Document& document, const FormWidget& widget);

}  // namespace quill::forms
