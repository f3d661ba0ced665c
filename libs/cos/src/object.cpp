#include "cos/object.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "cos/limits.hpp"

namespace quill::cos {

std::string ObjectId::text() const { return fmt::format("{} {} R", number, generation); }

std::optional<bool> Object::as_bool() const {
  if (auto* b = std::get_if<bool>(&v_)) return *b;
  return std::nullopt;
}

std::optional<std::int64_t> Object::as_integer() const {
  if (auto* i = std::get_if<std::int64_t>(&v_)) return *i;
  return std::nullopt;
}

std::optional<double> Object::as_number() const {
  if (auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&v_)) return *d;
  return std::nullopt;
}

std::optional<ObjectId> Object::as_reference() const {
  if (auto* r = std::get_if<ObjectId>(&v_)) return *r;
  return std::nullopt;
}

const Dictionary* Object::dictionary_or_stream_dict() const {
  if (auto* d = std::get_if<Dictionary>(&v_)) return d;
  if (auto* s = std::get_if<Stream>(&v_)) return &s->dict;
  return nullptr;
}

Dictionary* Object::dictionary_or_stream_dict_mut() {
  return const_cast<Dictionary*>(std::as_const(*this).dictionary_or_stream_dict());
}

bool Object::is_name(std::string_view bytes) const {
  auto* n = std::get_if<Name>(&v_);
  return n && n->bytes == bytes;
}

bool Object::eq(const Object& other) const {
  if (v_.index() != other.v_.index()) return false;
  switch (kind()) {
    case Kind::Null:
      return true;
    case Kind::Boolean:
      return std::get<bool>(v_) == std::get<bool>(other.v_);
    case Kind::Integer:
      return std::get<std::int64_t>(v_) == std::get<std::int64_t>(other.v_);
    case Kind::Real:
      return std::get<double>(v_) == std::get<double>(other.v_);
    case Kind::String: {
      auto& a = std::get<String>(v_);
      auto& b = std::get<String>(other.v_);
      return a.form == b.form && a.bytes == b.bytes;
    }
    case Kind::Name:
      return std::get<Name>(v_).bytes == std::get<Name>(other.v_).bytes;
    case Kind::Array: {
      auto& a = std::get<Array>(v_);
      auto& b = std::get<Array>(other.v_);
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].eq(b[i])) return false;
      return true;
    }
    case Kind::Dictionary:
      return std::get<Dictionary>(v_).eq(std::get<Dictionary>(other.v_));
    case Kind::Stream:
      return std::get<Stream>(v_).eq(std::get<Stream>(other.v_));
    case Kind::Reference:
      return std::get<ObjectId>(v_) == std::get<ObjectId>(other.v_);
  }
  return false;
}

namespace {
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}
}  // namespace

std::uint64_t Object::owned_data_size(const Buffer* file_buffer, int depth) const {
  if (depth >= limits::owned_size_depth) return 0;
  switch (kind()) {
    case Kind::String:
      return std::get<String>(v_).bytes.size();
    case Kind::Array: {
      std::uint64_t sum = 0;
      for (auto& o : std::get<Array>(v_)) sum = saturating_add(sum, o.owned_data_size(file_buffer, depth + 1));
      return sum;
    }
    case Kind::Dictionary: {
      std::uint64_t sum = 0;
      for (auto& e : std::get<Dictionary>(v_).entries())
        sum = saturating_add(sum, e.value.owned_data_size(file_buffer, depth + 1));
      return sum;
    }
    case Kind::Stream: {
      auto& s = std::get<Stream>(v_);
      std::uint64_t sum = s.data.buffer().get() == file_buffer ? 0 : s.data.size();
      for (auto& e : s.dict.entries()) sum = saturating_add(sum, e.value.owned_data_size(file_buffer, depth + 1));
      return sum;
    }
    default:
      return 0;
  }
}

bool operator==(const Object& a, const Object& b) { return a.eq(b); }
bool operator==(const Dictionary& a, const Dictionary& b) { return a.eq(b); }
bool operator==(const String& a, const String& b) { return a.form == b.form && a.bytes == b.bytes; }
bool operator==(const Name& a, const Name& b) { return a.bytes == b.bytes; }
bool operator==(const Stream& a, const Stream& b) { return a.eq(b); }

}  // namespace quill::cos
