#pragma once
// The verdict of one signature (or document timestamp) and the sentences
// that explain it. A plain record owned by the list that holds it: every
// text is an owned copy, nothing refers into the document or the file.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sign/certificate.hpp"
#include "sign/digest.hpp"
#include "sign/sign_message.hpp"
#include "sign/utc_date_time.hpp"

namespace quill::sign {

enum class Validity : std::uint8_t { Valid, Unknown, Invalid };

// What changed after the signed revision. Kind words are static texts, each
// at most once per list, in first-met order.
struct Modifications {
  struct Unchanged {
    bool operator==(const Unchanged&) const = default;
  };
  struct Permitted {
    std::vector<std::string_view> kinds;
    bool operator==(const Permitted&) const = default;
  };
  struct NotPermitted {
    std::vector<std::string_view> kinds;
    bool operator==(const NotPermitted&) const = default;
  };
  std::variant<Unchanged, Permitted, NotPermitted> value;
  bool operator==(const Modifications&) const = default;
};

struct SignatureVerification {
  // Where the field is
  std::string field_name;
  std::optional<std::uint32_t> page;
  std::optional<std::array<double, 4>> rect;  // min x, min y, max x, max y
  bool visible = false;

  // What the signature dictionary says
  bool is_signed = false;  // the field's /V resolves to a dictionary
  bool is_document_timestamp = false;
  bool has_timestamp = false;
  bool is_certification = false;
  std::uint8_t docmdp_permission = 0;
  std::optional<std::string> signer_name;
  std::optional<std::string> signing_time_text;
  std::optional<std::string> reason;
  std::optional<std::string> location;
  std::optional<std::string> contact_info;
  std::optional<std::string> subfilter;
  std::optional<std::string> algorithm;

  // What was signed
  std::uint64_t signed_length = 0;
  std::uint64_t revision = 0;
  Modifications modifications;

  // Who signed, and when
  std::optional<Certificate> certificate;
  std::vector<Certificate> chain;
  std::optional<DerTime> timestamp_time;
  std::optional<DerTime> signing_time;

  Validity validity = Validity::Unknown;
  std::vector<SignMessage> messages;

  // The digest algorithm is kept in one byte, 255 meaning none.
  std::optional<DigestAlgorithm> digest_algorithm() const;
  void set_digest_algorithm(std::optional<DigestAlgorithm> algorithm);

  // Invalid, with the sentence.
  void reject(SignMessage message);
  // Unknown, with "... can't check this signature yet: {detail}."
  void cannot_check(std::string detail);
  // A sentence that decides nothing.
  void note(SignMessage message);

 private:
  std::uint8_t digest_code_ = 255;
};

}  // namespace quill::sign
