#include "ui/canvas/comment_composer.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <imgui.h>

#include <annot/comment_spec.hpp>
#include <cos/utf8.hpp>

#include "ui/app.hpp"
#include "ui/canvas/render_exchange.hpp"
#include "ui/i18n/text.hpp"
#include "ui/view/page_coords.hpp"

namespace quill::ui::canvas {

namespace {

const annot::Rgb kDefaultColour{1.0, 0.82, 0.0};
constexpr double kCaretSize = 8;

}  // namespace

ComposerTexts composer_texts(ComposerKind kind) {
  switch (kind) {
    case ComposerKind::TextBoxAtPoint:
    case ComposerKind::TextBoxInRect: return {"Text box", "Type text"};
    case ComposerKind::StickyNote: return {"Sticky note", "Add a comment"};
    case ComposerKind::Callout: return {"Callout", "Type text"};
    case ComposerKind::InsertedText: return {"Inserted text", "Text to insert"};
    case ComposerKind::Replacement: return {"Replacement text", "Replacement text"};
    case ComposerKind::EditComment: return {"Edit comment", "Add a comment"};
  }
  return {"", ""};
}

annot::Point selection_anchor(const std::vector<annot::Quad>& quads) {
  if (quads.empty()) return {};
  const annot::Quad& q = quads.back();
  return {std::max(q[2], q[6]), std::max(q[1], q[3])};
}

std::optional<engine::EditOp> composer_edit(const ComposerPlacement& p, std::vector<annot::Quad>& quads,
                                            const std::string& author) {
  const std::string text = cos::utf8::lossy(p.text);
  annot::CommentSpec spec;
  spec.page = p.page;
  spec.colour = kDefaultColour;
  spec.contents = text;
  spec.author = author;
  switch (p.kind) {
    case ComposerKind::StickyNote:
      spec.kind = annot::kinds::Note{p.anchor};
      return engine::EditOp{engine::op::AddComment{std::move(spec)}};
    case ComposerKind::InsertedText: {
      const double s = p.value[0] > 0 ? p.value[0] : kCaretSize;
      spec.kind = annot::kinds::Caret{{p.anchor.x - s / 2, p.anchor.y - s, p.anchor.x + s / 2, p.anchor.y}};
      return engine::EditOp{engine::op::AddComment{std::move(spec)}};
    }
    case ComposerKind::Replacement: {
      if (quads.empty()) return std::nullopt;
      engine::op::ReplaceText edit;
      edit.page = p.page;
      edit.quads = std::exchange(quads, {});
      edit.replacement = text;
      return engine::EditOp{std::move(edit)};
    }
    case ComposerKind::EditComment:
      return engine::EditOp{engine::op::EditComment{p.page, static_cast<std::uint64_t>(p.value[0]), text}};
    default:
      // Text boxes and callouts come with their tools, which lay their boxes out.
      return std::nullopt;
  }
}

void comment_composer(App& app, DocTab& tab) {
  if (!tab.composer) return;
  ComposerPlacement& p = *tab.composer;
  const view::PlacedPage* placed = nullptr;
  for (const view::PlacedPage& g : tab.view.page_geometry)
    if (g.page == p.page) placed = &g;
  const engine::OpenDocument* document = app.session.find(tab.document_id);
  if (!placed || !document || p.page >= document->inspection.pages.size()) return;
  const view::Rect at = view::page_rect_to_screen(*placed, document->inspection.pages, p.page,
                                                  {float(p.anchor.x), float(p.anchor.y), float(p.anchor.x),
                                                   float(p.anchor.y)});

  const ComposerTexts texts = composer_texts(p.kind);
  bool post = false, cancel = false;
  ImGui::SetNextWindowPos(ImVec2(at.min_x + kComposerOffset, at.min_y), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12, 12));
  const std::string id = fmt::format("comment-composer##{}", tab.tab_id);
  if (ImGui::Begin(id.c_str(), nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                       ImGuiWindowFlags_NoFocusOnAppearing)) {
    ImGui::TextUnformatted(i18n::tr(texts.title).c_str());
    if (std::exchange(p.focus_request, false)) ImGui::SetKeyboardFocusHere();
    const ImVec2 box_at = ImGui::GetCursorScreenPos();
    char buffer[4096];
    const std::size_t n = std::min(p.text.size(), sizeof buffer - 1);
    std::copy_n(p.text.data(), n, buffer);
    buffer[n] = '\0';
    if (ImGui::InputTextMultiline("##text", buffer, sizeof buffer, ImVec2(kComposerWidth, 72)))
      p.text.assign(buffer);
    // The text box has no hint of its own: it is drawn while the box is empty.
    if (p.text.empty())
      ImGui::GetWindowDrawList()->AddText(ImVec2(box_at.x + 4, box_at.y + 3), ImGui::GetColorU32(ImGuiCol_TextDisabled),
                                          i18n::tr(texts.hint).c_str());
    if (ImGui::Button(i18n::tr("Cancel").c_str())) cancel = true;
    ImGui::SameLine();
    if (ImGui::Button(i18n::tr("Post").c_str())) post = true;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) cancel = true;
  }
  ImGui::End();
  ImGui::PopStyleVar();

  if (cancel) {
    tab.composer.reset();
    return;
  }
  if (!post) return;
  const ComposerPlacement taken = std::move(*tab.composer);
  tab.composer.reset();
  std::optional<engine::EditOp> edit = composer_edit(taken, tab.composer_quads, app.author);
  if (!edit) return;
  tab.pending_edit = std::move(*edit);
  // Nothing else takes the tab's edit within the frame yet.
  if (app.apply_pending_edit()) {
    clear_texture_maps(tab.render, app.view_host.textures);
    tab.render.reset = true;
  }
}

}  // namespace quill::ui::canvas
