#include "sign/cms.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "sign/der_writer.hpp"
#include "sign/oids.hpp"
#include "sign/wordings.hpp"

namespace quill::sign {

namespace {

std::unexpected<SignError> cms_error(std::string_view label) { return malformed(fmt::format("CMS: {}", label)); }

void add_note(std::vector<std::string_view>& notes, std::string_view sentence) {
  if (std::find(notes.begin(), notes.end(), sentence) == notes.end()) notes.push_back(sentence);
}

std::vector<std::uint8_t> copy(ByteView v) { return {v.begin(), v.end()}; }

// Steps shared by signatures and bundles: ContentInfo, the signed-data
// identifier and the [0] content holding exactly one SignedData element.
Result<DerElement> open_content_info(const DerElement& top) {
  if (auto t = der_expect_tag(top, 0x30, "ContentInfo"); !t) return std::unexpected(t.error());
  auto kids = der_children(top);
  if (!kids) return std::unexpected(kids.error());
  if (kids->size() != 2) return cms_error("ContentInfo");
  auto type = der_oid_text((*kids)[0]);
  if (!type) return std::unexpected(type.error());
  if (*type != oid::signed_data) return cms_error("not SignedData");
  auto content = der_expect_tag((*kids)[1], 0xA0, "content");
  if (!content) return std::unexpected(content.error());
  auto inner = der_read_header(content->content, content->ber);
  if (!inner) return std::unexpected(inner.error());
  if (!inner->rest.empty()) return malformed("trailing bytes after DER element");
  return inner->element;
}

struct AttributeValues {
  std::string oid;
  std::vector<DerElement> values;
};

// An Attribute's type and values; nullopt for one that is skipped.
Result<std::optional<AttributeValues>> read_attribute(const DerElement& attribute) {
  auto parts = der_children(attribute);
  if (!parts) return std::unexpected(parts.error());
  if (parts->empty()) return std::optional<AttributeValues>();
  auto id = der_oid_text(parts->front());
  if (!id) return std::optional<AttributeValues>();
  AttributeValues out{std::move(*id), {}};
  if (parts->size() > 1)
    if (auto values = der_children((*parts)[1])) out.values = std::move(*values);
  return std::optional(std::move(out));
}

Result<void> read_signed_attributes(SignerInfo& si, const DerElement& element) {
  if (element.whole.size() >= 2 && element.whole[1] == 0x80) {
    si.signed_attributes_der = der_tlv(0x31, element.content);
  } else {
    auto bytes = copy(element.whole);
    bytes[0] = 0x31;
    si.signed_attributes_der = std::move(bytes);
  }
  auto attributes = der_children(element);
  if (!attributes) return std::unexpected(attributes.error());
  bool seen_content_type = false, seen_digest = false;
  for (const auto& a : *attributes) {
    auto attribute = read_attribute(a);
    if (!attribute) return std::unexpected(attribute.error());
    if (!*attribute) continue;
    const auto& [id, values] = **attribute;
    if (id == oid::content_type) {
      if (seen_content_type || values.size() != 1)
        return cms_error("the signed attributes must hold one content type with one value");
      seen_content_type = true;
      auto text = der_oid_text(values[0]);
      if (!text) return std::unexpected(text.error());
      si.content_type = std::move(*text);
    } else if (id == oid::message_digest) {
      if (seen_digest || values.size() != 1)
        return cms_error("the signed attributes must hold one message digest with one value");
      seen_digest = true;
      si.message_digest = copy(values[0].content);
    } else if (id == oid::signing_time) {
      if (!values.empty())
        if (auto t = der_time(values[0])) si.signing_time = *t;
    } else if (id == oid::signing_certificate || id == oid::signing_certificate_v2) {
      si.has_signing_certificate = true;
    }
  }
  return {};
}

Result<void> read_unsigned_attributes(SignerInfo& si, const DerElement& element) {
  auto attributes = der_children(element);
  if (!attributes) return std::unexpected(attributes.error());
  for (const auto& a : *attributes) {
    auto attribute = read_attribute(a);
    if (!attribute) return std::unexpected(attribute.error());
    if (!*attribute || (*attribute)->oid != oid::timestamp_token) continue;
    si.has_timestamp_attribute = true;
    const auto& values = (*attribute)->values;
    si.timestamp_token = values.empty() ? std::nullopt : std::optional(copy(values[0].whole));
  }
  return {};
}

}  // namespace

Result<SignerInfo> parse_signer_info(const DerElement& element) {
  auto kids_r = der_children(element);
  if (!kids_r) return std::unexpected(kids_r.error());
  const auto& kids = *kids_r;
  SignerInfo si;
  if (kids.size() < 2) return cms_error("sid");
  const DerElement& sid = kids[1];
  if (sid.tag == 0x30) {
    auto parts = der_children(sid);
    if (!parts) return std::unexpected(parts.error());
    if (parts->size() != 2) return cms_error("issuerAndSerialNumber");
    si.sid = IssuerAndSerialNumber{copy((*parts)[0].whole), copy((*parts)[1].content)};
  } else {
    si.sid = SubjectKeyIdentifier{copy(sid.content)};
  }
  if (kids.size() < 3) return cms_error("digestAlgorithm");
  auto digest_parts = der_children(kids[2]);
  if (!digest_parts) return std::unexpected(digest_parts.error());
  if (digest_parts->empty()) return cms_error("digestAlgorithm");
  auto digest_oid = der_oid_text(digest_parts->front());
  if (!digest_oid) return std::unexpected(digest_oid.error());
  auto digest = DigestAlgorithm::from_oid(*digest_oid);
  if (!digest) return unsupported(fmt::format("digest {}", *digest_oid));
  si.digest_algorithm = *digest;

  std::size_t at = 3;
  if (at < kids.size() && kids[at].tag == 0xA0) {
    if (auto r = read_signed_attributes(si, kids[at]); !r) return std::unexpected(r.error());
    ++at;
  }
  if (at >= kids.size()) return cms_error("signatureAlgorithm");
  auto algorithm = parse_signature_algorithm(kids[at]);
  if (!algorithm) return std::unexpected(algorithm.error());
  si.signature_algorithm = *algorithm;
  if (++at >= kids.size()) return cms_error("signature");
  auto signature = der_octet_string(kids[at], "signature");
  if (!signature) return std::unexpected(signature.error());
  si.signature = signature->to_vector();
  for (++at; at < kids.size(); ++at)
    if (kids[at].tag == 0xA1)
      if (auto r = read_unsigned_attributes(si, kids[at]); !r) return std::unexpected(r.error());
  return si;
}

Result<std::vector<Certificate>> read_certificate_set(const DerElement& element) {
  auto kids = der_children(element);
  if (!kids) return std::unexpected(kids.error());
  std::vector<Certificate> out;
  for (const auto& k : *kids) {
    if (k.tag != 0x30) continue;
    if (auto c = parse_certificate(k.whole)) out.push_back(std::move(*c));
  }
  return out;
}

Result<SignedData> read_signed_data(ByteView bytes) {
  auto head = der_read_header(bytes, true);
  if (!head) return std::unexpected(head.error());
  const DerElement& top = head->element;
  SignedData out;
  if (top.whole.size() >= 2 && top.whole[1] == 0x80) add_note(out.notes, pdf::BER_ENCODED);
  auto signed_data = open_content_info(top);
  if (!signed_data) return std::unexpected(signed_data.error());
  auto kids_r = der_children(*signed_data);
  if (!kids_r) return std::unexpected(kids_r.error());
  const auto& kids = *kids_r;
  if (kids.size() < 3) return cms_error("encapContentInfo");
  auto encap = der_children(kids[2]);
  if (!encap) return std::unexpected(encap.error());
  if (encap->empty()) return cms_error("eContentType");
  auto type = der_oid_text(encap->front());
  if (!type) return std::unexpected(type.error());
  out.content_type = std::move(*type);
  if (encap->size() > 1 && (*encap)[1].tag == 0xA0) {
    const DerElement& wrapper = (*encap)[1];
    auto inner = der_read_header(wrapper.content, wrapper.ber);
    if (!inner) return std::unexpected(inner.error());
    if (!inner->rest.empty()) return malformed("trailing bytes after DER element");
    if (inner->element.tag != 0x04) add_note(out.notes, pdf::SEGMENTED_CONTENT);
    auto octets = der_octet_string(inner->element, "eContent");
    if (!octets) return std::unexpected(octets.error());
    out.econtent = octets->to_vector();
  }
  std::optional<DerElement> signer_infos;
  for (std::size_t i = 3; i < kids.size(); ++i) {
    if (kids[i].tag == 0x31) {
      signer_infos = kids[i];
    } else if (kids[i].tag == 0xA0) {
      auto certs = read_certificate_set(kids[i]);
      if (!certs) return std::unexpected(certs.error());
      for (auto& c : *certs) out.certificates.push_back(std::move(c));
    }
  }
  if (!signer_infos) return cms_error("no signerInfos");
  auto first = der_read_header(signer_infos->content, signer_infos->ber);
  if (signer_infos->content.empty()) return cms_error("no signer");
  if (!first) return std::unexpected(first.error());
  auto signer = parse_signer_info(first->element);
  if (!signer) return std::unexpected(signer.error());
  if (signer->content_type && *signer->content_type != out.content_type)
    return cms_error("the signed content type is not the encapsulated content type");
  out.signer = std::move(*signer);
  return out;
}

Result<std::vector<Certificate>> read_certificate_bundle(ByteView bytes) {
  auto head = der_read_header(bytes, true);
  if (!head) return std::unexpected(head.error());
  if (!head->rest.empty()) return cms_error("data after the bundle");
  auto signed_data = open_content_info(head->element);
  if (!signed_data) return std::unexpected(signed_data.error());
  auto kids_r = der_children(*signed_data);
  if (!kids_r) return std::unexpected(kids_r.error());
  const auto& kids = *kids_r;
  auto shape_ok = [&] {
    if (kids.size() < 4 || kids[0].tag != 0x02 || kids[1].tag != 0x31 || kids[2].tag != 0x30 ||
        kids.back().tag != 0x31)
      return false;
    auto encap = der_children(kids[2]);
    if (!encap || encap->empty() || !der_oid_text(encap->front())) return false;
    const std::size_t middle = kids.size() - 4;
    if (middle == 0) return true;
    if (middle == 1) return kids[3].tag == 0xA0 || kids[3].tag == 0xA1;
    return middle == 2 && kids[3].tag == 0xA0 && kids[4].tag == 0xA1;
  };
  if (!shape_ok()) return cms_error("SignedData");
  std::vector<Certificate> out;
  for (std::size_t i = 3; i + 1 < kids.size(); ++i) {
    if (kids[i].tag != 0xA0) continue;
    auto certs = read_certificate_set(kids[i]);
    if (!certs) return std::unexpected(certs.error());
    for (auto& c : *certs) out.push_back(std::move(c));
  }
  if (out.empty()) return cms_error("the bundle holds no certificate");
  return out;
}

}  // namespace quill::sign
