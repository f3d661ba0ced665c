// "ui.state": the whole application as one JSON object, built afresh on
// every request; it reads and never changes the record.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "ui/app.hpp"
#include "ui/chrome/commands.hpp"
#include "ui/chrome/named_options.hpp"
#include "ui/chrome/stamp_lookup.hpp"
#include "ui/chrome/tool_names.hpp"
#include "ui/control/methods.hpp"
#include "ui/dock/dock_json.hpp"

namespace quill::ui::control {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }

std::uint64_t image_bytes(std::uint64_t width, std::uint64_t height) {
  if (width && height > kMax / width) return kMax;
  const std::uint64_t pixels = width * height;
  return pixels > kMax / 4 ? kMax : pixels * 4;
}

const char* mode_word(WorkspaceMode mode) {
  switch (mode) {
    case WorkspaceMode::Read: return "Read";
    case WorkspaceMode::Edit: return "Edit";
    case WorkspaceMode::Convert: return "Convert";
    case WorkspaceMode::Sign: return "Sign";
    case WorkspaceMode::All: break;
  }
  return "AllTools";
}

const char* default_mode_word(WorkspaceMode mode) {
  switch (mode) {
    case WorkspaceMode::Read: return "read";
    case WorkspaceMode::Edit: return "edit";
    case WorkspaceMode::Convert: return "convert";
    case WorkspaceMode::Sign: return "sign";
    case WorkspaceMode::All: break;
  }
  return "all";
}

const char* theme_word(Theme theme) {
  switch (theme) {
    case Theme::System: return "System";
    case Theme::Dark: return "Dark";
    case Theme::Light: break;
  }
  return "Light";
}

const char* panel_word(PanelKind panel) {
  static constexpr const char* kWords[] = {"Comments",    "Bookmarks", "Pages",         "Fields", "Layers", "Attachments",
                                           "Signatures",  "Accessibility", "Tags", "Search", "Compare"};
  const auto index = static_cast<std::size_t>(panel);
  return index < std::size(kWords) ? kWords[index] : "Comments";
}

// The name whose identifier the tool tables read back as this code.
template <std::size_t N, typename Lookup>
std::string_view name_of(std::uint8_t code, const std::array<std::string_view, N>& names, std::string_view prefix,
                         Lookup lookup) {
  for (std::string_view name : names)
    if (lookup(fmt::format("{}{}", prefix, name)) == std::optional<std::uint8_t>(code)) return name;
  return names[0];
}

std::string tool_word(const QuickTool& tool) {
  using K = QuickToolKind;
  static constexpr std::array<std::string_view, 19> kComments{
      "note",  "freetext", "highlight", "underline", "strikeout", "squiggly", "ink",     "line",    "arrow", "square",
      "circle", "polygon", "polyline",  "cloud",     "callout",   "caret",    "replace", "attach", "eraser"};
  static constexpr std::array<std::string_view, 8> kFill{"text", "check", "cross", "dot",
                                                         "line", "date",  "signature", "initials"};
  static constexpr std::array<std::string_view, 10> kFields{"text", "text_table", "checkbox", "radio", "combo",
                                                            "list", "button",     "image",    "date",  "signature"};
  static constexpr std::array<std::string_view, 4> kMeasures{"distance", "perimeter", "area", "calibrate"};
  switch (tool.kind) {
    case K::Select: return "select";
    case K::Hand: return "hand";
    case K::Crop: return "crop";
    case K::EnhanceCamera: return "enhance-camera";
    case K::Redact: return "redact";
    case K::AddText: return "add-text";
    case K::EditText: return "edit-text";
    case K::Link: return "link";
    case K::Sign: return tool.parameter ? "certify" : "sign";
    case K::MarqueeZoom: return "marquee-zoom";
    case K::Snapshot: return "snapshot";
    case K::ColumnSelect: return "column-select";
    case K::CustomStamp: return fmt::format("custom-stamp-{}", tool.custom_index);
    case K::Comment: return std::string(name_of(tool.parameter, kComments, "comment.", comments::comment_tool_from_id));
    case K::FillSign: return fmt::format("fill-{}", name_of(tool.parameter, kFill, "sign.fill.", fill_sign::tool_from_id));
    case K::FormField:
      return fmt::format("field-{}", name_of(tool.parameter, kFields, "form.add.", forms::add_field_command_id));
    case K::Measure:
      return fmt::format("measure-{}", name_of(tool.parameter, kMeasures, "", measure_tool_from_name));
    case K::Stamp: {
      std::string_view name = tool.parameter < stamps::kBuiltinStampNames.size() ? stamps::kBuiltinStampNames[tool.parameter] : "";
      while (name.starts_with("BF")) name.remove_prefix(2);
      std::string word = "stamp-";
      for (char c : name) word.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
      return word;
    }
  }
  return "select";
}

