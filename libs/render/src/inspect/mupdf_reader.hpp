// A document opened by MuPDF for inspection, in a context of its own. The
// context's allocator counts every byte MuPDF holds and refuses what would
// pass the memory limit (the render budget when none is given), since MuPDF's
// loader has no such option, and the open itself is held to the job time
// limit. One thread at a time; the file bytes are read in place and kept.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include <cos/shared_bytes.hpp>

#include "service/mupdf_call.hpp"

namespace quill::render {

class MemoryBudget;

struct OpenFailure {
  enum class Kind : std::uint8_t { PasswordRequired, WrongPassword, Unreadable, Encryption };
  Kind kind = Kind::Unreadable;
  // MuPDF's message; for Encryption the failure's name: "MissingIDEntry",
  // "InvalidEncryption" or "UnsupportedAlgorithm".
  std::string message;
};

class MupdfReader {
 public:
  // Opens the bytes and authenticates the password (the empty password when
  // none is given; MuPDF stops a password at its first NUL).
  static std::expected<std::unique_ptr<MupdfReader>, OpenFailure> open(
      const cos::SharedBytes& bytes, const std::optional<std::string>& password,
      std::optional<std::uint64_t> memory_limit);
  ~MupdfReader();
  MupdfReader(const MupdfReader&) = delete;
  MupdfReader& operator=(const MupdfReader&) = delete;

  fz_context* ctx() const { return ctx_; }
  pdf_document* document() const { return doc_; }

 private:
  MupdfReader();

  std::unique_ptr<MemoryBudget> budget_;  // outlives the context that allocates through it
  cos::SharedBytes bytes_;
  fz_context* ctx_ = nullptr;
  pdf_document* doc_ = nullptr;
};

// MuPDF names no encryption failure; its messages are sorted into the three
// names callers show.
std::optional<std::string> encryption_failure_name(const std::string& message);

}  // namespace quill::render
