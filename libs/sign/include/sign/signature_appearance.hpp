#pragma once
// The normal appearance of a new signature's widget: signer's name, subject,
// reason, location and date with captions, in Helvetica or an embedded Inter,
// and an optional drawn or image picture. A rectangle of 1 point or less in
// either direction gives an empty (invisible) appearance. Pure; any thread.

#include <array>
#include <optional>
#include <string>
#include <utility>

#include <cos/document.hpp>

#include "sign/certificate.hpp"
#include "sign/error.hpp"
#include "sign/sign_options.hpp"

namespace quill::sign {

// Adds the image and font objects it needs to `document` (the copy being
// signed) and returns the form XObject.
Result<cos::Stream> build_signature_appearance(cos::Document& document, const std::array<double, 4>& rect,
                                               const std::string& signer_name, const Certificate& signer,
                                               const SignOptions& options);

// The first caption (in label order) holding a character WinAnsiEncoding
// lacks: its key ("signed_by", ...) and that character.
std::optional<std::pair<std::string, char32_t>> first_unencodable_label(const AppearanceLabels& labels);

}  // namespace quill::sign
