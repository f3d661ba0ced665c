#pragma once
// Small services of signing: the text lines of a visible signature in
// Inter, the image XObject dictionary of a signature graphic, the signer's
// certificate of CMS contents, and key-group wording. Pure; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cos/object.hpp"
#include "sign/certificate.hpp"
#include "sign/der.hpp"

namespace quill::sign {

// Lines in order; an empty paragraph gives an empty line.
std::vector<std::string> wrap_inter_lines(std::string_view text, double font_size, double max_width);

// /Type /XObject /Subtype /Image /Width /Height /ColorSpace /BitsPerComponent 8.
cos::Dictionary image_xobject_dictionary(std::uint32_t width, std::uint32_t height, std::string_view color_space);

// Nothing when the contents are not readable CMS or carry no signer certificate.
std::optional<Certificate> signer_certificate(ByteView cms_contents);

// The key groups a store reports for a key.
enum class KeyGroup { Rsa, Ecdsa, Ecdh };
// "an RSA", "an ECDSA", "a Ecdh": put before the word "key".
std::string key_group_phrase(KeyGroup group);

}  // namespace quill::sign
