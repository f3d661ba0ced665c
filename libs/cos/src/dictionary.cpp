#include <cmath>
#include <limits>

#include "cos/object.hpp"

namespace quill::cos {

Dictionary::Dictionary() = default;
Dictionary::~Dictionary() = default;
Dictionary::Dictionary(const Dictionary&) = default;
Dictionary::Dictionary(Dictionary&&) noexcept = default;
Dictionary& Dictionary::operator=(const Dictionary&) = default;
Dictionary& Dictionary::operator=(Dictionary&&) noexcept = default;

std::size_t Dictionary::size() const { return entries_.size(); }
bool Dictionary::empty() const { return entries_.empty(); }

const Object* Dictionary::get(std::string_view key) const {
  for (auto& e : entries_)
    if (e.key.size() == key.size() && e.key == key) return &e.value;
  return nullptr;
}

Object* Dictionary::get_mut(std::string_view key) {
  for (auto& e : entries_)
    if (e.key.size() == key.size() && e.key == key) return &e.value;
  return nullptr;
}

std::optional<std::int64_t> Dictionary::get_integer(std::string_view key) const {
  const Object* o = get(key);
  if (!o) return std::nullopt;
  if (auto i = o->as_integer()) return i;
  if (o->is_real()) {
    double d = *o->as_number();
    if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
    // 2^63 is the first double past the range; saturate at both ends.
    if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

std::optional<std::string_view> Dictionary::get_name(std::string_view key) const {
  const Object* o = get(key);
  if (o)
    if (auto* n = o->as_name()) return std::string_view(n->bytes);
  return std::nullopt;
}

std::optional<ObjectId> Dictionary::get_reference(std::string_view key) const {
  const Object* o = get(key);
  return o ? o->as_reference() : std::nullopt;
}

bool Dictionary::contains_key(std::string_view key) const { return get(key) != nullptr; }

void Dictionary::set(std::string_view key, Object value) {
  if (Object* o = get_mut(key)) {
    *o = std::move(value);
    return;
  }
  entries_.push_back(DictEntry{Bytes(key), std::move(value)});
}

std::optional<Object> Dictionary::remove(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->key == key) {
      Object v = std::move(it->value);
      entries_.erase(it);
      return v;
    }
  }
  return std::nullopt;
}

bool Dictionary::eq(const Dictionary& other) const {
  if (entries_.size() != other.entries_.size()) return false;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].key != other.entries_[i].key) return false;
    if (!entries_[i].value.eq(other.entries_[i].value)) return false;
  }
  return true;
}

}  // namespace quill::cos
