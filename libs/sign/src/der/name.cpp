#include "sign/name.hpp"

#include "sign/der_writer.hpp"

namespace quill::sign {

namespace {

constexpr std::string_view cn_oid = "2.5.4.3";
constexpr std::string_view country_oid = "2.5.4.6";
constexpr std::string_view org_oid = "2.5.4.10";
constexpr std::string_view ou_oid = "2.5.4.11";
constexpr std::string_view email_oid = "1.2.840.113549.1.9.1";

std::string_view label_of(std::string_view oid) {
  struct Label {
    std::string_view oid, label;
  };
  static constexpr Label labels[] = {
      {"2.5.4.3", "CN"}, {"2.5.4.6", "C"},   {"2.5.4.7", "L"},  {"2.5.4.8", "ST"},
      {"2.5.4.10", "O"}, {"2.5.4.11", "OU"}, {email_oid, "E"},
  };
  for (const auto& l : labels)
    if (l.oid == oid) return l.label;
  return oid;
}

std::string_view trim(std::string_view s) {
  constexpr std::string_view space = " \t\r\n\f\v";
  const auto b = s.find_first_not_of(space);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(space) - b + 1);
}

}  // namespace

Result<X509Name> parse_x509_name(const DerElement& element) {
  auto name = der_expect_tag(element, 0x30, "Name");
  if (!name) return std::unexpected(name.error());
  X509Name out;
  auto rdns = der_children(element);
  if (!rdns) return std::unexpected(rdns.error());
  for (const auto& rdn : *rdns) {
    auto entries = der_children(rdn);
    if (!entries) return std::unexpected(entries.error());
    for (const auto& entry : *entries) {
      auto parts = der_children(entry);
      if (!parts) return std::unexpected(parts.error());
      if (parts->size() != 2) continue;
      auto oid = der_oid_text((*parts)[0]);
      if (!oid) return std::unexpected(oid.error());
      out.attributes.push_back({std::move(*oid), der_text((*parts)[1]).value_or(std::string())});
    }
  }
  out.der.assign(element.whole.begin(), element.whole.end());
  return out;
}

X509Name build_distinguished_name(std::string_view common_name, std::string_view organisational_unit,
                                  std::string_view organisation, std::string_view email, std::string_view country) {
  std::string upper_country(trim(country));
  for (char& c : upper_country)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (upper_country.size() != 2) upper_country.clear();

  struct Field {
    std::string_view oid;
    std::string value;
    std::uint8_t tag;
  };
  const Field fields[] = {
      {country_oid, upper_country, 0x13},
      {org_oid, std::string(trim(organisation)), 0x0C},
      {ou_oid, std::string(trim(organisational_unit)), 0x0C},
      {cn_oid, std::string(trim(common_name)), 0x0C},
      {email_oid, std::string(trim(email)), 0x16},
  };
  X509Name name;
  std::vector<DerBytes> rdns;
  for (const auto& f : fields) {
    if (f.value.empty()) continue;
    const DerBytes id = der_oid(f.oid);
    const DerBytes value = der_tlv(f.tag, as_bytes(f.value));
    const DerBytes entry = der_sequence({DerPart(id), DerPart(value)});
    rdns.push_back(der_set_of({DerPart(entry)}));
    name.attributes.push_back({std::string(f.oid), f.value});
  }
  std::vector<DerPart> parts(rdns.begin(), rdns.end());
  name.der = der_sequence(std::span<const DerPart>(parts));
  return name;
}

std::string format_distinguished_name(const X509Name& name) {
  std::string out;
  for (const auto& a : name.attributes) {
    if (!out.empty()) out += ", ";
    out += label_of(a.oid);
    out += '=';
    out += a.value;
  }
  return out;
}

std::string name_display(const X509Name& name) {
  for (const auto& a : name.attributes)
    if (a.oid == cn_oid) return a.value;
  for (const auto& a : name.attributes)
    if (a.oid == org_oid) return a.value;
  return format_distinguished_name(name);
}

}  // namespace quill::sign