const char* fit_word(TabZoomKind kind) {
  switch (kind) {
    case TabZoomKind::FitWidth: return "Width";
    case TabZoomKind::FitPage: return "Page";
    case TabZoomKind::FitHeight: return "Height";
    case TabZoomKind::Custom: break;
  }
  return "None";
}

Json rect_json(const view::Rect& r) {
  return Json::array({float_json(r.min_x), float_json(r.min_y), float_json(r.max_x), float_json(r.max_y)});
}

Json zoom_percent(float zoom) {
  const float percent = std::round(zoom * 100.0f);  // halves away from zero, in float
  return float_json(percent);
}

Json raster_memory(const DocTab& tab) {
  std::uint64_t page_bytes = 0, tile_bytes = 0;
  for (const auto& [key, texture] : tab.render.pages) page_bytes = saturating_add(page_bytes, image_bytes(texture.width, texture.height));
  for (const auto& [key, texture] : tab.render.tiles) tile_bytes = saturating_add(tile_bytes, image_bytes(texture.width, texture.height));
  Json memory = Json::object();
  memory["thumbnail_count"] = 0;
  memory["thumbnail_bytes"] = 0;
  memory["page_count"] = tab.render.pages.size();
  memory["page_bytes"] = page_bytes;
  memory["tile_count"] = tab.render.tiles.size();
  memory["tile_bytes"] = tile_bytes;
  memory["thumbnail_demand"] = tab.thumbnail_requests.size();
  memory["pending_requests"] = tab.render.pending_since.size();
  return memory;
}

Json active_view(const DocTab& tab) {
  Json active = Json::object();
  active["doc"] = tab.document_id;
  active["page"] = static_cast<std::uint64_t>(tab.current_page) + 1;
  active["zoom_percent"] = zoom_percent(tab.zoom);
  active["fit"] = fit_word(tab.zoom_kind);
  active["layout"] = tab.two_page ? "TwoUp" : "Single";
  active["continuous"] = tab.continuous;
  active["page_gaps"] = tab.page_gaps;
  active["organize"] = tab.organize_view;
  active["grid_zoom"] = float_json(tab.grid_zoom);
  active["thumbnail_zoom"] = float_json(tab.thumbnail_zoom);
  Json selected = Json::array();
  for (std::uint32_t page : tab.selected_pages) selected.push_back(static_cast<std::uint64_t>(page) + 1);
  active["selected_pages"] = std::move(selected);
  active["auto_scrolling"] = tab.view.auto_scroll_armed;
  active["raster_memory"] = raster_memory(tab);
  active["viewport"] = rect_json(tab.view.document_area);
  active["find_open"] = tab.find.open;
  std::vector<std::pair<std::uint64_t, std::string>> errors(tab.render.failed.begin(), tab.render.failed.end());
  std::sort(errors.begin(), errors.end());
  Json page_errors = Json::array();
  for (const auto& [page, message] : errors) page_errors.push_back(Json{{"page", saturating_add(page, 1)}, {"error", message}});
  active["page_errors"] = std::move(page_errors);
  Json on_screen = Json::array();
  for (const auto& placed : tab.view.page_rects)
    on_screen.push_back(Json{{"page", saturating_add(placed.page, 1)}, {"rect", rect_json(placed.rect)}});
  active["pages_on_screen"] = std::move(on_screen);
  if (tab.selected_comment)
    active["selected_comment"] =
        Json{{"page", static_cast<std::uint64_t>((*tab.selected_comment)[0]) + 1},
             {"index", static_cast<std::uint64_t>((*tab.selected_comment)[1]) + 1}};
  else
    active["selected_comment"] = nullptr;
  active["comment_composer_open"] = false;
  return active;
}

// Without the combine-files workspace: the empty workspace.
Json empty_combine() {
  Json combine = Json::object();
  combine["showing"] = false;
  combine["view"] = "grid";
  combine["zoom"] = float_json(1.0f);
  combine["files"] = Json::array();
  combine["selected"] = Json::array();
  combine["thumbnails"] = Json::array();
  combine["expanded"] = Json::array();
  combine["preview"] = nullptr;
  return combine;
}

