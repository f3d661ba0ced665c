#pragma once
// Stream texts decoded during one model build, by object id: a value or
// script stream shared by many fields is decoded once per build, never once
// per field. A plain value owned by the build.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include <cos/object.hpp>

namespace quill::forms {

class StreamTextMemo {
 public:
  // The decoded bytes of the stream object `id` up to `limit`, or none when
  // decoding fails.
  const std::optional<std::string>& decoded(cos::ObjectId id, const cos::Stream& stream, std::uint64_t limit);
  // A text made once per stream object and purpose (`tag`), by `make`.
  template <class Make>
  const std::optional<std::string>& remembered(cos::ObjectId id, std::uint64_t tag, Make&& make) {
    const Key key{id, tag};
    if (auto it = texts_.find(key); it != texts_.end()) return it->second;
    return texts_.emplace(key, make()).first->second;
  }

 private:
  struct Key {
    cos::ObjectId id;
    std::uint64_t limit = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
      return cos::ObjectIdHash{}(k.id) ^ std::hash<std::uint64_t>{}(k.limit);
    }
  };
  std::unordered_map<Key, std::optional<std::string>, KeyHash> texts_;
};

}  // namespace quill::forms
