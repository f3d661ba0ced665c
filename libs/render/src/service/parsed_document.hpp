// One parse of a document by MuPDF, shared by the jobs that use it. MuPDF
// forbids two threads in one document at once: whoever touches it (loading a
// page, building its display list, running its text) holds `lock`, while
// rasterising a finished display list needs no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include <cos/shared_bytes.hpp>

#include "service/mupdf_base.hpp"
#include "render/shared_flag.hpp"

namespace quill::render {

// A lock that a waiter may give up: waiting re-checks a cancel and a stop
// flag every slice.
class CancellableLock {
 public:
  // False when `cancel` or `stop` was raised before the lock came free.
  bool acquire(const Flag* cancel, const Flag* stop);
  void release();

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  bool held_ = false;
};

// What a font's dictionaries say about it, for the font hooks.
struct FontFacts {
  std::optional<std::string> ordering;  // CIDSystemInfo /Ordering
  std::uint32_t flags = 0;              // descriptor /Flags
  std::uint32_t weight = 0;             // descriptor /FontWeight
};

class ParsedDocument {
 public:
  ~ParsedDocument();
  ParsedDocument(const ParsedDocument&) = delete;
  ParsedDocument& operator=(const ParsedDocument&) = delete;

  pdf_document* document() const { return doc_; }
  std::uint64_t page_count() const { return page_count_; }

  // Held while MuPDF works in the document.
  CancellableLock lock;

  // Under `lock`: the facts of the fonts named `name`, read from the document
  // on first use.
  const FontFacts* font_facts(fz_context* ctx, const std::string& name);

 private:
  friend std::shared_ptr<ParsedDocument> parse_document(const std::shared_ptr<MupdfBase>& base,
                                                        const cos::SharedBytes& bytes,
                                                        const std::string* password);
  ParsedDocument() = default;
  void scan_fonts(fz_context* ctx);

  cos::SharedBytes bytes_;  // MuPDF reads these in place
  std::unique_ptr<InterpreterContext> own_;  // parses and finally drops the document
  pdf_document* doc_ = nullptr;
  std::uint64_t page_count_ = 0;
  std::optional<std::unordered_map<std::string, FontFacts>> font_facts_;
};

// Opens the bytes with MuPDF, in place, and authenticates the password (an
// empty one when none is given). None when the file cannot be opened, the
// password is wrong, or MuPDF fails in any way; a C++ failure inside is caught
// as well.
std::shared_ptr<ParsedDocument> parse_document(const std::shared_ptr<MupdfBase>& base, const cos::SharedBytes& bytes,
                                               const std::string* password);

// Holds a document's lock and tells the context's font hooks which document
// they serve. Waiting for the lock gives up when `cancel` or `stop` is raised.
class DocumentSession {
 public:
  DocumentSession(InterpreterContext& context, ParsedDocument& document, const Flag* cancel, const Flag* stop);
  ~DocumentSession();
  DocumentSession(const DocumentSession&) = delete;
  DocumentSession& operator=(const DocumentSession&) = delete;

  bool held() const { return held_; }
  void release();

 private:
  InterpreterContext& context_;
  ParsedDocument& document_;
  bool held_ = false;
};

}  // namespace quill::render
