#include "ui/view/navigation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "ui/view/view_constants.hpp"

namespace quill::ui::view {

namespace {

std::uint64_t last_page(const DocTab& tab) { return tab.page_count == 0 ? 0 : tab.page_count - 1; }

void reset_wheel(DocTab& tab) { tab.view.wheel = {}; }

void clear_pending_offset(DocTab& tab) {
  tab.view.pending_offset.reset();
  tab.scroll_offsets = {};
}

void push_history(DocTab& tab, std::uint64_t target) {
  if (target == tab.current_page) return;
  if (tab.back_history.empty() || tab.back_history.back() != tab.current_page)
    tab.back_history.push_back(tab.current_page);
  if (tab.back_history.size() > kBackHistoryLimit)
    tab.back_history.erase(tab.back_history.begin(),
                           tab.back_history.end() - static_cast<std::ptrdiff_t>(kBackHistoryLimit));
  tab.forward_history.clear();
}

// Unicode white space at the ends of UTF-8 text.
std::string_view trim(std::string_view s) {
  auto space_at_start = [](std::string_view t) -> std::size_t {
    if (t.empty()) return 0;
    const unsigned char c = t[0];
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (t.size() >= 2 && c == 0xC2 && (static_cast<unsigned char>(t[1]) == 0x85 || static_cast<unsigned char>(t[1]) == 0xA0))
      return 2;
    if (t.size() >= 3) {
      const unsigned char b = t[1], d = t[2];
      if (c == 0xE1 && b == 0x9A && d == 0x80) return 3;
      if (c == 0xE2 && b == 0x80 && ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF)) return 3;
      if (c == 0xE2 && b == 0x81 && d == 0x9F) return 3;
      if (c == 0xE3 && b == 0x80 && d == 0x80) return 3;
    }
    return 0;
  };
  auto space_at_end = [&](std::string_view t) -> std::size_t {
    for (std::size_t len : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
      if (t.size() < len) break;
      if (space_at_start(t.substr(t.size() - len)) == len) return len;
    }
    return 0;
  };
  while (std::size_t k = space_at_start(s)) s.remove_prefix(k);
  while (std::size_t k = space_at_end(s)) s.remove_suffix(k);
  return s;
}

bool ascii_fold_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

std::optional<std::uint64_t> page_number(std::string_view t) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = std::uint64_t(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value == 0) return std::nullopt;
  return value;
}

}  // namespace

std::vector<std::uint64_t> current_spread(std::uint64_t n, const DocTab& tab) {
  if (n == 0) return {};
  std::uint64_t d = std::min<std::uint64_t>(tab.current_page, n - 1);
  if (!tab.two_page) return {d};
  if (tab.cover_page && d == 0) return {0};
  if (tab.cover_page) {
    if (d % 2 == 0) d -= 1;
  } else {
    d &= ~std::uint64_t{1};
  }
  if (d + 1 < n) return {d, d + 1};
  return {d};
}

void record_move(DocTab& tab, std::uint64_t page) {
  push_history(tab, page);
  clear_pending_offset(tab);
  reset_wheel(tab);
  tab.scroll_request = ScrollRequest{static_cast<std::uint32_t>(page), 0.0f};
  tab.current_page = static_cast<std::uint32_t>(page);
}

void go_page_step(DocTab& tab, bool forward) {
  const std::uint64_t b = tab.current_page;
  const std::uint64_t last = last_page(tab);
  std::uint64_t target = 0;
  if (!tab.two_page) {
    if (!forward) {
      if (b == 0) return;
      target = b - 1;
    } else {
      target = b + 1;
      if (target > last) return;
    }
  } else {
    const std::uint64_t e = tab.cover_page ? (b == 0 ? 0 : (b % 2 == 1 ? b : b - 1)) : (b & ~std::uint64_t{1});
    if (!forward) {
      if (e == 0) return;
      target = e < 2 ? 0 : e - 2;
    } else {
      target = (tab.cover_page && b == 0) ? 1 : e + 2;
      if (target > last) return;
    }
  }
  record_move(tab, std::min(target, last));
}

void show_page_at_hit(DocTab& tab, std::uint64_t page, std::span<const float> page_heights) {
  float fraction = 0;
  const FindState& find = tab.find;
  if (find.open && find.current_hit && *find.current_hit < find.hits.size()) {
    const FindHit& hit = find.hits[*find.current_hit];
    const auto text = tab.page_text.find(hit.page);
    if (text != tab.page_text.end() && hit.first < text->second.words.size() && page < page_heights.size()) {
      const float top = text->second.words[hit.first].bounds[1];
      fraction = std::clamp((top - kHitTopOffset) / page_heights[page], 0.0f, 1.0f);
      if (std::isnan(fraction)) fraction = 0;
    }
  }
  tab.scroll_request = ScrollRequest{static_cast<std::uint32_t>(page), fraction};
  tab.current_page = static_cast<std::uint32_t>(page);
  clear_pending_offset(tab);
  reset_wheel(tab);
}

void go_to_hit(DocTab& tab, std::size_t n) {
  if (!tab.find.open || n >= tab.find.hits.size()) return;
  tab.find.current_hit = n;
  const std::uint64_t hit_page = tab.find.hits[n].page;
  record_move(tab, std::min(hit_page, last_page(tab)));
  tab.view.pending_centring.reset();
  show_page_at_hit(tab, hit_page, tab.view.page_heights);
}

void step_hit(DocTab& tab, bool next) {
  if (!tab.find.open || tab.find.hits.empty()) return;
  const std::size_t count = tab.find.hits.size();
  const std::size_t i = tab.find.current_hit.value_or(0);
  go_to_hit(tab, next ? (i + 1) % count : (i + count - 1) % count);
}

std::string page_label_text(std::span<const std::string> labels, std::uint64_t page) {
  if (page < labels.size() && !labels[page].empty()) return labels[page];
  return std::to_string(page + 1);
}

bool go_to_page_text(DocTab& tab, std::string_view typed, std::span<const std::string> labels) {
  if (tab.current_page < tab.page_count && page_label_text(labels, tab.current_page) == typed) return true;
  const std::string_view text = trim(typed);
  std::optional<std::uint64_t> target;
  for (std::size_t i = 0; i < labels.size() && !text.empty(); ++i) {
    if (!labels[i].empty() && ascii_fold_equal(labels[i], text)) {
      target = i;
      break;
    }
  }
  if (!target) {
    const auto number = page_number(text);
    if (!number) return false;
    target = *number - 1;
  }
  if (*target >= tab.page_count) return false;
  push_history(tab, *target);
  clear_pending_offset(tab);
  tab.view.zoom_anchor.reset();
  tab.scroll_request = ScrollRequest{static_cast<std::uint32_t>(*target), 0.0f};
  tab.current_page = static_cast<std::uint32_t>(*target);
  return true;
}

}  // namespace quill::ui::view
