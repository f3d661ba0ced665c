#include "sign/digital_id_file.hpp"

#include <algorithm>

#include "cos/utf8.hpp"
#include "sign/base64.hpp"
#include "sign/der_writer.hpp"
#include "sign/pkcs12_encryption.hpp"
#include "sign/pkcs12_key_derivation.hpp"

namespace quill::sign {

namespace {

constexpr std::string_view DATA = "1.2.840.113549.1.7.1";
constexpr std::string_view ENCRYPTED_DATA = "1.2.840.113549.1.7.6";
constexpr std::string_view KEY_BAG = "1.2.840.113549.1.12.10.1.1";
constexpr std::string_view SHROUDED_KEY_BAG = "1.2.840.113549.1.12.10.1.2";
constexpr std::string_view CERT_BAG = "1.2.840.113549.1.12.10.1.3";
constexpr std::string_view X509_CERTIFICATE = "1.2.840.113549.1.9.22.1";
constexpr std::string_view LOCAL_KEY_ID = "1.2.840.113549.1.9.21";
constexpr std::string_view FRIENDLY_NAME = "1.2.840.113549.1.9.20";

template <class T>
std::unexpected<SignError> fail(const Result<T>& r) {
  return std::unexpected(r.error());
}
std::unexpected<SignError> pkcs12_malformed(std::string_view name) {
  return malformed("PKCS #12: " + std::string(name));
}

struct BagEntry {
  bool is_key = false;
  SecretBytes bytes;
  std::optional<std::vector<std::uint8_t>> local_key_id;
  std::optional<std::string> friendly_name;
};

// Every certificate bag's certificate, in order, with the bag it came from;
// other bags and certificates that don't read are passed over.
struct Parsed {
  Certificate certificate;
  const BagEntry* entry;
};
std::vector<Parsed> certificate_bag_certificates(const std::vector<BagEntry>& bags) {
  std::vector<Parsed> certificates;
  for (const auto& bag : bags) {
    if (bag.is_key) continue;
    if (auto c = parse_certificate(bag.bytes.view())) certificates.push_back({std::move(*c), &bag});
  }
  return certificates;
}

struct Walk {
  std::string_view password;
  std::uint64_t budget = PKCS12_ROUND_BUDGET;
  std::vector<BagEntry> entries;
};

Result<std::vector<std::uint8_t>> decode_text_form(std::string_view text, bool pem) {
  if (pem) {
    std::size_t pos = 0;
    while (pos < text.size()) {
      const std::size_t before = pos;
      if (cos::utf8::next(text, pos) == cos::utf8::replacement && pos - before != 3)
        return pkcs12_malformed("PEM file is not valid text");
    }
    const auto begin = text.find("-----BEGIN ");
    if (begin == std::string_view::npos) return pkcs12_malformed("PEM file has no BEGIN marker");
    const auto newline = text.find('\n', begin);
    const std::size_t body_start = newline == std::string_view::npos ? text.size() : newline + 1;
    const auto end = text.find("-----END ");
    if (end == std::string_view::npos || end < body_start) return pkcs12_malformed("PEM file has no END marker");
    text = text.substr(body_start, end - body_start);
    if (std::all_of(text.begin(), text.end(), is_ascii_space)) return pkcs12_malformed("PEM file has an empty body");
  }
  std::string compact;
  compact.reserve(text.size());
  for (char c : text)
    if (!is_ascii_space(c)) compact.push_back(c);
  auto decoded = base64_decode_strict(compact);
  if (!decoded) return pkcs12_malformed("base64: " + decoded.error());
  return std::move(*decoded);
}

void read_attributes(const DerElement& set, BagEntry& entry) {
  auto attributes = der_children(set);
  if (!attributes) return;
  for (const auto& attribute : *attributes) {
    auto parts = der_children(attribute);
    if (!parts || parts->empty()) continue;
    auto oid = der_oid_text((*parts)[0]);
    if (!oid || parts->size() < 2) continue;
    auto values = der_children((*parts)[1]);
    if (!values || values->empty()) continue;
    const DerElement& value = (*values)[0];
    if (*oid == LOCAL_KEY_ID) {
      auto id = der_octet_string(value, "local key id");
      entry.local_key_id = id ? std::optional(id->to_vector()) : std::nullopt;
    } else if (*oid == FRIENDLY_NAME) {
      entry.friendly_name = der_text(value);
    }
  }
}

// `decrypted`: the octets came out of a decryption, so a structure that
// does not read means the password was wrong.
Result<void> read_safe_contents(ByteView octets, bool decrypted, Walk& walk) {
  auto outer = der_read_single(octets, true);
  if (!outer) return decrypted ? std::unexpected(SignError::wrong_password()) : fail(outer);
  auto bags = der_children(*outer);
  if (!bags) return decrypted ? std::unexpected(SignError::wrong_password()) : fail(bags);
  for (const auto& bag : *bags) {
    auto parts = der_children(bag);
    if (!parts) return fail(parts);
    if (parts->empty()) continue;
    auto type = der_oid_text((*parts)[0]);
    if (!type || parts->size() < 2 || (*parts)[1].tag != 0xA0) continue;
    auto value = der_read_single((*parts)[1].content, true);
    if (!value) continue;
    BagEntry entry;
    if (parts->size() > 2) read_attributes((*parts)[2], entry);
    if (*type == KEY_BAG) {
      entry.is_key = true;
      entry.bytes = SecretBytes({value->whole.begin(), value->whole.end()});
    } else if (*type == SHROUDED_KEY_BAG) {
      auto shrouded = der_children(*value);
      if (!shrouded) return fail(shrouded);
      if (shrouded->size() != 2) return pkcs12_malformed("EncryptedPrivateKeyInfo");
      auto ciphertext = der_octet_string((*shrouded)[1], "encrypted private key");
      if (!ciphertext) return fail(ciphertext);
      auto plain = decrypt_pkcs12_content((*shrouded)[0], walk.password, ciphertext->bytes(), walk.budget);
      if (!plain) return fail(plain);
      SecretBytes key(std::move(*plain));
      if (!der_read_single(key.view(), false)) return std::unexpected(SignError::wrong_password());
      entry.is_key = true;
      entry.bytes = std::move(key);
    } else if (*type == CERT_BAG) {
      auto cert_bag = der_children(*value);
      if (!cert_bag || cert_bag->size() < 2) continue;
      auto cert_type = der_oid_text((*cert_bag)[0]);
      if (!cert_type || *cert_type != X509_CERTIFICATE) continue;
      auto inner = der_read_single((*cert_bag)[1].content, true);
      if (!inner) continue;
      auto der = der_octet_string(*inner, "certificate");
      if (!der) continue;
      entry.bytes = SecretBytes(der->to_vector());
    } else {
      continue;
    }
    walk.entries.push_back(std::move(entry));
  }
  return {};
}

Result<void> read_content_info(const DerElement& info, Walk& walk) {
  auto parts = der_children(info);
  if (!parts) return fail(parts);
  if (parts->empty()) return pkcs12_malformed("ContentInfo");
  auto type = der_oid_text((*parts)[0]);
  if (!type) return fail(type);
  if (parts->size() < 2) return pkcs12_malformed("ContentInfo content");
  auto content = der_read_single((*parts)[1].content, true);
  if (!content) return fail(content);
  if (*type == DATA) {
    auto octets = der_octet_string(*content, "SafeContents");
    if (!octets) return fail(octets);
    return read_safe_contents(octets->bytes(), false, walk);
  }
  if (*type != ENCRYPTED_DATA) return {};  // enveloped data and others are not ours to open
  auto encrypted = der_children(*content);
  if (!encrypted) return fail(encrypted);
  if (encrypted->size() < 2) return pkcs12_malformed("EncryptedContentInfo");
  auto eci = der_children((*encrypted)[1]);
  if (!eci) return fail(eci);
  if (eci->size() < 2) return pkcs12_malformed("content encryption algorithm");
  if (eci->size() == 2) return pkcs12_malformed("encryptedContent");
  const DerElement& carrier = (*eci)[2];
  std::vector<std::uint8_t> ciphertext;
  if (carrier.tag == 0xA0) {
    auto pieces = der_children(carrier);
    if (!pieces) return fail(pieces);
    for (const auto& piece : *pieces) {
      auto octets = der_octet_string(piece, "encryptedContent");
      if (!octets) return fail(octets);
      auto b = octets->bytes();
      ciphertext.insert(ciphertext.end(), b.begin(), b.end());
    }
  } else if (carrier.tag == 0x80) {
    ciphertext.assign(carrier.content.begin(), carrier.content.end());
  } else {
    return pkcs12_malformed("encryptedContent");
  }
  auto plain = decrypt_pkcs12_content((*eci)[1], walk.password, ciphertext, walk.budget);
  if (!plain) return fail(plain);
  SecretBytes safe(std::move(*plain));
  return read_safe_contents(safe.view(), true, walk);
}

// The outer element, followed by nothing but white space (a file saved with
// a final line break).
Result<DerElement> read_pfx_element(ByteView der) {
  auto h = der_read_header(der, true);
  if (!h) return fail(h);
  if (!std::all_of(h->rest.begin(), h->rest.end(), [](std::uint8_t b) { return is_ascii_space(static_cast<char>(b)); }))
    return malformed("trailing bytes after DER element");
  return h->element;
}

}  // namespace

Result<DigitalId> read_digital_id_file(ByteView input, std::string_view password) {
  std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  // Binary DER may well end in a byte that looks like white space (a random
  // key id ending in 0x0A), so the end is trimmed for the text forms only.
  ByteView der = as_bytes(text);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);

