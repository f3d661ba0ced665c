#pragma once
// State shared by the passes of one parse: the data, the budget for reading
// bytes again after failed reads, and the whitespace runs already crossed
// while checking inline-image ends. Keeps hostile input linear.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>

#include <cos/parser.hpp>

#include "content/inline_image.hpp"
#include "content/limits.hpp"

namespace quill::content::detail {

class ScanContext {
 public:
  explicit ScanContext(std::span<const std::uint8_t> data)
      : data_(data), reread_budget_(data.size() * limits::reread_factor + limits::reread_allowance) {}

  std::span<const std::uint8_t> data() const { return data_; }
  std::size_t size() const { return data_.size(); }

  // Takes `bytes` from the re-read budget; false (nothing taken) when it no
  // longer covers them.
  bool charge_reread(std::size_t bytes) {
    if (bytes > reread_budget_) return false;
    reread_budget_ -= bytes;
    return true;
  }

  // The first offset at or after `from` that is not whitespace (or the end).
  // Runs already crossed are remembered, so many images whose computed ends
  // fall into one long run of whitespace cost one pass over it.
  std::size_t skip_whitespace_from(std::size_t from);

 private:
  std::span<const std::uint8_t> data_;
  std::size_t reread_budget_;
  std::map<std::size_t, std::size_t> whitespace_runs_;  // start -> first non-whitespace offset
};

// parse_inline_image within a parse. When the image's dictionary could not be
// read, *dictionary_read_end receives how far the failed read went (else it is
// left alone), so that the caller can charge the bytes read past the resume
// point.
InlineImageRead read_inline_image(ScanContext& context, std::size_t bi_offset, std::size_t after_bi,
                                  std::size_t* dictionary_read_end);

}  // namespace quill::content::detail
