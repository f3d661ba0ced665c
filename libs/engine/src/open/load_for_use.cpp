#include "engine/load_for_use.hpp"

#include <fmt/format.h>

#include <crypt/security_handler.hpp>

#include "engine/document_loading.hpp"
#include "support/failure_guard.hpp"

namespace quill::engine {

namespace {

// P bits that allow taking pages: modify the contents, assemble the document.
constexpr std::uint32_t modify_bit = 8;
constexpr std::uint32_t assemble_bit = 1024;

}  // namespace

std::expected<cos::Document, UseError> load_for_use(const cos::BufferPtr& bytes,
                                                    const std::optional<std::string>& password) {
  if (!bytes) return std::unexpected(UseError{UseError::Other{"the file could not be read"}});
  auto loaded = guarded([&] { return load_with_password(bytes, password); });
  if (!loaded) return std::unexpected(UseError{UseError::Other{"the file could not be read"}});
  if (!*loaded) {
    const cos::Error& error = loaded->error();
    if (error.is<cos::Error::PasswordRequired>() || (error.is<cos::Error::WrongPassword>() && !password))
      return std::unexpected(UseError{UseError::PasswordProtected{}});
    if (error.is<cos::Error::WrongPassword>()) return std::unexpected(UseError{UseError::WrongPassword{}});
    return std::unexpected(UseError{UseError::Other{error.message()}});
  }
  cos::Document document = std::move(**loaded);
  if (const auto& handler = document.security[0]) {
    const crypt::Permissions permissions = handler->permissions();
    if (!permissions.owner_access && (permissions.bits & (modify_bit | assemble_bit)) == 0)
      return std::unexpected(UseError{UseError::CopyNotAllowed{}});
  }
  return document;
}

std::expected<cos::Document, Error> open_for_use(std::string_view name, const cos::BufferPtr& bytes,
                                                 const std::optional<std::string>& password) {
  auto loaded = load_for_use(bytes, password);
  if (!loaded) return std::unexpected(Error::CouldNotUse{fmt::format("{}: {}", name, loaded.error().message())});
  return std::move(*loaded);
}

}  // namespace quill::engine
