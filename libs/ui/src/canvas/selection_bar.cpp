#include "ui/canvas/selection_bar.hpp"

#include <algorithm>

#include <imgui.h>

#include <annot/comment_spec.hpp>
#include <fmt/format.h>

#include "ui/app.hpp"
#include "ui/canvas/render_exchange.hpp"
#include "ui/canvas/text_selection.hpp"
#include "ui/i18n/text.hpp"
#include "ui/view/frame_values.hpp"

namespace quill::ui::canvas {

namespace {

constexpr float kBarMargin = 8, kBarWidth = 520, kRoomBelow = 48, kBarHeight = 44, kBarGap = 6;
const annot::Rgb kMarkupColour{1.0, 0.82, 0.0};

const view::PlacedPage* laid_out(const DocTab& tab, std::uint64_t page) {
  for (const view::PlacedPage& p : tab.view.page_geometry)
    if (p.page == page) return &p;
  return nullptr;
}

// One quadrilateral per selection band, in PDF order (upper left, upper
// right, lower left, lower right).
std::vector<annot::Quad> selection_quads(const DocTab& tab, const render::PageText& text,
                                         const render::PageGeometry& page) {
  std::vector<annot::Quad> quads;
  for (const render::Rect& r : selection_rects(*tab.text_selection, text)) {
    const auto q = page.quad_points({r[0], r[1], r[2], r[3]});
    quads.push_back({q[0][0], q[0][1], q[1][0], q[1][1], q[2][0], q[2][1], q[3][0], q[3][1]});
  }
  return quads;
}

}  // namespace

std::optional<view::Point> action_bar_position(const view::Rect& r, const view::Rect& v) {
  const float top = r.min_y;
  if (!(top <= v.max_y && r.max_x >= v.min_x && r.max_y >= v.min_y && r.min_x <= v.max_x)) return std::nullopt;
  const float lo = v.min_x + kBarMargin, hi = std::max(v.max_x - kBarWidth, v.min_x + kBarMargin);
  const float x = std::clamp(r.min_x, lo, hi);
  const float y = v.max_y > r.max_y + kRoomBelow ? r.max_y + kBarGap : std::max(top - kBarHeight, v.min_y + kBarGap);
  return view::Point{x, y};
}

void run_selection_action(App& app, std::size_t index, std::uint8_t action) {
  DocTab& tab = app.tabs[index];
  if (!tab.text_selection) return;
  if (action == kActionCopy) {
    tab.selection_gesture.actions_used = *tab.text_selection;
    app.copy_selected_text(index);
    return;
  }
  const engine::OpenDocument* document = app.session.find(tab.document_id);
  const auto text = tab.page_text.find(tab.text_selection->page);
  if (!document || text == tab.page_text.end() || tab.text_selection->page >= document->inspection.pages.size())
    return;
  std::vector<annot::Quad> quads = selection_quads(tab, text->second, document->inspection.pages[tab.text_selection->page]);
  if (quads.empty()) return;
  const std::uint64_t page = tab.text_selection->page;
  tab.text_selection.reset();
  tab.selection_gesture.actions_used.reset();
  if (action == kActionHighlight || action == kActionUnderline || action == kActionStrikethrough) {
    annot::CommentSpec spec;
    spec.page = page;
    spec.kind = annot::kinds::TextMarkup{annot::MarkupStyle(action - kActionHighlight), std::move(quads)};
    spec.colour = kMarkupColour;
    spec.author = app.author;
    tab.pending_edit = engine::EditOp{engine::op::AddComment{std::move(spec)}};
    // Nothing else takes the tab's edit within the frame yet.
    if (app.apply_pending_edit()) {
      clear_texture_maps(tab.render, app.view_host.textures);
      tab.render.reset = true;
    }
  }
  // Add comment and Replace text open the composer on the selection.
  if (action == kActionAddComment || action == kActionReplaceText) {
    ComposerPlacement placement;
    placement.kind = action == kActionAddComment ? ComposerKind::StickyNote : ComposerKind::Replacement;
    placement.page = page;
    placement.anchor = selection_anchor(quads);
    tab.composer = std::move(placement);
    tab.composer_quads = std::move(quads);
  }
}

void selection_action_bar(App& app, std::size_t index, bool interactive) {
  if (index >= app.tabs.size()) return;
  DocTab& tab = app.tabs[index];
  if (!interactive || (app.view_host.tool.tag != 0 && app.view_host.tool.tag != 17)) return;
  const ImGuiIO& io = ImGui::GetIO();
  for (bool down : io.MouseDown)
    if (down) return;
  if (!tab.text_selection) {
    tab.selection_gesture.actions_used.reset();
    return;
  }
  if (tab.selection_gesture.actions_used && *tab.selection_gesture.actions_used == *tab.text_selection) return;
  const auto text = tab.page_text.find(tab.text_selection->page);
  const view::PlacedPage* placed = laid_out(tab, tab.text_selection->page);
  if (text == tab.page_text.end() || !placed) return;
  const auto rects = selection_rects(*tab.text_selection, text->second);
  if (rects.empty() || tab.selected_text().empty()) return;
  const render::Rect& last = rects.back();
  const view::Rect r = page_to_screen(*placed, {last[0], last[1], last[2], last[3]});
  const auto at = action_bar_position(r, tab.view.last_page_area);
  if (!at) return;

  const engine::OpenDocument* document = app.session.find(tab.document_id);
  const view::Permissions permissions = view::document_permissions(document);
  const bool comments = permissions.comments && !(document && document->render_options.hide_comments);
  std::uint8_t action = kNoAction;
  ImGui::SetNextWindowPos(ImVec2(at->x, at->y), ImGuiCond_Always);
  const std::string id = fmt::format("text-selection-actions##{}", tab.tab_id);
  if (ImGui::Begin(id.c_str(), nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                       ImGuiWindowFlags_NoFocusOnAppearing)) {
    const std::pair<std::uint8_t, const char*> buttons[] = {
        {kActionAddComment, "Add comment"}, {kActionHighlight, "Highlight"},     {kActionUnderline, "Underline"},
        {kActionStrikethrough, "Strikethrough"}, {kActionReplaceText, "Replace text"}, {kActionCopy, "Copy"}};
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
      const bool enabled = buttons[i].first == kActionCopy ? permissions.copy : comments;
      if (i > 0) ImGui::SameLine();
      ImGui::BeginDisabled(!enabled);
      if (ImGui::Button(i18n::tr(buttons[i].second).c_str())) action = buttons[i].first;
      ImGui::EndDisabled();
    }
  }
  ImGui::End();
  if (action != kNoAction) run_selection_action(app, index, action);
}

}  // namespace quill::ui::canvas
