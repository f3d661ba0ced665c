#pragma once
// X.500 distinguished names: read from DER into a flat attribute list (the
// encoding kept for exact comparison), built for new digital IDs, and shown
// as a one-line form or a short display name.

#include <string>
#include <string_view>
#include <vector>

#include "sign/der.hpp"

namespace quill::sign {

struct NameAttribute {
  std::string oid;    // dotted, e.g. "2.5.4.3"
  std::string value;  // UTF-8; empty when the string type is not decoded
};

struct X509Name {
  std::vector<NameAttribute> attributes;  // encoding order, RDNs flattened
  std::vector<std::uint8_t> der;          // the whole Name; compare by these bytes
};

Result<X509Name> parse_x509_name(const DerElement& element);
// Always in the order C, O, OU, CN, E; empty fields left out; the country
// only when it upper-cases to exactly two bytes.
X509Name build_distinguished_name(std::string_view common_name, std::string_view organisational_unit,
                                  std::string_view organisation, std::string_view email, std::string_view country);
// "CN=Jane Doe, O=Example Ltd, C=GB"; values unescaped.
std::string format_distinguished_name(const X509Name& name);
// The first CN (even empty), else the first O, else the one-line form.
std::string name_display(const X509Name& name);

}  // namespace quill::sign
