#pragma once
// Looking up signature fields and form entries, naming new fields and
// normalising widget rectangles. Pure; any thread.

#include <array>
#include <optional>
#include <set>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

#include <cos/document.hpp>

#include "sign/error.hpp"
#include "sign/signature_fields.hpp"

namespace quill::sign {

// The first signature field whose full name equals `name` byte for byte;
// else the Signing error "there is no signature field {}".
Result<SignatureField> find_signature_field(const cos::Document& document, std::string_view name);

// x0, y0, x1, y1 put in order (smaller corner first); of a NaN pair member
// the other is taken. `numbers` holds at least four.
std::array<double, 4> normalized_rect(const std::vector<double>& numbers);

// "Signature{n}" with the smallest n from 1 not in use.
std::string next_signature_field_name(const std::set<std::string>& names_in_use);

// The catalog's /AcroForm value as stored (a reference stays a reference).
std::optional<cos::Object> acroform_entry(const cos::Dictionary& catalog);

// Copies of the entries whose key is not among `keys`, in order.
std::vector<cos::DictEntry> entries_without_keys(const cos::Dictionary& dictionary,
                                                 const std::vector<std::string_view>& keys);
std::vector<cos::DictEntry> entries_without_sigflags_and_fields(const cos::Dictionary& dictionary);
// The same, sorted by key: two revisions' forms compared without the field
// list and the signature flags.
std::vector<cos::DictEntry> acroform_entries_for_comparison(const cos::Dictionary& acroform);

// Object ids met while gathering resources, each with its container flag.
using RememberedObjects = std::unordered_map<cos::ObjectId, bool, cos::ObjectIdHash>;

// A reference is recorded (flag true unless already present) and loaded (a
// missing object reads as null); anything else is copied.
cos::Object resolve_remembering(const cos::Document& document, const cos::Object& object, RememberedObjects& seen);

// The bytes of the first element that is, or resolves to, a string.
std::optional<std::string> first_string_element(const cos::Document& document, const cos::Array& elements);

}  // namespace quill::sign
