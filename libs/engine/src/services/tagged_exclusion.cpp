#include "engine/tagged_exclusion.hpp"

#include <limits>

namespace quill::engine {

void record_excluded_mcid(ExclusionScan& scan, std::int64_t mcid, std::optional<cos::ObjectId> page) {
  if (!scan.excluded_element) return;
  if (!page) {
    scan.incomplete = true;
    return;
  }
  auto index = scan.page_indexes.find(*page);
  if (index == scan.page_indexes.end() || mcid < 0 || mcid > std::numeric_limits<std::int32_t>::max()) {
    scan.incomplete = true;
    return;
  }
  scan.excluded_content[index->second].insert(static_cast<std::int32_t>(mcid));
}

bool is_allowed_link_scheme(std::string_view scheme) {
  switch (scheme.size()) {
    case 4: return scheme == "http";
    case 5: return scheme == "https";
    case 6: return scheme == "mailto";
    default: return false;
  }
}

}  // namespace quill::engine
