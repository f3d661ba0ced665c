#include "engine/page_operations.hpp"

#include <crypt/security_handler.hpp>
#include <organize/page_tree.hpp>
#include <print/text_direction.hpp>

#include "engine/document_loading.hpp"
#include "engine/new_document.hpp"
#include "engine/session.hpp"

namespace quill::engine {

namespace {

// P bits that allow taking pages out: modify the contents, assemble.
constexpr std::uint32_t modify_bit = 8;
constexpr std::uint32_t assemble_bit = 1024;

// The record's document, once its permissions allow taking pages out.
std::expected<const cos::Document*, Error> pages_source(const Session& session, std::uint64_t id,
                                                        const char* action) {
  const OpenDocument* record = session.find(id);
  if (!record) return std::unexpected(Error::NoSuchDocument{});
  if (!record->document) return std::unexpected(Error::NotEditable{record->not_editable_reason.value_or("")});
  if (const auto& handler = record->document->security[0]) {
    const crypt::Permissions permissions = handler->permissions();
    if (!permissions.owner_access && (permissions.bits & (modify_bit | assemble_bit)) == 0)
      return std::unexpected(Error::NotPermitted{action});
  }
  return &*record->document;
}

std::expected<std::vector<SplitPart>, Error> split_into(const Session& session, const cos::Document& document,
                                                        const SplitSpec& spec) {
  auto count = organize::page_count(document);
  if (!count) return std::unexpected(Error::Organize{count.error()});
  std::vector<SplitPart> parts;
  for (const auto& [start, end] : organize::split_ranges(*count, spec)) {
    std::vector<std::uint64_t> pages;
    for (std::uint64_t i = start; i < end; ++i) pages.push_back(i);
    auto part = organize::extract_pages(document, pages);
    if (!part) return std::unexpected(Error::Organize{part.error()});
    auto bytes = new_document_bytes(session, *part);
    if (!bytes) return std::unexpected(bytes.error());
    parts.push_back({start + 1, end, std::move(*bytes)});
  }
  return parts;
}

// Owner access for one document; false when the password isn't the owner's.
bool unlock(cos::Document& document, const std::string& password, std::expected<void, Error>* failure) {
  auto unlocked = document.unlock_owner(password);
  if (unlocked) return true;
  if (failure) {
    if (unlocked.error().is<cos::Error::WrongPassword>()) *failure = std::unexpected(Error::WrongPassword{});
    else *failure = std::unexpected(Error::from_cos(unlocked.error()));
  }
  return false;
}

bool needs_unlock(const cos::Document& document) {
  const auto& handler = document.security[0];
  return handler && !handler->permissions().owner_access;
}

}  // namespace

std::expected<std::vector<SplitPart>, Error> split_document(const Session& session, std::uint64_t id,
                                                            const SplitSpec& spec) {
  auto document = pages_source(session, id, "splitting the document");
  if (!document) return std::unexpected(document.error());
  return split_into(session, **document, spec);
}

std::expected<std::vector<SplitPart>, Error> split_by_size(const Session& session, std::uint64_t id,
                                                           std::uint64_t max_bytes) {
  auto document = pages_source(session, id, "splitting the document");
  if (!document) return std::unexpected(document.error());
  auto count = organize::page_count(**document);
  if (!count) return std::unexpected(Error::Organize{count.error()});
  organize::SplitAtPages boundaries;
  std::uint64_t total = 0;
  for (std::uint64_t page = 0; page < *count; ++page) {
    auto single = organize::extract_pages(**document, {page});
    if (!single) return std::unexpected(Error::Organize{single.error()});
    auto written = write_whole_document(session.clock, *single);
    if (!written) return std::unexpected(written.error());
    const std::uint64_t size = (*written)->size();
    // An equal total still fits.
    const bool fits = size <= max_bytes && total <= max_bytes - size;
    if (total > 0 && !fits) {
      boundaries.pages.push_back(page);
      total = 0;
    }
    total += size;
  }
  return split_document(session, id, SplitSpec(std::move(boundaries)));
}

std::expected<cos::BufferPtr, Error> extract_pages(const Session& session, std::uint64_t id,
                                                   const std::vector<std::uint64_t>& pages) {
  auto document = pages_source(session, id, "extracting pages");
  if (!document) return std::unexpected(document.error());
  auto extracted = organize::extract_pages(**document, pages);
  if (!extracted) return std::unexpected(Error::Organize{extracted.error()});
  return new_document_bytes(session, *extracted);
}

std::vector<bool> pages_with_upward_text(const Session& session, std::uint64_t id,
                                         const std::set<std::uint64_t>& pages) {
  const OpenDocument* record = session.find(id);
  if (!record) return {};
  std::optional<cos::Document> loaded;
  if (record->document) {
    loaded = record->document->clone();
  } else {
    auto read = load_with_password(record->file_bytes, record->passwords.for_loading());
    if (!read) return {};
    loaded = std::move(*read);
  }
  std::vector<bool> flags(record->page_count(), false);
  for (std::uint64_t i = 0; i < flags.size(); ++i)
    if (pages.contains(i)) flags[i] = print::page_text_runs_upward(*loaded, i);
  return flags;
}

std::expected<void, Error> unlock_with_password(Session& session, std::uint64_t id, const std::string& password) {
  OpenDocument* record = session.find(id);
  if (!record) return std::unexpected(Error::NoSuchDocument{});
  if (!record->document) return std::unexpected(Error::NotEditable{record->not_editable_reason.value_or("")});
  if (!needs_unlock(*record->document)) return {};
  std::expected<void, Error> failure;
  if (!unlock(*record->document, password, &failure)) return failure;
  if (record->document->security_changed == 0) record->passwords.owner = password;
  auto follow = [&](std::vector<Revision>& revisions) {
    for (Revision& revision : revisions) {
      if (!needs_unlock(revision.document) || !unlock(revision.document, password, nullptr)) continue;
      if (revision.document.security_changed == 0) revision.passwords.owner = password;
    }
  };
  follow(record->undo_revisions);
  follow(record->redo_revisions);
  return {};
}

}  // namespace quill::engine
