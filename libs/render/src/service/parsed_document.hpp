// One parse of a document, as the jobs of a handle or a render service share
// it: parsed once (its page count and its success or failure are the parse's),
// and realised as MuPDF documents over the same bytes, one for each thread
// that works in it at the same time, since a MuPDF document serves one thread
// at a time. The first document is the one the parse made; further ones are
// opened, with the same password, the first time a thread finds none free,
// and dropped again when idle for a while or when the memory budget runs
// short.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <cos/shared_bytes.hpp>

#include "service/mupdf_document.hpp"

namespace quill::render {

class ParsedDocument;

// A document for one thread, given back to its parse when dropped.
class DocumentLease {
 public:
  DocumentLease() = default;
  DocumentLease(std::shared_ptr<ParsedDocument> owner, std::unique_ptr<MupdfDocument> document);
  DocumentLease(DocumentLease&&) noexcept = default;
  DocumentLease& operator=(DocumentLease&& other) noexcept;
  ~DocumentLease();

  explicit operator bool() const { return document_ != nullptr; }
  MupdfDocument& operator*() const { return *document_; }
  MupdfDocument* operator->() const { return document_.get(); }
  void reset();
  // Drops the document instead of giving it back (its base is going away).
  void discard();

 private:
  std::shared_ptr<ParsedDocument> owner_;
  std::unique_ptr<MupdfDocument> document_;
};

class ParsedDocument : public std::enable_shared_from_this<ParsedDocument> {
 public:
  ~ParsedDocument();
  ParsedDocument(const ParsedDocument&) = delete;
  ParsedDocument& operator=(const ParsedDocument&) = delete;

  std::uint64_t page_count() const { return page_count_; }

  // A document for the caller alone, made in `base` (the caller's contexts
  // are clones of it): a free one, else a new one; none when `cancel` or
  // `stop` is raised first or no new one can be opened (memory, time).
  DocumentLease lease(const std::shared_ptr<MupdfBase>& base, const Flag* cancel, const Flag* stop);

  // Drops free documents beyond one that have been idle for at least `idle`.
  void drop_idle(std::chrono::steady_clock::duration idle);
  // Drops the free documents made in `base`, whose thread is ending.
  void drop_documents_of(const MupdfBase* base);

  // Documents open now (lent or free), and opened in all.
  std::size_t document_count();
  std::uint64_t documents_opened();

 private:
  friend std::shared_ptr<ParsedDocument> parse_document(const std::shared_ptr<MupdfBase>& base,
                                                        const cos::SharedBytes& bytes, const std::string* password,
                                                        const ParseBounds& bounds, const LayerChoice& layers);
  friend class DocumentLease;
  ParsedDocument() = default;
  void give_back(std::unique_ptr<MupdfDocument> document);
  void forget_one();

  std::shared_ptr<MupdfBase> base_;  // the first document's
  cos::SharedBytes bytes_;
  std::string password_;
  bool has_password_ = false;
  std::chrono::nanoseconds time_limit_{0};
  std::shared_ptr<FontFactsTable> fonts_;
  LayerChoice layers_;  // given to every document of the parse
  std::uint64_t page_count_ = 0;

  std::mutex mutex_;
  std::vector<std::unique_ptr<MupdfDocument>> free_;  // the most recently used last
  std::size_t open_ = 0;
  std::uint64_t opened_ = 0;
};

// Parses the bytes (in place; the parse keeps them) with the password, within
// the bounds; none when the first document cannot be opened. Later documents
// get the same time limit but no stop flag. Every document of the parse is
// drawn with the same layer choice.
std::shared_ptr<ParsedDocument> parse_document(const std::shared_ptr<MupdfBase>& base, const cos::SharedBytes& bytes,
                                               const std::string* password, const ParseBounds& bounds = {},
                                               const LayerChoice& layers = nullptr);

}  // namespace quill::render
