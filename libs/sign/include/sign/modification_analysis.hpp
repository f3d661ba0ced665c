#pragma once
// What changed between a signed revision and the current document, sorted
// into kinds of change and judged against the signature's DocMDP level.
// Pure; any thread (reads both documents through their const operations).

#include <cstdint>
#include <optional>
#include <string_view>

#include <cos/document.hpp>

#include "sign/signature_verification.hpp"

namespace quill::sign {

// The kind word of changes to signatures; permitted under every level and
// not among the translated change kinds.
inline constexpr std::string_view SIGNATURE_KIND = "signature";

// The DocMDP level (1..3) of a signature dictionary with a DocMDP
// reference; none for any other signature.
std::optional<std::uint8_t> docmdp_level(const cos::Document& document, const cos::Dictionary& signature);

// Always Permitted or NotPermitted; without a signed revision, NotPermitted
// with "the signed version could not be read".
Modifications analyse_modifications(const cos::Document& current, const cos::Document* signed_revision,
                                    bool certified, std::uint8_t level);

}  // namespace quill::sign
