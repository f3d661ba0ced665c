#pragma once
// Why a document could not be opened at all. Only the page renderer's
// inspection refuses a file; the password cases tell the interface to ask
// for a password and open again.

#include <cstdint>
#include <render/inspection.hpp>
#include <string>

namespace quill::engine {

struct OpenError {
  enum class Kind : std::uint8_t { NotReadable, PasswordRequired, WrongPassword, Other };
  Kind kind = Kind::NotReadable;
  std::string detail;  // NotReadable and Other

  // "the file is not a readable PDF: {detail}", "the document is protected
  // by a password", "the password is incorrect", or the Other text as it is.
  std::string message() const;

  static OpenError from_inspection(const render::InspectError& error);
  friend bool operator==(const OpenError&, const OpenError&) = default;
};

}  // namespace quill::engine
