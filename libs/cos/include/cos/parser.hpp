#pragma once
// Reading PDF object syntax from bytes: byte classes, a cursor with token and
// keyword readers, the parser of one direct object, the parser of an indirect
// object with its stream data, and the scan of a file for object headers.
//
// Every failure is Error::Syntax with a fixed message and a byte offset into
// the bytes the cursor reads. Parsing is a pure function of the bytes (apart
// from the length resolver), so any number of threads may parse the same
// shared buffer at once. Nothing here owns the bytes it reads: the caller
// keeps them alive while a Cursor points into them.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "cos/error.hpp"
#include "cos/object.hpp"
#include "cos/shared_bytes.hpp"

namespace quill::cos {
class KeywordIndex;
}

namespace quill::cos::parser {

// NUL, tab, line feed, form feed, carriage return, space.
constexpr bool is_whitespace(std::uint8_t b) {
  return b == 0x00 || b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20;
}
// % ( ) / < > [ ] { }
constexpr bool is_delimiter(std::uint8_t b) {
  return b == '%' || b == '(' || b == ')' || b == '/' || b == '<' || b == '>' || b == '[' || b == ']' ||
         b == '{' || b == '}';
}
// Everything else, 0x80..0xFF included.
constexpr bool is_regular(std::uint8_t b) { return !is_whitespace(b) && !is_delimiter(b); }

// A read position over borrowed bytes. Reading never passes end(); every
// reader advances the position in place. Positions are offsets into bytes(),
// the same offsets that error messages report.
class Cursor {
 public:
  Cursor() = default;
  // end = bytes.size()
  explicit Cursor(std::span<const std::uint8_t> bytes, std::size_t position = 0);
  // end is clamped to bytes.size(), the position to end.
  Cursor(std::span<const std::uint8_t> bytes, std::size_t end, std::size_t position);
  explicit Cursor(std::string_view bytes, std::size_t position = 0);

  std::span<const std::uint8_t> bytes() const { return bytes_; }
  std::size_t end() const { return end_; }
  std::size_t position() const { return pos_; }
  // Clamped to end().
  void set_position(std::size_t position) { pos_ = position < end_ ? position : end_; }
  bool at_end() const { return pos_ >= end_; }
  std::size_t remaining() const { return end_ - pos_; }
  // The byte at the position, or nothing at the end.
  std::optional<std::uint8_t> peek() const {
    if (pos_ >= end_) return std::nullopt;
    return bytes_[pos_];
  }
  // The byte at position + ahead, or nothing when that is at or past the end.
  std::optional<std::uint8_t> peek_at(std::size_t ahead) const {
    if (ahead >= end_ - pos_) return std::nullopt;
    return bytes_[pos_ + ahead];
  }
  // Moves forward by n bytes, stopping at the end.
  void advance(std::size_t n = 1) { pos_ = n < end_ - pos_ ? pos_ + n : end_; }
  // The bytes [from, to) as text, clamped to end().
  std::string_view slice(std::size_t from, std::size_t to) const;

  // Skips any mix of whitespace bytes and comments (% up to, not including,
  // the next CR or LF, or the end). The cursor remembers the last stretch it
  // found without a line end, and a comment longer than a few hundred bytes
  // asks the source buffer's index for its end, so that a long line read
  // again and again is not scanned each time.
  void skip_whitespace();
  // The run of regular bytes at the position (empty on whitespace, a
  // delimiter or the end); the position moves past it. The view points into
  // bytes().
  std::string_view read_token();
  // Skips whitespace; succeeds when `word` stands at the position followed by
  // the end, whitespace or a delimiter, and then moves past it. On failure the
  // position stays after the skipped whitespace.
  bool match_keyword(std::string_view word);

  // The shared buffer that bytes() is a view of, when the reader has one. A
  // literal string or a comment longer than a few hundred bytes then asks
  // that buffer's KeywordIndex where it ends, so that many unterminated
  // strings or endless comment lines in one file do not each cost a pass
  // over the rest of it. Without a source they are read to their end.
  void set_source(BufferPtr buffer) { source_ = std::move(buffer); }
  const BufferPtr& source() const { return source_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t end_ = 0;
  std::size_t pos_ = 0;
  BufferPtr source_;
  // No CR or LF stands in [known_from_, known_to_); known_to_ is one, or end_.
  std::size_t known_from_ = static_cast<std::size_t>(-1);
  std::size_t known_to_ = 0;

  std::size_t line_end_from(std::size_t from);
};


// One direct object at the cursor, references (N G R) included. Callers start
// at depth 0; depth 129 or more fails with "nesting too deep" without
// consuming anything. On success the cursor stands just after the object; on
// failure where the message's rules leave it.
//
// A dictionary that meets a keyword that stands only between objects (obj,
// endobj, stream, endstream, xref, trailer, startxref) where a key belongs, or
// an array that meets one while it skips content nested too deep, has lost its
// closing bracket: it fails there with "unterminated dictionary" or
// "unterminated array" at the end offset, the cursor moved to the end, as if
// it had run to the end of the data. So reading one object never goes on
// through the objects after it.
std::expected<Object, Error> parse_object(Cursor& cursor, int depth = 0);

// An indirect object read by parse_indirect_object.
struct IndirectObject {
  std::uint32_t number = 0;
  std::uint16_t generation = 0;
  Object object;
};

// A header "N G obj" found by scan_object_headers.
struct ObjectHeader {
  std::size_t offset = 0;  // the header's first digit
  std::uint32_t number = 0;
  std::uint16_t generation = 0;
  std::size_t end = 0;  // just past "obj"
  friend bool operator==(const ObjectHeader&, const ObjectHeader&) = default;
};

// The integer value of object (number, generation), or nothing. An empty
// std::function never resolves. May be called from the parsing thread only,
// once per stream with an indirect /Length.
using LengthResolver = std::function<std::optional<std::int64_t>(std::uint32_t number, std::uint16_t generation)>;

// Reads "N G obj", the object and, for a stream, its data, within
// bytes[0..end) starting at `offset`.
//
// With a file buffer (the shared buffer that `bytes` is a view of, starting at
// any offset inside it), stream data becomes a range of that buffer and is
// never copied; without one (nullptr) the data is copied into a new buffer.
//
// When /Length is unusable the data ends at the first "endstream" from the
// data start. That search is answered from the file buffer's KeywordIndex
// (built once per buffer), or from `endstream_index` when given (an index over
// a buffer that `bytes` lies in), so that parsing many such streams of one file
// costs no pass over the rest of the file per stream; without either it is a
// plain forward search.
std::expected<IndirectObject, Error> parse_indirect_object(std::span<const std::uint8_t> bytes, std::size_t end,
                                                           const BufferPtr& file_buffer, std::size_t offset,
                                                           const LengthResolver& resolver,
                                                           const KeywordIndex* endstream_index = nullptr);

// Every object header in the bytes, in file order (one forward pass; header
// text inside streams and strings included).
std::vector<ObjectHeader> scan_object_headers(std::span<const std::uint8_t> bytes);

// True when length >= 0, data_start + length does not pass the cursor's end,
// and the keyword endstream follows there after whitespace. The cursor's
// position is not used and not changed.
bool endstream_at(const Cursor& cursor, std::size_t data_start, std::int64_t length);

}  // namespace quill::cos::parser
