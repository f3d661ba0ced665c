#include "inspect/mupdf_reader.hpp"

#include <cstdlib>
#include <cstring>

#include "service/job_hooks.hpp"
#include "service/job_limits.hpp"
#include "render/limits.hpp"

namespace quill::render {

namespace {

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
  reader->budget_ = std::make_unique<MemoryBudget>(memory_limit.value_or(render_memory_budget));
  reader->ctx_ = fz_new_context(reader->budget_->alloc(), nullptr, store_bytes);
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
  // MuPDF's repair of a damaged file can otherwise run for minutes.
  JobLimits limits;
  limits.deadline = deadline_clock_now() + job_time_limit;
  JobLimitsScope scope(limits);
  auto failed = mupdf_try(ctx, [&] {
    fz_stream* stream = open_limited_stream(ctx, data.data(), data.size());
    fz_try(ctx) { doc = pdf_open_document_with_stream(ctx, stream); }
    fz_always(ctx) { fz_drop_stream(ctx, stream); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    needs_password = pdf_needs_password(ctx, doc);
    if (needs_password) authenticated = pdf_authenticate_password(ctx, doc, cpass);
  });
  reader->doc_ = doc;
  if (!failed && limits.ended) failed = MupdfError{FZ_ERROR_GENERIC, "the time limit passed while opening the document"};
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