Json dialog_word(const App& app) {
  if (app.open_dialog) {
    switch (app.open_dialog->kind) {
      case dialog_kind::Split: return "Split";
      case dialog_kind::OverwriteChanged: return "OverwriteChanged";
      case dialog_kind::Recovery: return "Recovery";
      case dialog_kind::Extract: return "Extract";
      default: break;
    }
  }
  const DialogState dialog = app.active_dialog;
  auto paged = [&](const char* kind, std::initializer_list<const char*> pages) -> Json {
    const std::size_t page = dialog.sub_kind < pages.size() ? dialog.sub_kind : 0;
    return fmt::format("{}({})", kind, *(pages.begin() + page));
  };
  switch (dialog.kind) {
    case dialog_kind::About: return "About";
    case dialog_kind::Preferences: return "Preferences";
    case dialog_kind::DocumentProperties:
      return paged("Properties", {"Description", "InitialView", "Security", "Fonts", "Advanced"});
    case dialog_kind::Marks: return paged("Marks", {"HeaderFooter", "Watermark", "Background"});
    case dialog_kind::Export: return paged("Export", {"Image", "Text", "AllImages"});
    case dialog_kind::PdfA: return "PdfA";
    case dialog_kind::Protect: return "Protect";
    case dialog_kind::Optimize: return "Optimize";
    case dialog_kind::Shortcuts: return "Shortcuts";
    case dialog_kind::Signature: return "Signature";
    case dialog_kind::PageBoxes: return "PageBoxes";
    case dialog_kind::WordCount: return "WordCount";
    case dialog_kind::JsConsole: return "JsConsole";
    case dialog_kind::DocumentJs: return "DocumentJs";
    case dialog_kind::CompareFiles: return "CompareFiles";
    case dialog_kind::ActionWizard: return "ActionWizard";
    case dialog_kind::RecognizeText: return "RecognizeText";
    case dialog_kind::AccessibilityOptions: return "AccessibilityOptions";
    case dialog_kind::Sign: return "Sign";
    case dialog_kind::NumberPages: return "NumberPages";
    default: return nullptr;
  }
}

Json progress(const App& app) {
  if (!app.export_progress) return nullptr;
  std::lock_guard lock(app.export_progress->mutex);
  if (app.export_progress->total == 0) return nullptr;
  Json value = Json::object();
  value["label"] = app.status.text;
  value["fraction"] = double_json(static_cast<double>(app.export_progress->done) / static_cast<double>(app.export_progress->total));
  return value;
}

}  // namespace

Json state_reply(const App& app) {
  Json state = Json::object();
  const bool active_valid = app.active_tab && *app.active_tab < app.tabs.size();
  state["docking"] = docking::write_layout_json(app.docking);
  Json documents = Json::array();
  for (std::size_t i = 0; i < app.tabs.size(); ++i) {
    const engine::OpenDocument* document = app.session.find(app.tabs[i].document_id);
    if (!document) continue;
    Json entry = Json::object();
    entry["tab"] = i;
    entry["doc"] = app.tabs[i].document_id;
    entry["name"] = document->name;
    entry["path"] = document->path ? Json(*document->path) : Json(nullptr);
    entry["pages"] = app.tabs[i].page_count;
    entry["dirty"] = app.tab_has_unsaved_changes(i);
    entry["active"] = app.active_tab && *app.active_tab == i;
    documents.push_back(std::move(entry));
  }
  state["documents"] = std::move(documents);
  Json pending = Json::array();
  for (const auto& job : app.opens.pending_opens) {
    Json entry = Json::object();
    entry["token"] = job.number;
    entry["name"] = job.name;
    entry["path"] = job.path ? Json(*job.path) : Json(nullptr);
    pending.push_back(std::move(entry));
  }
  state["pending_opens"] = std::move(pending);
  state["active"] = active_valid ? active_view(app.tabs[*app.active_tab]) : Json(nullptr);
  state["combine"] = empty_combine();
  state["quick_tool"] = tool_word(app.quick_tool);
  state["home"] = !app.active_tab.has_value();
  state["mode"] = mode_word(app.mode);
  state["default_mode"] = default_mode_word(app.default_mode);
  state["left_panel"] = app.left_dock_open ? Json(app.tool_group.empty() ? std::string("AllTools")
                                                                           : fmt::format("Tool({})", quoted_text(app.tool_group)))
                                           : Json(nullptr);
  state["tools_side"] = docking::tools_on_right(app.docking) ? "right" : "left";
  state["right_panel"] = app.right_panel ? Json(panel_word(*app.right_panel)) : Json(nullptr);
  state["dialog"] = dialog_word(app);
  state["palette_open"] = app.palette_open;
  state["theme"] = app.effective_dark() ? "Dark" : "Light";
  state["theme_preference"] = theme_word(app.theme);
  state["language"] = app.language;
  state["notice"] = app.status.text.empty() ? Json(nullptr) : Json(app.status.text);
  state["progress"] = progress(app);
  state["password_prompt"] = app.password_prompt.has_value();
  state["close_prompt"] = app.pending_close.has_value() || app.quit_prompt;
  return state;
}

}  // namespace quill::ui::control
