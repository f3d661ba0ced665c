#pragma once
// A range of a reference-counted, immutable byte buffer. Stream data read from
// a file is a range of the one file buffer and is never copied out of it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace quill::cos {

using Buffer = std::vector<std::uint8_t>;
using BufferPtr = std::shared_ptr<const Buffer>;

class SharedBytes {
 public:
  SharedBytes() = default;
  // The range [start, end) of buffer; an invalid range reads as empty.
  SharedBytes(BufferPtr buffer, std::size_t start, std::size_t end)
      : buffer_(std::move(buffer)), start_(start), end_(end) {}
  // The whole buffer.
  explicit SharedBytes(BufferPtr buffer) : buffer_(std::move(buffer)), start_(0), end_(buffer_ ? buffer_->size() : 0) {}

  static SharedBytes from_copy(std::span<const std::uint8_t> bytes);
  static SharedBytes from_vector(Buffer bytes);  // takes the bytes over, no copy

  // The bytes of the range; empty when the range is invalid.
  std::span<const std::uint8_t> bytes() const;
  std::string_view view() const;
  std::size_t size() const { return bytes().size(); }
  bool empty() const { return size() == 0; }

  const BufferPtr& buffer() const { return buffer_; }
  std::size_t start() const { return start_; }
  std::size_t end() const { return end_; }

  // Same buffer and range, or else the same bytes.
  bool eq(const SharedBytes& other) const;
  friend bool operator==(const SharedBytes& a, const SharedBytes& b) { return a.eq(b); }

 private:
  BufferPtr buffer_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace quill::cos