  std::vector<std::uint8_t> decoded;
  if (text.empty() || static_cast<std::uint8_t>(text.front()) != 0x30) {
    const bool pem = text.size() >= 10 && text.starts_with("-----BEGIN");
    const bool base64 = std::all_of(text.begin(), text.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=' || is_ascii_space(c);
    });
    if (pem || base64) {
      auto bytes = decode_text_form(text, pem);
      if (!bytes) return fail(bytes);
      decoded = std::move(*bytes);
      der = decoded;
    }
  }

  auto pfx = read_pfx_element(der);
  if (!pfx) {
    if (pfx.error().is<SignError::Malformed>())
      return pkcs12_malformed("not a PKCS #12 file: " + std::get<SignError::Malformed>(pfx.error().detail).detail);
    return fail(pfx);
  }
  auto pfx_parts = der_children(*pfx);
  if (!pfx_parts) return fail(pfx_parts);
  if (pfx_parts->size() < 2) return pkcs12_malformed("authSafe");
  auto auth_safe_info = der_children((*pfx_parts)[1]);
  if (!auth_safe_info) return fail(auth_safe_info);
  if (auth_safe_info->empty()) return unsupported("public-key protected PKCS #12 files");
  auto auth_type = der_oid_text((*auth_safe_info)[0]);
  if (!auth_type || *auth_type != DATA) return unsupported("public-key protected PKCS #12 files");
  if (auth_safe_info->size() < 2) return pkcs12_malformed("authSafe content");
  auto wrapped = der_read_single((*auth_safe_info)[1].content, true);
  if (!wrapped) return fail(wrapped);
  auto auth_safe = der_octet_string(*wrapped, "authSafe");
  if (!auth_safe) return fail(auth_safe);

  Walk walk{password};
  if (pfx_parts->size() >= 3)
    if (auto mac = verify_pkcs12_mac((*pfx_parts)[2], password, auth_safe->bytes(), walk.budget); !mac)
      return fail(mac);

  auto safe = der_read_single(auth_safe->bytes(), true);
  if (!safe) return fail(safe);
  auto infos = der_children(*safe);
  if (!infos) return fail(infos);
  for (const auto& info : *infos)
    if (auto r = read_content_info(info, walk); !r) return fail(r);

  auto key_entry = std::find_if(walk.entries.begin(), walk.entries.end(), [](const BagEntry& e) { return e.is_key; });
  if (key_entry == walk.entries.end()) return pkcs12_malformed("no private key");
  auto key = read_private_key(key_entry->bytes.view());
  if (!key) return fail(key);

  auto certificates = certificate_bag_certificates(walk.entries);
  auto chosen = certificates.end();
  if (key_entry->local_key_id)
    chosen = std::find_if(certificates.begin(), certificates.end(),
                          [&](const Parsed& p) { return p.entry->local_key_id == key_entry->local_key_id; });
  if (chosen == certificates.end())
    chosen = std::find_if(certificates.begin(), certificates.end(),
                          [&](const Parsed& p) { return p.certificate.public_key == key->public_key; });
  if (chosen == certificates.end()) return pkcs12_malformed("no certificate for the private key");

  DigitalId id{std::move(*key), std::move(chosen->certificate), {}, key_entry->friendly_name};
  if (!id.friendly_name) id.friendly_name = chosen->entry->friendly_name;
  for (auto it = certificates.begin(); it != certificates.end(); ++it)
    if (it != chosen) id.chain.push_back(std::move(it->certificate));
  if (!(id.certificate.public_key == id.private_key.public_key))
    return pkcs12_malformed("the certificate does not match the private key");
  return id;
}

std::vector<std::uint8_t> encode_cert_bag(ByteView certificate_der, std::optional<ByteView> attributes) {
  auto cert_bag = der_sequence({der_oid(X509_CERTIFICATE), der_tlv(0xA0, der_tlv(0x04, certificate_der))});
  auto wrapped = der_tlv(0xA0, cert_bag);
  auto oid = der_oid(CERT_BAG);
  if (attributes) return der_sequence({oid, wrapped, *attributes});
  return der_sequence({oid, wrapped});
}

}  // namespace quill::sign
