#pragma once
// The one DER reader of the signature library: strict DER, or on request a
// lenient BER subset (indefinite lengths, segmented OCTET STRINGs) within
// fixed nesting bounds. Elements are views into the caller's buffer, which
// must outlive them; nothing is copied but child lists, texts and joined
// segments. All functions are pure and thread-safe.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sign/error.hpp"
#include "sign/utc_date_time.hpp"

namespace quill::sign {

using ByteView = std::span<const std::uint8_t>;

inline ByteView as_bytes(std::string_view s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

struct DerElement {
  ByteView content;        // value octets (without an end-of-contents marker)
  ByteView whole;          // identifier to last octet, marker included
  std::uint8_t tag = 0;    // the identifier octet as read
  bool ber = false;        // read in BER mode; children inherit it
};

struct DerHeader {
  DerElement element;
  ByteView rest;  // what follows the element in the buffer
};

// The octets of an OCTET STRING: a view, or newly joined segments.
class DerOctets {
 public:
  DerOctets() = default;
  explicit DerOctets(ByteView view) : data_(view) {}
  explicit DerOctets(std::vector<std::uint8_t> joined) : data_(std::move(joined)) {}
  ByteView bytes() const {
    if (auto* v = std::get_if<ByteView>(&data_)) return *v;
    return std::get<std::vector<std::uint8_t>>(data_);
  }
  std::vector<std::uint8_t> to_vector() const {
    auto b = bytes();
    return {b.begin(), b.end()};
  }

 private:
  std::variant<ByteView, std::vector<std::uint8_t>> data_;
};

Result<DerHeader> der_read_header(ByteView buffer, bool ber, unsigned depth = 0);
Result<DerElement> der_read_single(ByteView buffer, bool ber);
Result<std::vector<DerElement>> der_children(const DerElement& element);
Result<DerElement> der_expect_tag(const DerElement& element, std::uint8_t tag, std::string_view label);
Result<DerOctets> der_octet_string(const DerElement& element, std::string_view label, unsigned depth = 0);
Result<std::string> der_oid_text(const DerElement& element);
Result<std::uint64_t> der_small_uint(const DerElement& element);
Result<ByteView> der_bit_string_bytes(const DerElement& element);
std::optional<std::string> der_text(const DerElement& element);
Result<DerTime> der_time(const DerElement& element);
Result<DerTime> der_explicit_time(const DerElement& element);

}  // namespace quill::sign
