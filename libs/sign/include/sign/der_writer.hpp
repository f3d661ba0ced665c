#pragma once
// The DER writer: each operation returns one complete element as a new byte
// vector; structures are built bottom-up from the children's encodings.
// Lengths are definite and minimal, SET OF members sorted, INTEGERs minimal.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sign/error.hpp"

namespace quill::sign {

using DerBytes = std::vector<std::uint8_t>;
using DerPart = std::span<const std::uint8_t>;

DerBytes der_tlv(std::uint8_t tag, DerPart content);
// One of the program's own constant identifiers; a malformed constant stops
// the program rather than writing a wrong identifier.
DerBytes der_oid(std::string_view dotted);
// An identifier from outside the program.
Result<DerBytes> der_try_oid(std::string_view dotted);
DerBytes der_sequence(std::span<const DerPart> parts);
DerBytes der_sequence(std::initializer_list<DerPart> parts);
DerBytes der_set_of(std::span<const DerPart> parts);
DerBytes der_set_of(std::initializer_list<DerPart> parts);
DerBytes der_null();
// Unsigned big-endian magnitude, leading zeros allowed.
DerBytes der_integer(DerPart magnitude);
DerBytes der_bit_string(DerPart bytes);
DerBytes der_algorithm_identifier(std::string_view oid, std::optional<DerPart> parameters = std::nullopt);
DerBytes der_attribute(std::string_view oid, DerPart value);
DerBytes der_extension(std::string_view oid, bool critical, DerPart value);
void write_base128(DerBytes& out, std::uint64_t value);

// The arcs of a constant identifier; stops the program with "valid OID
// constant" when a piece is not a decimal number.
std::vector<std::uint64_t> oid_constant_arcs(std::string_view dotted);

}  // namespace quill::sign
