// The settings reader: each key the writer stores, back into its member.
// A missing key or a value of another form leaves the member as it was, so
// a damaged or older settings text still gives a working program.

#include <cmath>
#include <cstdlib>

#include "platform/log.hpp"
#include "settings_names.hpp"
#include "ui/app.hpp"
#include "ui/settings/settings_json.hpp"

namespace quill::ui {

namespace {

using nlohmann::json;
namespace names = settings::names;

const json* find(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

void read_bool(const json& object, const char* key, bool& member) {
  if (const json* value = find(object, key); value && value->is_boolean()) member = value->get<bool>();
}

void read_text(const json& object, const char* key, std::string& member) {
  if (const json* value = find(object, key); value && value->is_string()) member = value->get<std::string>();
}

template <class T>
void read_number(const json& object, const char* key, T& member) {
  if (const json* value = find(object, key); value && value->is_number()) member = value->get<T>();
}

void read_optional_text(const json& object, const char* key, std::optional<std::string>& member) {
  const json* value = find(object, key);
  if (!value) return;
  if (value->is_null()) member.reset();
  else if (value->is_string()) member = value->get<std::string>();
}

template <class E, std::size_t N>
void read_name(const json& object, const char* key, const std::array<std::string_view, N>& table, E& member) {
  const json* value = find(object, key);
  if (!value || !value->is_string()) return;
  if (auto index = names::index_of(table, value->get<std::string>())) member = static_cast<E>(*index);
}

std::optional<std::array<std::uint8_t, 3>> colour(const json& value) {
  if (!value.is_array() || value.size() != 3) return std::nullopt;
  std::array<std::uint8_t, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!value[i].is_number_unsigned() || value[i].get<std::uint64_t>() > 255) return std::nullopt;
    out[i] = static_cast<std::uint8_t>(value[i].get<std::uint64_t>());
  }
  return out;
}

bool is_text(const json& object, const char* key) { return object.contains(key) && object[key].is_string(); }

std::optional<std::vector<std::uint8_t>> picture(const json& value) {
  auto bytes = settings_codec::bytes_from_base64(value);
  if (!bytes) return std::nullopt;
  return **bytes;
}

void read_actions(const json& object, App& app) {
  const json* value = find(object, "actions");
  if (!value || !value->is_array()) return;
  std::vector<SavedAction> actions;
  for (const json& item : *value) {
    if (!item.is_object() || !is_text(item, "name") || !is_text(item, "description") || !item.contains("steps") ||
        !item["steps"].is_array())
      return;
    SavedAction action{item["name"].get<std::string>(), item["description"].get<std::string>(), {}};
    for (const json& step : item["steps"]) {
      if (!step.is_array() || step.size() != 2 || !step[0].is_string() || !step[1].is_string()) return;
      action.steps.emplace_back(step[0].get<std::string>(), step[1].get<std::string>());
    }
    actions.push_back(std::move(action));
  }
  app.actions = std::move(actions);
}

void read_combine_columns(const json& object, App& app) {
  const json* value = find(object, "combine_columns");
  if (!value || !value->is_object()) return;
  if (const json* order = find(*value, "order"); order && order->is_array() && order->size() == 5) {
    std::array<CombineColumn, 5> columns{};
    bool valid = true;
    for (std::size_t i = 0; i < 5 && valid; ++i) {
      auto index = (*order)[i].is_string() ? names::index_of(names::kColumns, (*order)[i].get<std::string>()) : std::nullopt;
      valid = index.has_value();
      if (valid) columns[i] = static_cast<CombineColumn>(*index);
    }
    if (valid) app.combine_column_order = columns;
  }
  if (const json* widths = find(*value, "widths")) {
    if (widths->is_null()) {
      app.combine_column_widths.reset();
    } else if (widths->is_array() && widths->size() == 5) {
      std::array<float, 5> out{};
      for (std::size_t i = 0; i < 5; ++i)
        out[i] = (*widths)[i].is_number() ? (*widths)[i].get<float>() : NAN;  // null: not finite
      app.combine_column_widths = out;
    }
  }
}

void read_stamps(const json& object, App& app) {
  const json* value = find(object, "custom_stamps");
  if (!value || !value->is_array()) return;
  std::vector<CustomStamp> stamps;
  for (const json& item : *value) {
    if (!item.is_object() || !is_text(item, "category") || !is_text(item, "name") || !is_text(item, "file") ||
        !item.contains("page") || !item["page"].is_number_unsigned() || !item.contains("data"))
      return;
    auto bytes = picture(item["data"]);
    if (!bytes) return;
    stamps.push_back(CustomStamp{item["category"].get<std::string>(), item["name"].get<std::string>(),
                                 item["file"].get<std::string>(), std::move(*bytes), item["page"].get<std::uint32_t>()});
  }
  app.custom_stamps = std::move(stamps);
}

void read_digital_ids(const json& object, App& app) {
  const json* value = find(object, "digital_ids");
  if (!value || !value->is_array()) return;
  std::vector<DigitalIdEntry> ids;
  for (const json& item : *value) {
    if (!item.is_object()) return;
    for (const char* key : {"email", "expires", "issuer", "name", "path"})
      if (!is_text(item, key)) return;
    DigitalIdEntry id{item["path"].get<std::string>(), item["name"].get<std::string>(), item["issuer"].get<std::string>(),
                      item["email"].get<std::string>(), item["expires"].get<std::string>(), std::nullopt};
    if (item.contains("unusable")) {
      if (!item["unusable"].is_string()) return;
      id.unusable_reason = item["unusable"].get<std::string>();
    }
    ids.push_back(std::move(id));
  }
  app.digital_ids = std::move(ids);
}

void read_default_zoom(const json& object, App& app) {
  const json* value = find(object, "default_zoom");
  if (!value || !value->is_string()) return;
  const std::string text = value->get<std::string>();
  if (text == "fit-width") {
    app.default_zoom = DefaultZoom{ZoomKind::FitWidth, 1.0f};
  } else if (text == "fit-page") {
    app.default_zoom = DefaultZoom{ZoomKind::FitPage, 1.0f};
  } else if (text.size() > 1 && text.back() == '%') {
    char* end = nullptr;
    const double percent = std::strtod(text.c_str(), &end);
    if (end == text.c_str() + text.size() - 1 && std::isfinite(percent) && percent > 0)
      app.default_zoom = DefaultZoom{ZoomKind::Percentage, static_cast<float>(percent / 100)};
  }
}

void read_last_session(const json& object, App& app) {
  const json* value = find(object, "last_session");
  if (!value) return;
  if (value->is_null()) {
    app.loaded_session = {};
    return;
  }
  if (!value->is_object() || !value->contains("files") || !(*value)["files"].is_array()) return;
  SessionFiles session;
  for (const json& item : (*value)["files"]) {
    if (!item.is_object() || !is_text(item, "path") || !item.contains("page") || !item["page"].is_number_unsigned())
      return;
    if (session.files.size() < settings::kMaxSessionFiles)
      session.files.emplace_back(item["path"].get<std::string>(),
                                 static_cast<std::uint32_t>(std::min<std::uint64_t>(item["page"].get<std::uint64_t>(), UINT32_MAX)));
  }
  if (const json* active = find(*value, "active"); active && active->is_string()) session.active = active->get<std::string>();
  app.loaded_session = std::move(session);
}

void read_reading_colors(const json& object, App& app) {
  const json* value = find(object, "reading_colors");
  if (!value || !value->is_object() || !value->contains("params")) return;
  const json& params = (*value)["params"];
  if (params.is_null()) {
    app.reading_colors.reset();
    return;
  }
  if (!params.is_object() || !params.contains("background") || !params.contains("text")) return;
  auto background = colour(params["background"]);
  auto text = colour(params["text"]);
  if (!background || !text || !params.contains("line_art") || !params["line_art"].is_boolean() ||
      !params.contains("only_black") || !params["only_black"].is_boolean())
    return;
  app.reading_colors = ReadingColors{*text, *background, params["only_black"].get<bool>(), params["line_art"].get<bool>()};
}

void read_recent(const json& object, App& app) {
  const json* value = find(object, "recent");
  if (!value || !value->is_array()) return;
  std::vector<RecentFile> recent;
  for (const json& item : *value) {
    if (!item.is_object() || !is_text(item, "name") || !is_text(item, "path") || !item.contains("pages") ||
        !item["pages"].is_number_unsigned() || !item.contains("size") || !item["size"].is_number_unsigned())
      return;
    recent.push_back(RecentFile{item["name"].get<std::string>(), item["path"].get<std::string>(),
                                item["pages"].get<std::uint64_t>(), item["size"].get<std::uint64_t>()});
  }
  if (recent.size() > kMaxRecentFiles) recent.resize(kMaxRecentFiles);
  app.recent_files = std::move(recent);
}

void read_pinned_folders(const json& object, App& app) {
  const json* value = find(object, "pinned_folders");
  if (!value || !value->is_array()) return;
  std::vector<std::string> folders;
  for (const json& item : *value) {
    if (!item.is_string()) return;
    folders.push_back(item.get<std::string>());
  }
  app.pinned_folders = std::move(folders);
}

void read_signatures(const json& object, App& app) {
  if (const json* value = find(object, "initials")) {
    if (value->is_null()) app.initials.reset();
    else if (auto read = settings::read_saved_signature(*value)) app.initials = std::move(*read);
  }
  // The first of the three keys that holds a valid value is the signature.
  const json* drawn = find(object, "signature");
  const json* text = find(object, "signature_text");
  const json* image = find(object, "signature_image");
  if (!drawn && !text && !image) return;
  std::optional<SavedSignature> signature;
  if (drawn && !drawn->is_null()) {
    if (auto strokes = settings::read_strokes(*drawn)) signature = DrawnSignature{std::move(*strokes)};
    else platform::log::warn("brightfolio", "the stored signature is ignored: {}", strokes.error());
  }
  if (!signature && text && text->is_string()) signature = TypedSignature{text->get<std::string>()};
  if (!signature && image && !image->is_null()) {
    if (auto read = settings::read_saved_signature(*image); read && std::holds_alternative<ImageSignature>(*read))
      signature = std::move(*read);
  }
  app.signature = std::move(signature);
}

void read_sign_graphic(const json& object, App& app) {
  const json* value = find(object, "sign_graphic");
  if (!value) return;
  if (value->is_string()) {
    if (*value == "Name") app.sign_graphic = SignGraphic::Name;
    else if (*value == "FillSign") app.sign_graphic = SignGraphic::FillSign;
  } else if (value->is_object() && value->size() == 1 && value->contains("Image")) {
    if (auto bytes = settings_codec::bytes_from_base64((*value)["Image"])) {
      app.sign_graphic = SignGraphic::Picture;
      app.sign_graphic_picture = std::move(*bytes);
    }
  }
}

}  // namespace

