#pragma once
// Writing objects back as PDF syntax. The output is compact and deterministic,
// so equal objects always give equal bytes: one space between a dictionary key
// and its value and between array elements, no other spacing, and line feeds
// only around stream data.
//
// The entry points for whole objects are members declared in object.hpp:
//   Object::write(out)             any object (a stream with its true /Length)
//   Dictionary::write(out)         a bare dictionary, <<...>>
//   Object::remap_references(map)  renumbering for a rewritten file
//   Dictionary::ensure_file_id(seed, bytes)
// This header adds the pieces that writers of other syntax (content streams)
// use on their own. Output is appended to a caller-owned byte vector; nothing
// here keeps state, so any number of threads may write shared objects at once.

#include <cstdint>
#include <span>
#include <string_view>

#include "cos/object.hpp"

namespace quill::cos {

// "/" and the name bytes, escaping as #XX (upper-case hex) every byte below
// 0x21, 0x7F and above, and each of # % ( ) / < > [ ] { }.
void write_name(std::string_view name, Bytes& out);
void write_name(std::string_view name, Buffer& out);

// A real: 0 for a non-finite value; an integral value of magnitude at most
// 2147483647 without a point; otherwise the shortest round-trip decimal, never
// with an exponent, with a trailing point when it has none ("2147483648.").
void write_real(double value, Bytes& out);
void write_real(double value, Buffer& out);

// A string in literal (parenthesised) or hex form: hex when the form is Hex or
// when 4 x (bytes other than printable ASCII, tab, LF, CR) exceeds the length.
void write_string(const String& string, Bytes& out);
void write_string(const String& string, Buffer& out);

// Object::write into a new byte string.
Bytes to_bytes(const Object& object);

}  // namespace quill::cos
