// The settings writer: every preference of the record under its key. The
// JSON object keeps its keys in byte order, so the order of filling doesn't
// matter; floating-point members are written as doubles (32-bit values
// widened exactly) and non-finite ones as null.

#include <cmath>
#include <fmt/format.h>

#include "settings_names.hpp"
#include "ui/app.hpp"
#include "ui/settings/settings_json.hpp"

namespace quill::ui {

namespace {

using nlohmann::json;
namespace names = settings::names;

json number(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

json bytes_value(const settings_codec::SharedBytes& bytes) {
  if (!bytes) return settings_codec::bytes_to_base64({});
  return settings_codec::bytes_to_base64(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

json bytes_value(const std::vector<std::uint8_t>& bytes) {
  return settings_codec::bytes_to_base64(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string zoom_text(const DefaultZoom& zoom) {
  if (zoom.kind == ZoomKind::FitPage) return "fit-page";
  if (zoom.kind == ZoomKind::Percentage) return fmt::format("{}%", std::llround(static_cast<double>(zoom.factor) * 100));
  return "fit-width";
}

json actions_value(const std::vector<SavedAction>& actions) {
  json out = json::array();
  for (const SavedAction& action : actions) {
    json steps = json::array();
    for (const auto& [kind, text] : action.steps) steps.push_back(json::array({kind, text}));
    out.push_back(json{{"description", action.description}, {"name", action.name}, {"steps", std::move(steps)}});
  }
  return out;
}

json combine_columns_value(const App& app) {
  json order = json::array();
  for (CombineColumn column : app.combine_column_order)
    order.push_back(names::name_of(names::kColumns, static_cast<std::size_t>(column)));
  json widths = nullptr;
  if (app.combine_column_widths) {
    widths = json::array();
    for (float width : *app.combine_column_widths) widths.push_back(number(width));
  }
  return json{{"order", std::move(order)}, {"widths", std::move(widths)}};
}

json stamps_value(const std::vector<CustomStamp>& stamps) {
  json out = json::array();
  for (const CustomStamp& stamp : stamps)
    out.push_back(json{{"category", stamp.category},
                       {"data", bytes_value(stamp.picture)},
                       {"file", stamp.file},
                       {"name", stamp.name},
                       {"page", stamp.page}});
  return out;
}

// IDs of the system's certificate stores are listed from the store again.
bool from_system_store(const std::string& path) { return path.starts_with("keychain:") || path.starts_with("windows:"); }

json digital_ids_value(const std::vector<DigitalIdEntry>& ids) {
  json out = json::array();
  for (const DigitalIdEntry& id : ids) {
    if (from_system_store(id.path)) continue;
    json entry{{"email", id.email}, {"expires", id.expiry}, {"issuer", id.issuer}, {"name", id.name}, {"path", id.path}};
    if (id.unusable_reason) entry["unusable"] = *id.unusable_reason;
    out.push_back(std::move(entry));
  }
  return out;
}

json session_value(const SessionFiles& session) {
  json files = json::array();
  for (const auto& [path, page] : session.files) files.push_back(json{{"page", page}, {"path", path}});
  return json{{"active", session.active ? json(*session.active) : json(nullptr)}, {"files", std::move(files)}};
}

json last_session_value(const App& app) {
  if (!app.reopen_last_session) return nullptr;
  // The window is closing: its tabs may already be gone.
  if (app.window_closing && app.closing_session) return session_value(*app.closing_session);
  return session_value(app.last_session_record());
}

json reading_colors_value(const std::optional<ReadingColors>& colors) {
  if (!colors) return json{{"params", nullptr}};
  json params = json::object();
  settings::write_colour(params, "background", colors->background);
  params["line_art"] = colors->line_art;
  params["only_black"] = colors->only_black;
  settings::write_colour(params, "text", colors->text);
  return json{{"params", std::move(params)}};
}

json recent_value(const std::vector<RecentFile>& recent) {
  json out = json::array();
  for (const RecentFile& file : recent)
    out.push_back(json{{"name", file.name}, {"pages", file.page_count}, {"path", file.path}, {"size", file.size}});
  return out;
}

json sign_graphic_value(const App& app) {
  switch (app.sign_graphic) {
    case SignGraphic::Name: return "Name";
    case SignGraphic::FillSign: return "FillSign";
    case SignGraphic::Picture: return json{{"Image", bytes_value(app.sign_graphic_picture)}};
  }
  return "Name";
}

}  // namespace

std::string Settings::write_json(const App& app) {
  json out = json::object();
  out["actions"] = actions_value(app.actions);
  out["always_default_view"] = app.always_default_view;
  out["animation_effects"] = names::name_of(names::kAnimationEffects, static_cast<std::size_t>(app.animation_effects));
  out["author"] = app.author;
  out["combine_columns"] = combine_columns_value(app);
  out["combine_view"] = app.combine_list_view ? "list" : "grid";
  out["combine_zoom"] = number(app.combine_zoom);
  // The comment tools' styles, the dock layout, the redaction preferences
  // and trusted certificates have no member in the record yet.
  out["comment_styles"] = json::array();
  out["comments_panel_closed"] = app.comments_panel_closed;
  out["custom_stamps"] = stamps_value(app.custom_stamps);
  out["date_format"] = app.date_format.value_or("m/d/yyyy");
  settings::write_optional_text(out, "date_language", app.date_language);
  out["default_layout"] = names::kLayouts[(app.default_two_page ? 2 : 0) + (app.default_continuous ? 1 : 0)];
  out["default_mode"] = names::name_of(names::kModes, static_cast<std::size_t>(app.default_mode));
  out["default_page_gaps"] = app.default_page_gaps;
  out["default_zoom"] = zoom_text(app.default_zoom);
  out["digital_ids"] = digital_ids_value(app.digital_ids);
  out["docking"] = nullptr;
  out["docking_left_open"] = app.left_dock_open;
  out["docking_right"] =
      app.right_panel ? json(names::name_of(names::kPanels, static_cast<std::size_t>(*app.right_panel))) : json(nullptr);
  out["fill_text_size"] = number(app.fill_text_size);
  out["flatten_fill_sign"] = app.flatten_fill_sign;
  out["hide_empty_highlight_hover"] = app.hide_empty_highlight_hover;
  out["highlight_fields"] = app.highlight_fields;
  out["initials"] = app.initials ? settings::write_saved_signature(*app.initials) : json(nullptr);
  out["javascript"] = !app.javascript_disabled;
  out["language"] = app.language;
  out["last_session"] = last_session_value(app);
  out["organize_zoom"] = number(app.organize_zoom);
  out["pinned_folders"] = app.pinned_folders;
  out["print_paper"] =
      app.print_paper < names::kPapers.size() ? json(names::kPapers[app.print_paper]) : json(nullptr);
  out["reading_colors"] = reading_colors_value(app.reading_colors);
  out["recent"] = recent_value(app.recent_files);
  out["redact_prefs"] = nullptr;
  out["reload_changed_files"] = app.reload_changed_files;
  out["reopen_last_session"] = app.reopen_last_session;
  out["right_panel_closed"] = app.right_panel_closed;
  out["scroll_speed"] = names::name_of(names::kScrollSpeeds, static_cast<std::size_t>(app.scroll_speed));
  out["sign_graphic"] = sign_graphic_value(app);
  // At most one of the three signature keys holds a value.
  out["signature"] = nullptr;
  out["signature_image"] = nullptr;
  out["signature_text"] = nullptr;
  if (app.signature) {
    if (const auto* drawn = std::get_if<DrawnSignature>(&*app.signature)) {
      out["signature"] = settings::write_strokes(drawn->strokes);
    } else if (const auto* typed = std::get_if<TypedSignature>(&*app.signature)) {
      out["signature_text"] = typed->text;
    } else {
      out["signature_image"] = settings::write_saved_signature(*app.signature);
    }
  }
  out["system_title_bar"] = app.system_title_bar;
  out["theme"] = names::name_of(names::kThemes, static_cast<std::size_t>(app.theme));
  out["trusted"] = json::array();
  out["ui_scale"] = app.ui_scale ? number(*app.ui_scale) : json(nullptr);
  out["units"] = names::name_of(names::kUnits, static_cast<std::size_t>(app.units));
  // Text that isn't valid UTF-8 (a path) is written with replacement
  // characters rather than stopping the save.
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace quill::ui
