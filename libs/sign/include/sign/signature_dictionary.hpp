#pragma once
// The signature dictionary a new signature writes, with placeholders for its
// byte range and CMS contents, and the steps that find and fill them in the
// saved file. The saved bytes are patched in place; their length never
// changes. Pure; any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <cos/object.hpp>

#include "sign/der.hpp"
#include "sign/error.hpp"

namespace quill::sign {

struct SignatureDictionaryValues {
  std::string date;  // PDF date text, written unchanged as /M
  std::string signer_name;
  std::optional<std::string> reason;
  std::optional<std::string> location;
  std::optional<std::string> contact_info;
  std::optional<std::uint8_t> certification_level;  // set: a DocMDP reference is written
};

// Room reserved for the CMS: 8192 bytes, the certificates' DER lengths, and
// 16384 more for a time-stamp token.
std::uint64_t contents_capacity(std::uint64_t signer_certificate_length, std::uint64_t chain_length,
                                bool with_timestamp);

// /Type /Sig ... in the fixed entry order, with the placeholder byte range
// and `capacity` zero bytes as /Contents.
cos::Dictionary build_signature_dictionary(const SignatureDictionaryValues& values, std::uint64_t capacity);

struct PlaceholderOffsets {
  std::uint64_t byte_range;      // offset of the placeholder byte-range text
  std::uint64_t contents_start;  // the "<" of /Contents
  std::uint64_t contents_end;    // just after its ">"
};

Result<PlaceholderOffsets> locate_signature_placeholders(std::span<const std::uint8_t> file, std::uint64_t capacity);

// Writes [0 s e L-e] over the placeholder, padded with spaces.
Result<void> patch_byte_range(std::span<std::uint8_t> file, const PlaceholderOffsets& offsets);

// Copies the CMS in upper-case hex after the "<"; zeros stay after it.
Result<void> fill_contents(std::span<std::uint8_t> file, const PlaceholderOffsets& offsets, ByteView cms);

}  // namespace quill::sign
