#include "inspect/mupdf_reader.hpp"

#include <cstdlib>
#include <cstring>

namespace quill::render {

struct AllocationCounter {
  std::uint64_t limit = 0;
  std::uint64_t used = 0;
};

namespace {

// Room before each block for its size, keeping MuPDF's alignment.
constexpr std::size_t header_bytes = alignof(std::max_align_t);

void* counted_malloc(void* user, size_t size) {
  auto* counter = static_cast<AllocationCounter*>(user);
  if (size > counter->limit - counter->used || size > SIZE_MAX - header_bytes) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + header_bytes));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  counter->used += size;
  return block + header_bytes;
}

void counted_free(void* user, void* p) {
  if (p == nullptr) return;
  auto* counter = static_cast<AllocationCounter*>(user);
  auto* block = static_cast<unsigned char*>(p) - header_bytes;
  size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  counter->used -= size;
  std::free(block);
}

void* counted_realloc(void* user, void* p, size_t size) {
  if (p == nullptr) return counted_malloc(user, size);
  if (size == 0) {
    counted_free(user, p);
    return nullptr;
  }
  auto* counter = static_cast<AllocationCounter*>(user);
  auto* block = static_cast<unsigned char*>(p) - header_bytes;
  size_t old = 0;
  std::memcpy(&old, block, sizeof old);
  if (size > old && (size - old > counter->limit - counter->used || size > SIZE_MAX - header_bytes)) return nullptr;
  auto* grown = static_cast<unsigned char*>(std::realloc(block, size + header_bytes));
  if (grown == nullptr) return nullptr;
  std::memcpy(grown, &size, sizeof size);
  counter->used = counter->used - old + size;
  return grown + header_bytes;
}

void ignore_message(void*, const char*) {}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// MuPDF's object store; the limit, when there is one, bounds it as well.
constexpr size_t store_bytes = 64u * 1024 * 1024;

}  // namespace

std::optional<std::string> encryption_failure_name(const std::string& message) {
  if (contains(message, "identifier")) return "MissingIDEntry";
  if (!contains(message, "crypt") && !contains(message, "key length") && !contains(message, "password key")) {
    return std::nullopt;
  }
  if (contains(message, "unknown") || contains(message, "unspecified") || contains(message, "unsupported") ||
      contains(message, "not Identity or StdCF")) {
    return "UnsupportedAlgorithm";
  }
  return "InvalidEncryption";
}

MupdfReader::MupdfReader() = default;

MupdfReader::~MupdfReader() {
  if (ctx_ != nullptr) {
    if (doc_ != nullptr) {
      pdf_document* doc = doc_;
      mupdf_try(ctx_, [&] { pdf_drop_document(ctx_, doc); });
    }
    fz_drop_context(ctx_);
  }
}

std::expected<std::unique_ptr<MupdfReader>, OpenFailure> MupdfReader::open(
    const cos::SharedBytes& bytes, const std::optional<std::string>& password,
    std::optional<std::uint64_t> memory_limit) {
  std::unique_ptr<MupdfReader> reader(new MupdfReader());
  reader->bytes_ = bytes;
  if (memory_limit) {
    reader->counter_ = std::make_unique<AllocationCounter>(AllocationCounter{*memory_limit, 0});
    fz_alloc_context alloc{reader->counter_.get(), counted_malloc, counted_realloc, counted_free};
    reader->ctx_ = fz_new_context(&alloc, nullptr, store_bytes);
  } else {
    reader->ctx_ = fz_new_context(nullptr, nullptr, store_bytes);
  }
  if (reader->ctx_ == nullptr) return std::unexpected(OpenFailure{OpenFailure::Kind::Unreadable, "out of memory"});
  fz_context* ctx = reader->ctx_;
  fz_set_error_callback(ctx, ignore_message, nullptr);
  fz_set_warning_callback(ctx, ignore_message, nullptr);

  const auto data = reader->bytes_.bytes();
  const std::string pass = password ? std::string(password->c_str()) : std::string();
  const char* cpass = pass.c_str();
  pdf_document* doc = nullptr;
  int needs_password = 0;
  int authenticated = 1;
  auto failed = mupdf_try(ctx, [&] {
    fz_stream* stream = fz_open_memory(ctx, data.data(), data.size());
    fz_try(ctx) { doc = pdf_open_document_with_stream(ctx, stream); }
    fz_always(ctx) { fz_drop_stream(ctx, stream); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    needs_password = pdf_needs_password(ctx, doc);
    if (needs_password) authenticated = pdf_authenticate_password(ctx, doc, cpass);
  });
  reader->doc_ = doc;
  if (failed || doc == nullptr) {
    const std::string message = failed ? failed->message : std::string("the document could not be opened");
    if (auto name = encryption_failure_name(message)) {
      return std::unexpected(OpenFailure{OpenFailure::Kind::Encryption, *name});
    }
    return std::unexpected(OpenFailure{OpenFailure::Kind::Unreadable, message});
  }
  if (needs_password && !authenticated) {
    return std::unexpected(OpenFailure{password ? OpenFailure::Kind::WrongPassword
                                                : OpenFailure::Kind::PasswordRequired,
                                       {}});
  }
  return reader;
}

}  // namespace quill::render
