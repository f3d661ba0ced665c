#include "cos/shared_bytes.hpp"

#include <algorithm>

namespace quill::cos {

SharedBytes SharedBytes::from_copy(std::span<const std::uint8_t> bytes) {
  return from_vector(Buffer(bytes.begin(), bytes.end()));
}

SharedBytes SharedBytes::from_vector(Buffer bytes) {
  auto size = bytes.size();
  return SharedBytes(std::make_shared<const Buffer>(std::move(bytes)), 0, size);
}

std::span<const std::uint8_t> SharedBytes::bytes() const {
  if (!buffer_ || end_ < start_ || end_ > buffer_->size()) return {};
  return std::span<const std::uint8_t>(buffer_->data() + start_, end_ - start_);
}

std::string_view SharedBytes::view() const {
  auto b = bytes();
  return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}

bool SharedBytes::eq(const SharedBytes& other) const {
  if (buffer_ == other.buffer_ && start_ == other.start_ && end_ == other.end_) return true;
  auto a = bytes();
  auto b = other.bytes();
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace quill::cos
