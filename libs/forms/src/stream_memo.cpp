#include "forms/stream_memo.hpp"

namespace quill::forms {

const std::optional<std::string>& StreamTextMemo::decoded(cos::ObjectId id, const cos::Stream& stream,
                                                          std::uint64_t limit) {
  return remembered(id, limit, [&] {
    std::optional<std::string> text;
    if (auto bytes = stream.decode_lenient(limit)) text.emplace(bytes->begin(), bytes->end());
    return text;
  });
}

}  // namespace quill::forms
