#include "sign/certificate_files.hpp"

#include "cos/utf8.hpp"
#include "sign/base64.hpp"
#include "sign/cms.hpp"

namespace quill::sign {

namespace {

std::string_view trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

bool carries_certificates(std::string_view label) { return label == "CERTIFICATE" || label == "PKCS7" || label == "CMS"; }

}  // namespace

Result<std::vector<Certificate>> load_certificates(ByteView bytes) {
  if (!bytes.empty() && bytes[0] == 0x30) {
    auto single = parse_certificate(bytes);
    if (single) return std::vector<Certificate>{std::move(*single)};
    if (auto bundle = read_certificate_bundle(bytes)) return bundle;
    return std::unexpected(single.error());
  }
  const std::string text = cos::utf8::lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::vector<Certificate> found;
  std::optional<std::string> open_label;
  std::string gathered;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    auto nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string_view line = trim(std::string_view(text).substr(pos, nl - pos));
    pos = nl + 1;
    if (line.starts_with("-----BEGIN ") && line.size() >= 16 && line.ends_with("-----")) {
      std::string_view label = line.substr(11, line.size() - 16);
      gathered.clear();
      open_label = carries_certificates(label) ? std::optional<std::string>(label) : std::nullopt;
    } else if (line.starts_with("-----END ") && line.size() >= 14 && line.ends_with("-----")) {
      std::string_view label = line.substr(9, line.size() - 14);
      if (!open_label || label != *open_label) continue;
      auto der = base64_decode_lenient(gathered);
      if (!der) return malformed("PEM base64");
      if (*open_label == "CERTIFICATE") {
        auto c = parse_certificate(*der);
        if (!c) return std::unexpected(c.error());
        found.push_back(std::move(*c));
      } else {
        auto bundle = read_certificate_bundle(*der);
        if (!bundle) return std::unexpected(bundle.error());
        for (auto& c : *bundle) found.push_back(std::move(c));
      }
      open_label.reset();
      gathered.clear();
    } else if (open_label) {
      gathered.append(line);
    }
  }
  if (open_label) return malformed("a PEM block is not closed");
  if (found.empty()) return malformed("no certificate found (expected DER, PEM or a PKCS #7 bundle)");
  return found;
}

std::optional<X509Name> certificate_subject_name(ByteView bytes) {
  auto header = der_read_header(bytes, false);
  if (!header || !header->rest.empty() || header->element.tag != 0x30) return std::nullopt;
  auto certificate = der_children(header->element);
  if (!certificate || certificate->empty()) return std::nullopt;
  auto tbs = der_children((*certificate)[0]);
  if (!tbs || tbs->empty()) return std::nullopt;
  const std::size_t index = (*tbs)[0].tag == 0xA0 ? 5 : 4;
  if (tbs->size() <= index) return std::nullopt;
  auto name = parse_x509_name((*tbs)[index]);
  if (!name) return std::nullopt;
  return std::move(*name);
}

std::string certificate_to_pem(const Certificate& certificate) {
  return "-----BEGIN CERTIFICATE-----\n" + base64_encode_lines(certificate.der, 64) + "-----END CERTIFICATE-----\n";
}

}  // namespace quill::sign
