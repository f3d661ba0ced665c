// The page selection and the thumbnail requests of a tab, shared by the
// edit, clipboard and thumbnail code.
#include "ui/tabs/doc_tab.hpp"

namespace quill::ui {

void DocTab::select_pages(const std::vector<std::uint64_t>& pages) {
  selected_pages.clear();
  for (std::uint64_t page : pages)
    if (page < page_count) selected_pages.insert(static_cast<std::uint32_t>(page));
  if (!selected_pages.empty()) current_page = *selected_pages.begin();
}

void DocTab::invalidate_page(std::uint32_t page, bool visible) {
  if (page >= page_count) return;
  if (auto it = thumbnail_requests.find(page); it != thumbnail_requests.end()) {
    it->second = it->second || visible;
    return;
  }
  if (thumbnail_requests.size() < kMaxThumbnailRequests) {
    thumbnail_requests.emplace(page, visible);
    return;
  }
  if (!visible) return;
  for (auto it = thumbnail_requests.begin(); it != thumbnail_requests.end(); ++it) {
    if (!it->second) {
      thumbnail_requests.erase(it);
      thumbnail_requests.emplace(page, true);
      return;
    }
  }
}

}  // namespace quill::ui
