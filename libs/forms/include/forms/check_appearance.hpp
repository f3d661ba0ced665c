#pragma once
// The appearance dictionary of a check-box or radio widget: N holds one
// stream for the on state and one for "Off".
//
// For now the on state draws a ZapfDingbats check mark; the glyph styles and
// frames of the full builder replace it here.

#include <string_view>

#include <cos/document.hpp>

#include "forms/form_model.hpp"

namespace quill::forms {

// `on_state` is in the escaped name form.
cos::Dictionary check_appearance(const cos::Document& document, const FormWidget& widget, FieldKind kind,
                                 std::string_view on_state);

}  // namespace quill::forms
