// The extension decoder of the certificate reader: fills the extension
// fields from each value, keeping what it could read.
#include <optional>

#include "cos/utf8.hpp"
#include "sign/certificate.hpp"
#include "sign/oids.hpp"

namespace quill::sign {

namespace {

std::string lossy_utf8(ByteView bytes) {
  std::string out;
  cos::utf8::for_each_char(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                           [&](char32_t c) { cos::utf8::append(out, c); });
  return out;
}

std::vector<DerElement> children_or_none(const std::optional<DerElement>& e) {
  if (!e) return {};
  auto kids = der_children(*e);
  return kids ? std::move(*kids) : std::vector<DerElement>{};
}

void basic_constraints(Certificate& cert, const std::optional<DerElement>& value) {
  cert.has_basic_constraints = true;
  const auto kids = children_or_none(value);
  cert.is_ca = !kids.empty() && kids[0].tag == 0x01 && !(kids[0].content.size() == 1 && kids[0].content[0] == 0);
  for (const auto& k : kids) {
    if (k.tag != 0x02) continue;
    const auto& c = k.content;
    std::uint64_t v = 0;
    if (!c.empty() && c.size() <= 9 && c[0] < 0x80) {
      for (std::size_t i = 0; i < c.size(); ++i) {
        // Saturate before the shift could lose the high bits.
        if (v >= 0xFFFFFFFF) break;
        v = (v << 8) | c[i];
      }
      cert.path_length = static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 0xFFFFFFFF));
    } else {
      cert.path_length = 0;
    }
    break;
  }
}

void key_usage(Certificate& cert, const std::optional<DerElement>& value) {
  cert.key_usage = 0;
  if (!value) return;
  const auto& c = value->content;
  std::uint16_t bits = 0;
  for (std::size_t octet = 1; octet <= 2 && octet < c.size(); ++octet)
    for (unsigned i = 0; i < 8; ++i)
      if (c[octet] & (0x80 >> i)) bits |= static_cast<std::uint16_t>(1u << ((octet - 1) * 8 + i));
  cert.key_usage = bits;
}

void extended_key_usage(Certificate& cert, const std::optional<DerElement>& value) {
  std::vector<std::string> purposes;
  bool ok = value && value->tag == 0x30;
  if (ok) {
    auto kids = der_children(*value);
    ok = kids.has_value();
    if (ok)
      for (const auto& k : *kids) {
        auto id = der_oid_text(k);
        if (!id) {
          ok = false;
          break;
        }
        purposes.push_back(std::move(*id));
      }
  }
  if (!ok) purposes.clear();
  cert.extended_key_usage = std::move(purposes);
}

void authority_info_access(Certificate& cert, const std::optional<DerElement>& value) {
  for (const auto& description : children_or_none(value)) {
    auto parts = der_children(description);
    if (!parts || parts->size() < 2) continue;
    auto method = der_oid_text((*parts)[0]);
    if (!method || *method != oid::ocsp_access || (*parts)[1].tag != 0x86) continue;
    cert.ocsp_urls.push_back(lossy_utf8((*parts)[1].content));
  }
}

void crl_distribution_points(Certificate& cert, const std::optional<DerElement>& value) {
  for (const auto& point : children_or_none(value)) {
    auto fields = der_children(point);
    if (!fields) continue;
    for (const auto& field : *fields) {
      if (field.tag != 0xA0) continue;
      auto full_name = der_read_single(field.content, false);
      if (!full_name || full_name->tag != 0xA0) continue;
      ByteView rest = full_name->content;
      while (!rest.empty()) {
        auto name = der_read_header(rest, false);
        if (!name) break;
        if (name->element.tag == 0x86) cert.crl_urls.push_back(lossy_utf8(name->element.content));
        rest = name->rest;
      }
    }
  }
}

}  // namespace

void apply_certificate_extension(Certificate& cert, std::string_view id, ByteView bytes) {
  std::optional<DerElement> value;
  if (auto e = der_read_single(bytes, false)) value = *e;
  if (id == oid::basic_constraints) {
    basic_constraints(cert, value);
  } else if (id == oid::key_usage) {
    key_usage(cert, value);
  } else if (id == oid::subject_key_identifier) {
    if (value) cert.subject_key_id = std::vector<std::uint8_t>(value->content.begin(), value->content.end());
  } else if (id == oid::authority_key_identifier) {
    cert.authority_key_id.reset();
    for (const auto& k : children_or_none(value))
      if (k.tag == 0x80) {
        cert.authority_key_id = std::vector<std::uint8_t>(k.content.begin(), k.content.end());
        break;
      }
  } else if (id == oid::extended_key_usage) {
    extended_key_usage(cert, value);
  } else if (id == oid::authority_info_access) {
    authority_info_access(cert, value);
  } else if (id == oid::crl_distribution_points) {
    crl_distribution_points(cert, value);
  }
}

}  // namespace quill::sign
