#pragma once
// The word count can leave out text that the document's tags mark as
// tables, code or figures. The structure walk lends its state to
// record_excluded_mcid for every marked-content reference it meets; links a
// document asks to open pass is_allowed_link_scheme first.
//
// Pure functions over the caller's state; no locks; any thread.

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <cos/object.hpp>

namespace quill::engine {

struct ExclusionScan {
  // The element whose kids are visited is excluded, itself or by an ancestor.
  bool excluded_element = false;
  // Page objects to page index; number and generation must both match.
  std::unordered_map<cos::ObjectId, std::uint64_t, cos::ObjectIdHash> page_indexes;
  // The result: per page, the marked-content sequences left out.
  std::unordered_map<std::uint64_t, std::unordered_set<std::int32_t>> excluded_content;
  // Some excluded content had no known page or an MCID out of range; never
  // cleared once set.
  bool incomplete = false;
};

// Files one marked-content reference of an excluded element under its page.
void record_excluded_mcid(ExclusionScan& scan, std::int64_t mcid, std::optional<cos::ObjectId> page);

// Exactly "http", "https" and "mailto", compared byte for byte; the caller
// lower-cases the scheme first.
bool is_allowed_link_scheme(std::string_view scheme);

}  // namespace quill::engine
