#include "sign/signer_certificate_checks.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "sign/wordings.hpp"

namespace quill::sign {

namespace {

constexpr std::array<std::string_view, 6> document_signing_purposes = {
    "2.5.29.37.0",             // any extended key usage
    "1.3.6.1.5.5.7.3.4",       // e-mail protection
    "1.3.6.1.5.5.7.3.3",       // code signing
    "1.3.6.1.5.5.7.3.36",      // document signing
    "1.2.840.113583.1.1.5",    // PDF signing software's document signing
    "1.3.6.1.4.1.311.10.3.12", // Windows document signing
};
constexpr std::string_view timestamping_purpose = "1.3.6.1.5.5.7.3.8";

bool allows_signatures(const Certificate& c) {
  if (!c.key_usage) return true;
  const unsigned bits = *c.key_usage;
  return (bits >> key_usage_bit::digital_signature & 1u) || (bits >> key_usage_bit::non_repudiation & 1u);
}

bool lists(const std::vector<std::string>& purposes, std::string_view oid) {
  return std::find(purposes.begin(), purposes.end(), oid) != purposes.end();
}

}  // namespace

std::optional<SignMessage> check_signer_certificate(const Certificate& certificate) {
  if (!allows_signatures(certificate)) return SignMessage::plain(pdf::SIGNER_KEY_USAGE);
  if (const auto& eku = certificate.extended_key_usage) {
    const bool signing = std::any_of(document_signing_purposes.begin(), document_signing_purposes.end(),
                                     [&](std::string_view p) { return lists(*eku, p); });
    if (!signing) return SignMessage::plain(pdf::SIGNER_EXTENDED_KEY_USAGE);
  }
  if (!certificate.unrecognised_critical_extensions.empty()) {
    std::string joined;
    for (const auto& oid : certificate.unrecognised_critical_extensions) {
      if (!joined.empty()) joined += ", ";
      joined += oid;
    }
    return SignMessage::with_arguments(pdf::SIGNER_CRITICAL_EXTENSIONS, SignMessage::Text{std::move(joined)});
  }
  return std::nullopt;
}

std::optional<std::string> signer_certificate_problem(const Certificate& certificate) {
  auto problem = check_signer_certificate(certificate);
  if (!problem) return std::nullopt;
  constexpr std::string_view prefix = "The signer's certificate ";
  std::string_view text = problem->text;
  if (!text.starts_with(prefix)) return problem->text;
  text.remove_prefix(prefix.size());
  if (text.ends_with('.')) text.remove_suffix(1);
  return "it " + std::string(text);
}

bool Certificate::is_timestamping_certificate() const {
  return extended_key_usage && lists(*extended_key_usage, timestamping_purpose) && allows_signatures(*this) &&
         unrecognised_critical_extensions.empty();
}

}  // namespace quill::sign
