#include "fonts/encoding_cmap.hpp"

#include <algorithm>

#include "fonts/cmap_tokenizer.hpp"
#include "fonts/limits.hpp"

namespace quill::fonts {
namespace {

using Kind = CmapToken::Kind;

// Reads a group of `n` tokens into `group`; false when the section's end
// keyword or the end of data comes first (the partial group is dropped).
bool read_group(std::string_view buf, std::size_t& pos, std::string_view end_word, CmapToken* group,
                int n) {
  for (int i = 0; i < n; ++i) {
    group[i] = CmapTokenizer::next(buf, pos);
    if (group[i].kind == Kind::End || group[i].is_word(end_word)) return false;
  }
  return true;
}

}  // namespace

EncodingCmap parse_encoding_cmap(std::string_view buf) {
  EncodingCmap cmap;
  std::size_t pos = 0;
  CmapToken group[3];
  while (true) {
    const CmapToken token = CmapTokenizer::next(buf, pos);
    if (token.kind == Kind::End) break;
    if (token.is_word("begincodespacerange")) {
      while (read_group(buf, pos, "endcodespacerange", group, 2)) {
        if (group[0].kind == Kind::Bytes && group[1].kind == Kind::Bytes &&
            group[0].bytes.size() == group[1].bytes.size() && cmap.codespace.size() < max_codespace_ranges) {
          const std::uint64_t length = group[0].bytes.size();
          cmap.codespace.push_back({std::move(group[0].bytes), std::move(group[1].bytes), length});
        }
      }
    } else if (token.is_word("begincidrange")) {
      while (read_group(buf, pos, "endcidrange", group, 3)) {
        auto cid = cmap_integer(group[2]);
        if (group[0].kind == Kind::Bytes && group[1].kind == Kind::Bytes && cid &&
            cmap.cid_ranges.size() < max_cid_entries) {
          cmap.cid_ranges.push_back({cmap_code(group[0].bytes), cmap_code(group[1].bytes), *cid});
        }
      }
    } else if (token.is_word("begincidchar")) {
      while (read_group(buf, pos, "endcidchar", group, 2)) {
        auto cid = cmap_integer(group[1]);
        if (group[0].kind == Kind::Bytes && cid && cmap.cid_ranges.size() < max_cid_entries) {
          const std::uint32_t code = cmap_code(group[0].bytes);
          cmap.cid_ranges.push_back({code, code, *cid});
        }
      }
    }
  }

  std::stable_sort(cmap.codespace.begin(), cmap.codespace.end(),
                   [](const CodespaceRange& a, const CodespaceRange& b) { return a.length < b.length; });
  std::vector<std::pair<std::uint32_t, std::uint32_t>> bounds;
  bounds.reserve(cmap.cid_ranges.size());
  for (const auto& r : cmap.cid_ranges) bounds.emplace_back(r.low, r.high);
  cmap.cid_range_index = IntervalIndex::build(bounds, IntervalIndex::Winner::Earliest);
  return cmap;
}

}  // namespace quill::fonts