void Settings::read_json(App& app, std::string_view text) {
  const json object = json::parse(text, nullptr, false);
  if (object.is_discarded() || !object.is_object()) {
    platform::log::warn("brightfolio", "the stored settings are not a JSON object; the defaults stay");
    return;
  }
  read_actions(object, app);
  read_bool(object, "always_default_view", app.always_default_view);
  read_name(object, "animation_effects", names::kAnimationEffects, app.animation_effects);
  read_text(object, "author", app.author);
  read_combine_columns(object, app);
  if (const json* view = find(object, "combine_view"); view && view->is_string()) {
    if (*view == "list") app.combine_list_view = true;
    else if (*view == "grid") app.combine_list_view = false;
  }
  read_number(object, "combine_zoom", app.combine_zoom);
  read_bool(object, "comments_panel_closed", app.comments_panel_closed);
  read_stamps(object, app);
  read_optional_text(object, "date_format", app.date_format);
  read_optional_text(object, "date_language", app.date_language);
  if (const json* layout = find(object, "default_layout"); layout && layout->is_string()) {
    if (auto index = names::index_of(names::kLayouts, layout->get<std::string>())) {
      app.default_two_page = *index >= 2;
      app.default_continuous = *index % 2 == 1;
    }
  }
  read_name(object, "default_mode", names::kModes, app.default_mode);
  read_bool(object, "default_page_gaps", app.default_page_gaps);
  read_default_zoom(object, app);
  read_digital_ids(object, app);
  read_bool(object, "docking_left_open", app.left_dock_open);
  if (const json* panel = find(object, "docking_right")) {
    if (panel->is_null()) app.right_panel.reset();
    else if (panel->is_string())
      if (auto index = names::index_of(names::kPanels, panel->get<std::string>()))
        app.right_panel = static_cast<PanelKind>(*index);
  }
  read_number(object, "fill_text_size", app.fill_text_size);
  read_bool(object, "flatten_fill_sign", app.flatten_fill_sign);
  read_bool(object, "hide_empty_highlight_hover", app.hide_empty_highlight_hover);
  read_bool(object, "highlight_fields", app.highlight_fields);
  if (const json* javascript = find(object, "javascript"); javascript && javascript->is_boolean())
    app.javascript_disabled = !javascript->get<bool>();
  read_text(object, "language", app.language);
  read_last_session(object, app);
  read_number(object, "organize_zoom", app.organize_zoom);
  read_pinned_folders(object, app);
  if (const json* paper = find(object, "print_paper"); paper && paper->is_string())
    if (auto index = names::index_of(names::kPapers, paper->get<std::string>()))
      app.print_paper = static_cast<std::uint8_t>(*index);
  read_reading_colors(object, app);
  read_recent(object, app);
  read_bool(object, "reload_changed_files", app.reload_changed_files);
  read_bool(object, "reopen_last_session", app.reopen_last_session);
  read_bool(object, "right_panel_closed", app.right_panel_closed);
  read_name(object, "scroll_speed", names::kScrollSpeeds, app.scroll_speed);
  read_sign_graphic(object, app);
  read_signatures(object, app);
  read_bool(object, "system_title_bar", app.system_title_bar);
  read_name(object, "theme", names::kThemes, app.theme);
  if (const json* scale = find(object, "ui_scale")) {
    if (scale->is_null()) app.ui_scale.reset();
    else if (scale->is_number()) app.ui_scale = scale->get<float>();
  }
  read_name(object, "units", names::kUnits, app.units);
}

}  // namespace quill::ui
