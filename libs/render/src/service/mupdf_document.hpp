// One MuPDF document over a file's bytes. MuPDF forbids two threads in one
// document at once: whoever touches it (loading a page, building its display
// list, running its text) holds `lock`, while rasterising a finished display
// list needs no lock. A render service gives each worker a document of its
// own (see parsed_document.hpp), so the lock is only ever contended when one
// handle is shared between threads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include <cos/shared_bytes.hpp>

#include "render/handle_options.hpp"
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

// The font facts of one file, read once from whichever of its documents asks
// first and then shared by all of them. Thread-safe.
class FontFactsTable {
 public:
  // The facts of the fonts named `name`; `doc` is the caller's document,
  // which it holds the lock of.
  const FontFacts* find(fz_context* ctx, pdf_document* doc, const std::string& name);

 private:
  std::mutex mutex_;
  std::optional<std::unordered_map<std::string, FontFacts>> facts_;
};

// How long and how much one parse may take; see job_limits.hpp.
struct ParseBounds {
  std::chrono::nanoseconds time_limit{0};  // zero: none
  const Flag* stop = nullptr;
};

using LayerChoice = std::shared_ptr<const std::vector<LayerVisibility>>;

class MupdfDocument {
 public:
  ~MupdfDocument();
  MupdfDocument(const MupdfDocument&) = delete;
  MupdfDocument& operator=(const MupdfDocument&) = delete;

  // Opens the bytes with MuPDF, in place, and authenticates the password (an
  // empty one when none is given). None when the file cannot be opened, the
  // password is wrong, the bounds are passed, or MuPDF fails in any way; a C++
  // failure inside is caught as well. `fonts` is shared with the other
  // documents of the same file. The pages are counted by walking the page
  // tree (page_tree_walk.hpp) unless the count is known from an earlier
  // document of the file. The layers' states are set from `layers` before
  // any page is loaded, so every page and its text are drawn with them.
  static std::unique_ptr<MupdfDocument> open(const std::shared_ptr<MupdfBase>& base, const cos::SharedBytes& bytes,
                                             const std::string* password, std::shared_ptr<FontFactsTable> fonts,
                                             const ParseBounds& bounds,
                                             std::optional<std::uint64_t> known_pages = std::nullopt,
                                             const LayerChoice& layers = nullptr);

  pdf_document* document() const { return doc_; }
  // The base whose clones may work in the document.
  const MupdfBase* base() const { return own_ ? own_->base().get() : nullptr; }
  // The pages the page tree reaches.
  std::uint64_t page_count() const { return page_count_; }

  // Held while MuPDF works in the document.
  CancellableLock lock;

  // Under `lock`: the facts of the fonts named `name`.
  const FontFacts* font_facts(fz_context* ctx, const std::string& name);

  // When the document was last given back (for dropping idle spares).
  std::chrono::steady_clock::time_point idle_since{};

 private:
  MupdfDocument() = default;

  cos::SharedBytes bytes_;                   // MuPDF reads these in place
  std::unique_ptr<InterpreterContext> own_;  // parses and finally drops the document
  pdf_document* doc_ = nullptr;
  std::uint64_t page_count_ = 0;
  std::shared_ptr<FontFactsTable> fonts_;
};

// Holds a document's lock and tells the context's font hooks which document
// they serve. Waiting for the lock gives up when `cancel` or `stop` is raised.
class DocumentSession {
 public:
  DocumentSession(InterpreterContext& context, MupdfDocument& document, const Flag* cancel, const Flag* stop);
  ~DocumentSession();
  DocumentSession(const DocumentSession&) = delete;
  DocumentSession& operator=(const DocumentSession&) = delete;

  bool held() const { return held_; }
  void release();

 private:
  InterpreterContext& context_;
  MupdfDocument& document_;
  bool held_ = false;
};

}  // namespace quill::render
