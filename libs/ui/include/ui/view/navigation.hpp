#pragma once
// Moving a tab to another page: page and spread steps, find hits, typed page
// numbers and labels. Every move that lands elsewhere records the page left
// in the back history. Interface thread only.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/tabs/doc_tab.hpp"

namespace quill::ui::view {

// The pages shown together with the current page (empty without pages).
std::vector<std::uint64_t> current_spread(std::uint64_t page_count, const DocTab& tab);

// The shared step of every move: history, scroll request, current page.
void record_move(DocTab& tab, std::uint64_t page);

// Previous (false) or next (true) page, or spread in two-up layouts.
void go_page_step(DocTab& tab, bool forward);

// Makes a find hit current and shows it.
void go_to_hit(DocTab& tab, std::size_t hit);
// The next (true) or previous find hit, wrapping around.
void step_hit(DocTab& tab, bool next);
// Scrolls to the page with the current hit 60 page points below the top.
// `page_heights` are the pages' heights in page points.
void show_page_at_hit(DocTab& tab, std::uint64_t page, std::span<const float> page_heights);

// The page's label when the document has labels, else its 1-based number.
std::string page_label_text(std::span<const std::string> labels, std::uint64_t page);

// The page box's typed text: a label (ASCII case folded) or a number. False
// when the text names no page; then nothing changes.
bool go_to_page_text(DocTab& tab, std::string_view text, std::span<const std::string> labels);

}  // namespace quill::ui::view
