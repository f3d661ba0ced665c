#include "ui/view/reading_colours.hpp"

#include <set>

#include <imgui.h>

#include <engine/render_view.hpp>
#include <render/reading_colors.hpp>

#include "ui/app.hpp"
#include "ui/canvas/render_exchange.hpp"
#include "ui/i18n/text.hpp"

namespace quill::ui {

namespace {

std::optional<render::ReadingParams> params_of(const std::optional<ReadingColors>& c) {
  if (!c) return std::nullopt;
  return render::ReadingParams{c->text, c->background, c->only_black, c->line_art};
}

ReadingColors setting_of(const render::ReadingParams& p) { return {p.text, p.background, p.only_black, p.line_art}; }

}  // namespace

std::string_view current_reading_key(const App& app) {
  const std::optional<render::ReadingParams> current = params_of(app.reading_colors);
  if (!current) return "off";
  for (const ReadingMode& mode : kReadingModes) {
    if (mode.key == "off" || mode.key == "custom") continue;
    const auto parsed = render::parse_reading_mode(mode.key);
    if (parsed && *parsed == current) return mode.key;
  }
  return "custom";
}

void clear_derived_state(App& app, DocTab& tab) {
  canvas::clear_texture_maps(tab.render, app.view_host.textures);
  tab.render = {};
  tab.render.reset = true;
  tab.page_text.clear();
  tab.find.hits.clear();
  tab.find.current_hit.reset();
  tab.text_selection.reset();
  tab.selection_gesture = {};
}

std::size_t choose_reading_mode(App& app, std::string_view key) {
  if (key == "custom") {
    // Custom keeps the colours in effect; from off it starts at black on white.
    if (!app.reading_colors) {
      const auto parsed = render::parse_reading_mode("black-on-white");
      if (!parsed || !*parsed) return 0;
      app.reading_colors = setting_of(**parsed);
    }
  } else if (key == "off") {
    app.reading_colors.reset();
  } else {
    const auto parsed = render::parse_reading_mode(key);
    if (!parsed || !*parsed) return 0;
    app.reading_colors = setting_of(**parsed);
  }
  const std::optional<render::ReadingParams> params = params_of(app.reading_colors);
  // Every tab of a document whose pages changed is cleared, not only the
  // first one that asked: the others would keep the old colours.
  std::set<std::uint64_t> changed;
  for (const DocTab& tab : app.tabs)
    if (!changed.contains(tab.document_id) && engine::ensure_render_service(app.session, tab.document_id, params))
      changed.insert(tab.document_id);
  std::size_t cleared = 0;
  for (DocTab& tab : app.tabs) {
    if (!changed.contains(tab.document_id)) continue;
    clear_derived_state(app, tab);
    ++cleared;
  }
  return cleared;
}

void reading_colours_menu(std::string_view current_key, App& app) {
  for (const ReadingMode& mode : kReadingModes) {
    if (ImGui::Selectable(i18n::tr(std::string(mode.name)).c_str(), mode.key == current_key)) {
      choose_reading_mode(app, mode.key);
      ImGui::CloseCurrentPopup();
    }
  }
}

}  // namespace quill::ui
