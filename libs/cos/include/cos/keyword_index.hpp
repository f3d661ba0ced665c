#pragma once
// Positions of the keyword "endstream" and of object headers in one file
// buffer, found in one pass each and kept, so that searches which would
// otherwise rescan the rest of the file on every call (the end of a stream
// whose /Length is unusable; the whole-file search for a misplaced object;
// whether a long literal string ends at all) cost a binary search or a short
// local scan instead. Hostile files with many such objects load in linear
// time this way.
//
// Each part of the index is built lazily on its first query (std::call_once);
// after that it is immutable. All members may be called from any number of
// threads at once.
//
// Ownership: the index refers to its buffer weakly. It reads the bytes only
// while building; a query on an index whose buffer is gone (before building)
// answers as for an empty file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "cos/shared_bytes.hpp"

namespace quill::cos {

class KeywordIndex {
 public:
  // An index over `buffer`; nothing is read until the first query.
  explicit KeywordIndex(const BufferPtr& buffer);

  // The one index of this buffer, shared by every caller in the process.
  // A process-wide registry keeps it while the buffer lives (entries whose
  // buffer has been freed are dropped on later calls). Null for a null buffer.
  static std::shared_ptr<const KeywordIndex> for_buffer(const BufferPtr& buffer);

  // True when this index was built for exactly that buffer object.
  bool indexes(const BufferPtr& buffer) const;
  // The offset of `bytes` inside the indexed buffer when the span lies in it
  // (and the buffer still lives), else nothing.
  std::optional<std::size_t> offset_of(std::span<const std::uint8_t> bytes) const;

  // The offset of the first occurrence of the bytes "endstream" at or after
  // `from` (a plain byte search, no delimiter check), or nothing: the same
  // answer as a forward search from `from` to the end of the buffer.
  std::optional<std::size_t> find_endstream(std::size_t from) const;

  // Ascending offsets p at which the whole-file search for object `number`
  // would find a header: the decimal digits of `number` followed by exactly
  // one space stand at p, p is 0 or follows NUL, tab, LF, FF, CR or space, and
  // from p a header parses as parse_indirect_object reads it (the number
  // token, whitespace and comments, a generation token of decimal digits with
  // at most one leading +, then the keyword obj). Whether the object after
  // the header parses is left to the caller: to get "the last matching object
  // in the file", try these from the back and stop at the first that parses.
  std::span<const std::size_t> header_offsets(std::uint32_t number) const;

  // Whether a literal string whose content starts at `content_start` (the
  // byte after its opening parenthesis) has its closing parenthesis somewhere in
  // the buffer, by the parser's rules: a backslash escapes the next byte, an
  // unescaped ( nests and an unescaped ) closes one level. False means the
  // string runs to the end of the buffer. The answer costs a scan of at most
  // two blocks of string_block_size bytes.
  bool literal_string_ends(std::size_t content_start) const;
  static constexpr std::size_t string_block_size = 1024;

  // The first CR or LF at or after `from`, or nothing: the end of a comment
  // that starts before it. Costs a scan of at most line_block_size bytes.
  std::optional<std::size_t> line_end_from(std::size_t from) const;
  static constexpr std::size_t line_block_size = 1024;

  // Number of "endstream" occurrences and of indexed headers (builds both).
  std::size_t endstream_count() const;
  std::size_t header_count() const;

 private:
  void build_endstreams() const;
  void build_headers() const;
  void build_strings() const;
  void build_line_ends() const;

  std::weak_ptr<const Buffer> buffer_;
  const Buffer* address_ = nullptr;

  mutable std::once_flag endstream_once_;
  mutable std::vector<std::size_t> endstreams_;  // ascending

  mutable std::once_flag header_once_;
  mutable std::vector<std::uint32_t> header_numbers_;  // ascending, parallel to header_positions_
  mutable std::vector<std::size_t> header_positions_;  // ascending within one number

  // Per block of string_block_size bytes: the parenthesis balance before the
  // block (unescaped "(" minus unescaped ")"), whether its first byte is
  // escaped, and the lowest balance reached after any byte of this block or
  // a later one.
  mutable std::once_flag string_once_;
  mutable std::vector<std::int64_t> block_balance_;
  mutable std::vector<std::uint8_t> block_escaped_;
  mutable std::vector<std::int64_t> block_lowest_after_;

  // Per block of line_block_size bytes: the first CR or LF at or after its
  // start, or the buffer's size when there is none.
  mutable std::once_flag line_once_;
  mutable std::vector<std::size_t> block_line_end_;
};

}  // namespace quill::cos
