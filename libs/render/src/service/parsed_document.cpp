#include "service/parsed_document.hpp"

#include <algorithm>

#include "service/decrypted_rewrite.hpp"
#include "service/job_limits.hpp"
#include "render/limits.hpp"

namespace quill::render {

DocumentLease::DocumentLease(std::shared_ptr<ParsedDocument> owner, std::unique_ptr<MupdfDocument> document)
    : owner_(std::move(owner)), document_(std::move(document)) {}

DocumentLease& DocumentLease::operator=(DocumentLease&& other) noexcept {
  if (this != &other) {
    reset();
    owner_ = std::move(other.owner_);
    document_ = std::move(other.document_);
  }
  return *this;
}

DocumentLease::~DocumentLease() { reset(); }

void DocumentLease::reset() {
  if (owner_ && document_) owner_->give_back(std::move(document_));
  document_.reset();
  owner_.reset();
}

void DocumentLease::discard() {
  if (owner_ && document_) {
    document_.reset();
    owner_->forget_one();
  }
  owner_.reset();
}

void ParsedDocument::forget_one() {
  std::lock_guard lock(mutex_);
  if (open_ > 0) open_ -= 1;
}

ParsedDocument::~ParsedDocument() {
  // The documents go before the base they were made from (they hold it).
  free_.clear();
}

DocumentLease ParsedDocument::lease(const std::shared_ptr<MupdfBase>& base, const Flag* cancel, const Flag* stop) {
  if (!base) return {};
  {
    std::lock_guard lock(mutex_);
    // The most recently used document of the base first: its caches are warm.
    for (auto it = free_.rbegin(); it != free_.rend(); ++it) {
      if ((*it)->base() != base.get()) continue;
      std::unique_ptr<MupdfDocument> document = std::move(*it);
      free_.erase(std::next(it).base());
      return DocumentLease(shared_from_this(), std::move(document));
    }
    if ((cancel != nullptr && cancel->get()) || (stop != nullptr && stop->get())) return {};
    open_ += 1;
    opened_ += 1;
  }
  // Each base serves one thread, which holds one document at a time: a new
  // one is needed. The file parsed once, so a failure here is one of
  // resources (memory, time) or a stop.
  const std::string* password = has_password_ ? &password_ : nullptr;
  std::unique_ptr<MupdfDocument> made =
      MupdfDocument::open(base, bytes_, password, fonts_, ParseBounds{time_limit_, stop}, page_count_, layers_);
  if (made) return DocumentLease(shared_from_this(), std::move(made));
  std::lock_guard lock(mutex_);
  open_ -= 1;
  return {};
}

void ParsedDocument::give_back(std::unique_ptr<MupdfDocument> document) {
  std::unique_ptr<MupdfDocument> dropped;
  {
    std::lock_guard lock(mutex_);
    const MemoryBudget& budget = *base_->budget();
    if (open_ > 1 && budget.used() > budget.limit() / 100 * spare_document_budget_percent) {
      dropped = std::move(document);
      open_ -= 1;
    } else {
      document->idle_since = std::chrono::steady_clock::now();
      free_.push_back(std::move(document));
    }
  }
}

void ParsedDocument::drop_idle(std::chrono::steady_clock::duration idle) {
  std::vector<std::unique_ptr<MupdfDocument>> dropped;
  {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // The oldest first; one document always stays.
    for (auto it = free_.begin(); it != free_.end() && open_ > 1;) {
      if (now - (*it)->idle_since >= idle) {
        dropped.push_back(std::move(*it));
        it = free_.erase(it);
        open_ -= 1;
      } else {
        ++it;
      }
    }
  }
}

void ParsedDocument::drop_documents_of(const MupdfBase* base) {
  std::vector<std::unique_ptr<MupdfDocument>> dropped;
  std::lock_guard lock(mutex_);
  for (auto it = free_.begin(); it != free_.end();) {
    if ((*it)->base() == base) {
      dropped.push_back(std::move(*it));
      it = free_.erase(it);
      open_ -= 1;
    } else {
      ++it;
    }
  }
}

std::size_t ParsedDocument::document_count() {
  std::lock_guard lock(mutex_);
  return open_;
}

std::uint64_t ParsedDocument::documents_opened() {
  std::lock_guard lock(mutex_);
  return opened_;
}

std::shared_ptr<ParsedDocument> parse_document(const std::shared_ptr<MupdfBase>& base, const cos::SharedBytes& bytes,
                                               const std::string* password, const ParseBounds& bounds,
                                               const LayerChoice& layers) {
  if (!base) return nullptr;
  try {
    std::shared_ptr<ParsedDocument> parsed(new ParsedDocument());
    parsed->base_ = base;
    parsed->bytes_ = bytes;
    parsed->has_password_ = password != nullptr;
    if (password != nullptr) parsed->password_ = *password;
    parsed->time_limit_ = bounds.time_limit;
    parsed->fonts_ = std::make_shared<FontFactsTable>();
    parsed->layers_ = layers;
    std::unique_ptr<MupdfDocument> first =
        MupdfDocument::open(base, bytes, password, parsed->fonts_, bounds, std::nullopt, layers);
    if (!first && !(bounds.stop != nullptr && bounds.stop->get())) {
      // MuPDF refuses some encrypted files that our reader opens: they are
      // shown from a decrypted copy, which every document of the parse reads.
      if (auto rewrite = decrypted_rewrite(bytes, password)) {
        first = MupdfDocument::open(base, *rewrite, nullptr, parsed->fonts_, bounds, std::nullopt, layers);
        if (first) {
          parsed->bytes_ = std::move(*rewrite);
          parsed->has_password_ = false;
          parsed->password_.clear();
        }
      }
    }
    if (!first) return nullptr;
    parsed->page_count_ = first->page_count();
    parsed->open_ = 1;
    parsed->opened_ = 1;
    parsed->free_.push_back(std::move(first));
    return parsed;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace quill::render
