#include "forms/stream_memo.hpp"

namespace quill::forms {

const std::optional<std::string>& StreamTextMemo::decoded(cos::ObjectId id, const cos::Stream& stream,
                                                          std::uint64_t limit) {
  const Key key{id, limit};
  if (auto it = texts_.find(key); it != texts_.end()) return it->second;
  std::optional<std::string> text;
  if (auto bytes = stream.decode_lenient(limit)) text.emplace(bytes->begin(), bytes->end());
  return texts_.emplace(key, std::move(text)).first->second;
}

}  // namespace quill::forms
