#include "crypt/security_handler.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "aes.hpp"
#include "crypt/aes256_key.hpp"
#include "crypt/limits.hpp"
#include "crypt/password.hpp"
#include "crypt/rc4.hpp"
#include "crypt/rc4_key.hpp"
#include "digest.hpp"
#include "utf8.hpp"

namespace quill::crypt {
namespace {

constexpr std::array<std::uint8_t, 16> ZERO_IV{};
constexpr std::uint32_t PERMISSION_MASK = 0xF3C;
constexpr std::uint32_t RESERVED_CLEAR = 0xF3F;

// Labels of the AES-256 derivations from the caller's seed. Fixed forever:
// they are part of how files are written.
constexpr std::string_view FILE_KEY_LABEL = "brightfolio file key";
constexpr std::string_view SALTS_LABEL = "brightfolio salts";
constexpr std::string_view PERMS_FILLER_LABEL = "brightfolio perms filler";

ByteView as_bytes(std::string_view s) {
  return ByteView(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

Bytes seeded(ByteView seed, std::string_view label, std::size_t k) {
  constexpr std::array<std::uint8_t, 4> zeros{};
  Bytes out = detail::digest(detail::DigestKind::Sha256, {seed, as_bytes(label), zeros});
  out.resize(k);
  return out;
}

Bytes aes256_wrap(ByteView key, ByteView data) { return detail::aes_cbc(key, ZERO_IV, data, true); }

std::expected<SecurityHandler, Error> unsupported(std::string detail) {
  return std::unexpected(Error{Error::Unsupported{std::move(detail)}});
}

Bytes encrypt_o_r4(ByteView owner_bytes, ByteView user_bytes, const EncryptionParameters& parameters) {
  const Bytes key = owner_key(owner_bytes, parameters);
  const auto padded_user = pad_password(user_bytes);
  Bytes o = rc4(key, padded_user);
  if (parameters.r >= 3) {
    for (int i = 1; i <= RC4_EXTRA_PASSES; ++i) {
      Bytes k = key;
      for (auto& b : k) b ^= static_cast<std::uint8_t>(i);
      o = rc4(k, o);
    }
  }
  return o;
}

}  // namespace

SecurityHandler::SecurityHandler(EncryptionParameters parameters, Bytes file_key,
                                 std::optional<Bytes> user_password, bool user_only)
    : parameters_(std::move(parameters)),
      file_key_(std::move(file_key)),
      user_password_(std::move(user_password)),
      user_only_(user_only) {}

std::expected<SecurityHandler, Error> SecurityHandler::authenticate(
    const EncryptionParameters& parameters, ByteView first_id,
    std::optional<std::string_view> password) {
  if (!parameters.filter.empty() && !std::ranges::equal(parameters.filter, as_bytes("Standard"))) {
    const std::string_view name(reinterpret_cast<const char*>(parameters.filter.data()),
                                parameters.filter.size());
    return unsupported("/Filter /" + detail::utf8_lossy(name));
  }
  const std::string_view text = password.value_or(std::string_view());

  if (parameters.r >= 2 && parameters.r <= 4) {
    const PdfDocPassword doc = pdf_doc_password(text);
    std::array<Bytes, 2> candidates = {doc.bytes, {}};
    std::size_t count = 1;
    if (!doc.complete) {
      const ByteView raw = as_bytes(text);
      const ByteView first = raw.first(std::min<std::size_t>(raw.size(), MAX_PASSWORD_BYTES_R4));
      candidates[1].assign(first.begin(), first.end());
      count = 2;
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (auto owner = check_owner_password(candidates[i], parameters, first_id)) {
        return SecurityHandler(parameters, std::move(owner->file_key),
                               std::move(owner->user_password), false);
      }
      if (auto key = check_user_password(candidates[i], parameters, first_id)) {
        return SecurityHandler(parameters, std::move(*key), std::nullopt, true);
      }
    }
    return std::unexpected(Error{Error::WrongPassword{}});
  }
  if (parameters.r == 5 || parameters.r == 6) {
    auto match = check_password_aes(parameters, text);
    if (!match) return std::unexpected(std::move(match.error()));
    return SecurityHandler(parameters, std::move(match->file_key), std::nullopt, match->user_only);
  }
  return unsupported("revision " + std::to_string(parameters.r));
}

std::expected<SecurityHandler, Error> SecurityHandler::upgrade_to_owner(
    ByteView first_id, std::string_view password) const {
  auto upgraded = authenticate(parameters_, first_id, password);
  if (!upgraded) return upgraded;
  if (upgraded->user_only_ || upgraded->file_key_ != file_key_) {
    return std::unexpected(Error{Error::WrongPassword{}});
  }
  return upgraded;
}

SecurityHandler SecurityHandler::create(const EncryptionOptions& options, ByteView first_id) {
  EncryptionParameters parameters;
  parameters.filter.assign({'S', 't', 'a', 'n', 'd', 'a', 'r', 'd'});
  const std::uint32_t p = (options.permissions & PERMISSION_MASK) | ~RESERVED_CLEAR;
  parameters.p = static_cast<std::int32_t>(p);

  const Bytes std_cf = {'S', 't', 'd', 'C', 'F'};
  switch (options.algorithm) {
    case Algorithm::Rc4_40:
      parameters.v = 1;
      parameters.r = 2;
      parameters.length = 40;
      break;
    case Algorithm::Rc4_128:
      parameters.v = 2;
      parameters.r = 3;
      parameters.length = 128;
      break;
    case Algorithm::Aes128:
      parameters.v = 4;
      parameters.r = 4;
      parameters.length = 128;
      parameters.crypt_filters = {CryptFilter{std_cf, CryptMethod::AesV2}};
      break;
    case Algorithm::Aes256:
      parameters.v = 5;
      parameters.r = 6;
      parameters.length = 256;
      parameters.crypt_filters = {CryptFilter{std_cf, CryptMethod::AesV3}};
      break;
  }
  if (!parameters.crypt_filters.empty()) {
    parameters.stream_filter = std_cf;
    parameters.string_filter = std_cf;
    parameters.encrypt_metadata = options.encrypt_metadata;
  } else {
    parameters.encrypt_metadata = true;
  }

  if (options.algorithm != Algorithm::Aes256) {
    const Bytes user = pdf_doc_password(options.user_password).bytes;
    const Bytes owner =
        options.owner_password.empty() ? user : pdf_doc_password(options.owner_password).bytes;
    parameters.o = encrypt_o_r4(owner, user, parameters);
    Bytes file_key = compute_file_key(user, parameters, first_id);
    parameters.u = compute_u(file_key, parameters.r, first_id);
    return SecurityHandler(std::move(parameters), std::move(file_key), user, false);
  }

  const Bytes user = saslprep_password(options.user_password);
  const Bytes owner = saslprep_password(options.owner_password);
  const ByteView seed = options.seed;
  Bytes file_key = seeded(seed, FILE_KEY_LABEL, 32);
  const Bytes salts = seeded(seed, SALTS_LABEL, 32);
  const ByteView s = salts;
  const std::int64_t r = parameters.r;

  parameters.u = hash_r6(user, s.subspan(0, 8), {}, r);
  parameters.u.insert(parameters.u.end(), s.begin(), s.begin() + 16);
  parameters.ue = aes256_wrap(hash_r6(user, s.subspan(8, 8), {}, r), file_key);
  parameters.o = hash_r6(owner, s.subspan(16, 8), parameters.u, r);
  parameters.o.insert(parameters.o.end(), s.begin() + 16, s.end());
  parameters.oe = aes256_wrap(hash_r6(owner, s.subspan(24, 8), parameters.u, r), file_key);

  Bytes perms = {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                 static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 24),
                 0xFF, 0xFF, 0xFF, 0xFF,
                 static_cast<std::uint8_t>(parameters.encrypt_metadata ? 'T' : 'F'),
                 'a', 'd', 'b'};
  const Bytes filler = seeded(seed, PERMS_FILLER_LABEL, 4);
  perms.insert(perms.end(), filler.begin(), filler.end());
  parameters.perms = aes256_wrap(file_key, perms);

  return SecurityHandler(std::move(parameters), std::move(file_key), std::nullopt, false);
}

Permissions SecurityHandler::permissions() const {
  const auto p = static_cast<std::uint32_t>(parameters_.p);
  std::uint32_t bits = p;
  if ((parameters_.r == 5 || parameters_.r == 6) && parameters_.perms.size() >= 16) {
    const Bytes block =
        detail::aes_cbc(file_key_, ZERO_IV, ByteView(parameters_.perms).first(16), false);
    if (block[9] == 'a' && block[10] == 'd' && block[11] == 'b') {
      const std::uint32_t stored = std::uint32_t{block[0]} | std::uint32_t{block[1]} << 8 |
                                   std::uint32_t{block[2]} << 16 | std::uint32_t{block[3]} << 24;
      bits = stored & p;
    }
  }
  return Permissions{bits, !user_only_};
}

CryptMethod SecurityHandler::method_for(const DataKind& kind) const {
  if (parameters_.v < 4) return CryptMethod::Rc4;
  struct Pick {
    const EncryptionParameters& params;
    ByteView operator()(const DataKind::String&) const { return params.string_filter; }
    ByteView operator()(const DataKind::Stream&) const { return params.stream_filter; }
    ByteView operator()(const DataKind::EmbeddedFile&) const {
      return params.embedded_file_filter.empty() ? params.stream_filter
                                                 : params.embedded_file_filter;
    }
    ByteView operator()(const DataKind::Named& n) const { return n.name; }
  };
  const ByteView name = std::visit(Pick{parameters_}, kind.kind);
  const ByteView identity = as_bytes("Identity");
  if (name.empty() || std::ranges::equal(name, identity)) return CryptMethod::None;
  for (const CryptFilter& filter : parameters_.crypt_filters) {
    if (std::ranges::equal(filter.name, name)) return filter.method;
  }
  return CryptMethod::None;
}

}  // namespace quill::crypt
