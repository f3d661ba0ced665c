#include "ui/chrome/named_options.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>
#include <engine/layer_visibility.hpp>
#include <forms/unicode.hpp>

#include "ui/chrome/commands.hpp"
#include "ui/chrome/stamp_lookup.hpp"
#include "ui/chrome/tool_names.hpp"
#include "ui/chrome/view_parsers.hpp"
#include "ui/shell/ui_scale.hpp"
#include "ui/view/zoom.hpp"

namespace quill::ui {

namespace {

using quill::forms::unicode::trim;
using Result = std::expected<void, std::string>;

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) { return ascii_lower(a) == ascii_lower(b); }

// A decimal unsigned whole number, read without trimming; the standard error texts.
template <typename T>
std::expected<T, std::string> whole_number(std::string_view text) {
  if (text.empty()) return std::unexpected("cannot parse integer from empty string");
  std::string_view digits = text;
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::unexpected("invalid digit found in string");
  for (char c : digits)
    if (c < '0' || c > '9') return std::unexpected("invalid digit found in string");
  T value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size())
    return std::unexpected("number too large to fit in target type");
  return value;
}

// A 32-bit float after every trailing "%" is removed; "inf" and "nan" read too.
std::expected<float, std::string> decimal_number(std::string_view text) {
  while (!text.empty() && text.back() == '%') text.remove_suffix(1);
  if (text.empty()) return std::unexpected("cannot parse float from empty string");
  std::string_view body = text;
  bool negative = false;
  if (body.front() == '+' || body.front() == '-') {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty() || body.front() == '+' || body.front() == '-') return std::unexpected("invalid float literal");
  float value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (end != body.data() + body.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
    return std::unexpected("invalid float literal");
  if (ec == std::errc::result_out_of_range) {
    // Too large reads as infinity, too small as zero.
    const bool large = body.find_first_of("eE") == std::string_view::npos || body.find("e-") == std::string_view::npos;
    value = large ? std::numeric_limits<float>::infinity() : 0.0f;
  }
  return negative ? -value : value;
}

// A percentage from `low` to `high` (inclusive, finite), returned divided by 100.
std::expected<float, std::string> percentage_in(std::string_view value, float low, float high, std::string_view name) {
  auto number = decimal_number(value);
  if (!number) return std::unexpected(number.error());
  const float factor = *number / 100.0f;
  if (!std::isfinite(factor) || factor < low || factor > high)
    return std::unexpected(fmt::format("{} must be between {} and {}", name, std::lround(low * 100), std::lround(high * 100)));
  return factor;
}

std::optional<bool> on_off(std::string_view value) {
  if (value == "on") return true;
  if (value == "off") return false;
  return std::nullopt;
}

std::optional<bool> true_false(std::string_view value) {
  if (value == "true") return true;
  if (value == "false") return false;
  return std::nullopt;
}

std::optional<PanelKind> panel_from_name(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, PanelKind>, 11> kPanels{{
      {"comments", PanelKind::Comments}, {"bookmarks", PanelKind::Bookmarks}, {"pages", PanelKind::Pages},
      {"fields", PanelKind::Fields}, {"layers", PanelKind::Layers}, {"attachments", PanelKind::Attachments},
      {"signatures", PanelKind::Signatures}, {"accessibility", PanelKind::Accessibility}, {"tags", PanelKind::Tags},
      {"search", PanelKind::Search}, {"compare", PanelKind::Compare},
  }};
  for (const auto& [text, kind] : kPanels)
    if (text == name) return kind;
  return std::nullopt;
}

// The options that act on the active tab.
constexpr std::array<std::string_view, 16> kDocumentOptions{
    "page", "zoom", "find", "cover", "layer", "layout", "rotate", "fields", "select", "notice", "comment",
    "organize", "page-gaps", "grid-zoom", "continuous", "thumbnail-zoom"};

bool needs_document(std::string_view name) {
  for (std::string_view n : kDocumentOptions)
    if (n == name) return true;
  return false;
}

}  // namespace

std::optional<WorkspaceMode> mode_from_name(std::string_view name) {
  static constexpr std::array<std::string_view, 5> kNames{"all", "read", "edit", "convert", "sign"};
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<WorkspaceMode>(i);
  return std::nullopt;
}

std::optional<std::uint8_t> measure_tool_from_name(std::string_view name) {
  static constexpr std::array<std::string_view, 4> kNames{"distance", "perimeter", "area", "calibrate"};
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

std::optional<AnimationEffects> animation_effects_from_name(std::string_view name) {
  const std::string lower = ascii_lower(name);
  if (lower == "system") return AnimationEffects::System;
  if (lower == "on") return AnimationEffects::On;
  if (lower == "off") return AnimationEffects::Off;
  return std::nullopt;
}

std::optional<DefaultZoom> parse_default_zoom(std::string_view text, DefaultZoom current) {
  std::string_view t = trim(text);
  if (equals_ignoring_ascii_case(t, "fit-page")) return DefaultZoom{ZoomKind::FitPage, current.factor};
  if (equals_ignoring_ascii_case(t, "fit-width")) return DefaultZoom{ZoomKind::FitWidth, current.factor};
  if (!t.empty() && t.back() == '%') t.remove_suffix(1);
  float value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  if (!(value >= 8 && value <= 6400)) return std::nullopt;
  return DefaultZoom{ZoomKind::Percentage, value / 100.0f};
}

std::string default_zoom_text(DefaultZoom zoom) {
  switch (zoom.kind) {
    case ZoomKind::FitPage: return "fit-page";
    case ZoomKind::Percentage: return fmt::format("{}%", std::lround(zoom.factor * 100.0f));
    case ZoomKind::FitWidth: break;
  }
  return "fit-width";
}

std::expected<QuickTool, std::string> parse_quick_tool(std::string_view value, std::size_t custom_stamp_count) {
  const auto unknown = [&] { return std::unexpected(fmt::format("unknown tool {}", value)); };
  using K = QuickToolKind;
  if (value == "select") return QuickTool{K::Select};
  if (value == "redact") return QuickTool{K::Redact};
  if (value.size() >= 8 && value.starts_with("measure-")) {
    const auto code = measure_tool_from_name(value.substr(8));
    if (!code) return unknown();
    return QuickTool{K::Measure, *code};
  }
  static constexpr std::array<std::pair<std::string_view, QuickTool>, 11> kPlain{{
      {"hand", {K::Hand}}, {"crop", {K::Crop}}, {"link", {K::Link}}, {"sign", {K::Sign, 0}},
      {"certify", {K::Sign, 1}}, {"add-text", {K::AddText}}, {"snapshot", {K::Snapshot}},
      {"edit-text", {K::EditText}}, {"marquee-zoom", {K::MarqueeZoom}}, {"column-select", {K::ColumnSelect}},
      {"enhance-camera", {K::EnhanceCamera}},
  }};
  for (const auto& [name, tool] : kPlain)
    if (name == value) return tool;
  if (value.starts_with("stamp-")) {
    const auto stamp = stamps::find_stamp_by_name(value.substr(6));
    if (!stamp) return std::unexpected(fmt::format("unknown stamp {}", value));
    return QuickTool{K::Stamp, *stamp};
  }
  if (value.starts_with("field-")) {
    const auto kind = forms::add_field_command_id(fmt::format("form.add.{}", value.substr(6)));
    if (!kind) return unknown();
    return QuickTool{K::FormField, *kind};
  }
  if (value.starts_with("fill-")) {
    const auto tool = fill_sign::tool_from_id(fmt::format("sign.fill.{}", value.substr(5)));
    if (!tool) return unknown();
    return QuickTool{K::FillSign, *tool};
  }
  if (value.starts_with("custom-stamp-")) {
    const auto n = whole_number<std::uint64_t>(value.substr(13));
    if (!n) return std::unexpected(fmt::format("bad stamp {}", value));
    if (*n >= custom_stamp_count) return std::unexpected(fmt::format("there are {} custom stamps", custom_stamp_count));
    return QuickTool{K::CustomStamp, 0, static_cast<std::size_t>(*n)};
  }
  const auto code = comments::comment_tool_from_id(fmt::format("comment.{}", value));
  if (!code) return unknown();
  return QuickTool{K::Comment, *code};
}

std::optional<DialogState> dialog_for_option(std::string_view value) {
  namespace k = dialog_kind;
  struct Entry {
    std::string_view name;
    DialogState dialog;
  };
  static constexpr std::array<Entry, 27> kDialogs{{
      {"properties", {k::DocumentProperties, 0}}, {"security", {k::DocumentProperties, 2}},
      {"fonts", {k::DocumentProperties, 3}},      {"advanced", {k::DocumentProperties, 4}},
      {"header-footer", {k::Marks, 0}},           {"watermark", {k::Marks, 1}},
      {"background", {k::Marks, 2}},              {"export-image", {k::Export, 0}},
      {"export-text", {k::Export, 1}},            {"export-all-images", {k::Export, 2}},
      {"pdfa", {k::PdfA, 0}},                     {"split", {k::Split, 0}},
      {"protect", {k::Protect, 0}},               {"optimize", {k::Optimize, 0}},
      {"shortcuts", {k::Shortcuts, 0}},           {"signature", {k::Signature, 0}},
      {"page-boxes", {k::PageBoxes, 0}},          {"word-count", {k::WordCount, 0}},
      {"js-console", {k::JsConsole, 0}},          {"document-js", {k::DocumentJs, 0}},
      {"preferences", {k::Preferences, 0}},       {"compare-files", {k::CompareFiles, 0}},
      {"action-wizard", {k::ActionWizard, 0}},    {"recognize-text", {k::RecognizeText, 0}},
      {"accessibility-options", {k::AccessibilityOptions, 0}},
      {"sign", {k::Sign, 0}},                     {"certify", {k::Sign, 1}},
  }};
  if (value == "none") return std::nullopt;
  if (value == "number-pages") return DialogState{k::NumberPages, 0};
  for (const Entry& entry : kDialogs)
    if (entry.name == value) return entry.dialog;
  return DialogState{k::About, 0};  // "about" and every other value
}

// ---- Modes and tool groups ----

void App::set_mode(WorkspaceMode value) {
  mode = value;
  if (value == WorkspaceMode::Edit) {
    quick_tool = QuickTool{QuickToolKind::EditText};
  } else if (value == WorkspaceMode::Read || quick_tool.kind == QuickToolKind::AddText ||
             quick_tool.kind == QuickToolKind::EditText) {
    quick_tool = QuickTool{};
  }
  left_dock_open = true;
  panel_requests.push_back(1);
  if (DocTab* tab = active()) tab->organize_view = false;
  switch (value) {
    case WorkspaceMode::Edit: tool_group = "edit"; break;
    case WorkspaceMode::Convert: tool_group = "export"; break;
    case WorkspaceMode::Sign: tool_group = "fill_sign"; break;
    case WorkspaceMode::All:
    case WorkspaceMode::Read: tool_group.clear(); break;
  }
}

void App::choose_mode(WorkspaceMode value, bool reveal_tools) {
  const WorkspaceMode before = mode;
  if (reveal_tools) {
    set_mode(value);
  } else {
    mode = value;
    if (value == WorkspaceMode::Edit) quick_tool = QuickTool{QuickToolKind::EditText};
    else if (value == WorkspaceMode::Read || quick_tool.kind == QuickToolKind::AddText ||
             quick_tool.kind == QuickToolKind::EditText)
      quick_tool = QuickTool{};
  }
  if (value == WorkspaceMode::Read && before != WorkspaceMode::Read) {
    previous_right_panel = right_panel;
    right_panel.reset();
  } else if (before == WorkspaceMode::Read && value != WorkspaceMode::Read) {
    if (!right_panel) right_panel = previous_right_panel;
    previous_right_panel.reset();
    if (right_panel) panel_requests.push_back(2);
  }
}

void App::select_tool_group(std::string_view id) {
  tool_group = std::string(id);
  left_dock_open = true;
  panel_requests.push_back(1);
  if (DocTab* tab = active()) {
    if (id == "organize") {
      tab->organize_view = true;
      tab->select_current_page();
    } else {
      tab->organize_view = false;
    }
  }
}

bool App::wants_field_highlight() const {
  if (field_highlight_off) return false;
  return (left_dock_open && tool_group == "form") || quick_tool.kind == QuickToolKind::FormField;
}

// ---- The options ----

Result App::apply_option(std::string_view name, std::string_view value) {
  DocTab* tab = active();
  if (name == "layer") {
    // The value is split before the document is asked for.
    const std::size_t eq = value.rfind('=');
    if (eq == std::string_view::npos) return std::unexpected("expected NAME=on|off");
    if (!tab) return std::unexpected("`layer` needs an open document");
    const std::string_view layer_name = value.substr(0, eq);
    const bool visible = value.substr(eq + 1) != "off";
    engine::OpenDocument* document = session.find(tab->document_id);
    std::optional<std::size_t> found;
    for (std::size_t i = 0; document && i < document->inspection.layers.size(); ++i)
      if (document->inspection.layers[i].name == layer_name) {
        found = i;
        break;
      }
    if (!found) return std::unexpected(fmt::format("no layer named {}", layer_name));
    if (engine::set_layer_visible(*document, *found, visible)) tab->view.page_view_shown = false;
    return {};
  }
  if (needs_document(name) && !tab) return std::unexpected(fmt::format("`{}` needs an open document", name));

  if (name == "mode") {
    const WorkspaceMode m = mode_from_name(value).value_or(WorkspaceMode::All);
    mode = m;
    start_mode = m;
    return {};
  }
  if (name == "default-mode") {
    const auto m = mode_from_name(value);
    if (!m) return std::unexpected("default-mode must be all, read, edit, convert or sign");
    default_mode = *m;
    return {};
  }
  if (name == "tool") {
    const auto id = tool_by_id(value);
    if (!id) return std::unexpected(fmt::format("unknown tool {}", value));
    select_tool_group(*id);
    return {};
  }
  if (name == "left") {
    left_dock_open = value != "closed";
    if (left_dock_open) panel_requests.push_back(1);
    return {};
  }
  if (name == "home") {
    active_tab.reset();
    return {};
  }
  if (name == "page") {
    const auto n = whole_number<std::uint32_t>(value);
    if (!n) return std::unexpected(n.error());
    tab->go_to_page(*n == 0 ? 0 : *n - 1);
    return {};
  }
  if (name == "zoom") {
    const auto factor = parse_zoom_percent(value);
    if (!factor) return std::unexpected("zoom must be a percentage above 0");
    view::set_zoom(*tab, *factor);
    return {};
  }
  if (name == "find") {
    if (!tab->find.open) tab->find = FindState{};
    tab->find.open = true;
    tab->find.bar_shown = true;
    tab->find.query = std::string(value);
    tab->run_find();
    return {};
  }
  if (name == "theme") {
    if (value == "light") set_theme(Theme::Light);
    else if (value == "dark") set_theme(Theme::Dark);
    else if (value == "system") set_theme(Theme::System);
    else return std::unexpected("theme must be light, dark, or system");
    return {};
  }
  if (name == "panel") {
    if (value == "none") {
      right_panel.reset();
      return {};
    }
    const auto panel = panel_from_name(value);
    if (!panel) return std::unexpected(fmt::format("unknown panel {}", value));
    right_panel = *panel;
    panel_requests.push_back(2);
    return {};
  }
  if (name == "tools") {
    tools_expanded = value != "collapsed";
    return {};
  }
  if (name == "cover") {
    const auto on = on_off(value);
    if (!on) return std::unexpected("cover must be on or off");
    if (*on && !tab->two_page) return std::unexpected("switch to two-page view first to show the cover page");
    if (tab->cover_page != *on) {
      tab->cover_page = *on;
      tab->scroll_request = ScrollRequest{tab->current_page, 0};
    }
    return {};
  }
  if (name == "quick") {
    auto tool = parse_quick_tool(value, custom_stamps.size());
    if (!tool) return std::unexpected(tool.error());
    if (tool->kind == QuickToolKind::Comment) last_comment_tool[comments::comment_tool_group(tool->parameter)] = tool->parameter;
    quick_tool = *tool;
    return {};
  }
  if (name == "dialog") {
    auto dialog = dialog_for_option(value);
    if (dialog && dialog->kind == dialog_kind::NumberPages) run_command_guarded("page.number");
    if (dialog && dialog->kind == dialog_kind::Sign && !tab) dialog.reset();
    open_dialog = dialog;
    return {};
  }
  if (name == "layout" || name == "default-layout") {
    const auto layout = parse_page_layout(value);
    if (!layout) return std::unexpected(fmt::format("{} must be single, continuous, two-up or two-page", name));
    if (name == "layout") {
      tab->two_page = layout->two_page;
      tab->continuous = layout->continuous;
      tab->scroll_request = ScrollRequest{tab->current_page, 0};
    } else {
      default_two_page = layout->two_page;
      default_continuous = layout->continuous;
    }
    return {};
  }
  if (name == "rotate") {
    const auto degrees = whole_number<std::uint16_t>(value);
    if (!degrees || *degrees % 90 != 0) return std::unexpected("rotate: 0, 90, 180 or 270");
    tab->view_rotation = *degrees % 360;
    return {};
  }
  if (name == "fields") {
    tab->field_highlight = value != "off";
    return {};
  }
  if (name == "select") {
    auto pages = parse_page_selection(value, tab->page_count);
    if (!pages) return std::unexpected(pages.error().message());
    tab->selected_pages.clear();
    for (std::uint64_t p : *pages) tab->selected_pages.insert(static_cast<std::uint32_t>(p));
    return {};
  }
  if (name == "notice") {
    tab->notice_dismissed = value == "off";
    return {};
  }
  if (name == "author") {
    author = std::string(value);
    return {};
  }
  if (name == "palette") {
    palette_open = true;
    palette_query = std::string(value);
    return {};
  }
  if (name == "comment") {
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) return std::unexpected("comment: PAGE:INDEX");
    const auto page = whole_number<std::uint32_t>(trim(value.substr(0, colon)));
    const auto index = whole_number<std::uint32_t>(trim(value.substr(colon + 1)));
    if (!page || !index) return std::unexpected("comment: PAGE:INDEX");
    tab->selected_comment = std::array<std::uint32_t, 2>{*page == 0 ? 0 : *page - 1, *index == 0 ? 0 : *index - 1};
    tab->reveal_selected_comment = true;
    return {};
  }
  if (name == "language") {
    if (equals_ignoring_ascii_case(value, "auto")) {
      language = "auto";
      return {};
    }
    for (std::size_t i = 0; i < language_count(); ++i)
      if (equals_ignoring_ascii_case(value, language_code(i))) {
        language = std::string(language_code(i));
        return {};
      }
    std::string list = "auto";
    for (std::size_t i = 0; i < language_count(); ++i) list += fmt::format(", {}", language_code(i));
    return std::unexpected(fmt::format("language must be one of {}", list));
  }
  if (name == "organize") {
    tab->organize_view = value != "off";
    if (tab->organize_view) tab->select_current_page();
    return {};
  }
  if (name == "ui-scale") {
    auto parsed = shell::UiScale::parse(value);
    if (!parsed) return std::unexpected(parsed.error());
    ui_scale = parsed->factor;
    return {};
  }
  if (name == "page-gaps" || name == "continuous") {
    const auto on = on_off(value);
    if (!on) return std::unexpected(fmt::format("{} must be on or off", name));
    bool& flag = name == "page-gaps" ? tab->page_gaps : tab->continuous;
    if (flag != *on) {
      flag = *on;
      tab->scroll_request = ScrollRequest{tab->current_page, 0};
    }
    return {};
  }
  if (name == "grid-zoom") {
    const auto factor = percentage_in(value, 0.5f, 3.0f, name);
    if (!factor) return std::unexpected(factor.error());
    tab->grid_zoom = *factor;
    organize_zoom = *factor;
    return {};
  }
  if (name == "thumbnail-zoom") {
    const auto factor = percentage_in(value, 0.5f, 1.5f, name);
    if (!factor) return std::unexpected(factor.error());
    tab->thumbnail_zoom = *factor;
    return {};
  }
  if (name == "combine-zoom") {
    const auto factor = percentage_in(value, 0.6f, 5.0f, name);
    if (!factor) return std::unexpected(factor.error());
    combine_zoom = *factor;
    return {};
  }
  if (name == "tools-side") {
    if (value != "left" && value != "right") return std::unexpected("tools-side must be left or right");
    if (auto error = docking::set_tools_side(docking, value == "right")) return std::unexpected(*error);
    tools_side = std::string(value);
    return {};
  }
  if (name == "date-format") {
    if (value == "m/d/yyyy") date_format.reset();
    else date_format = std::string(value);
    return {};
  }
  if (name == "date-language") {
    if (value == "auto") date_language.reset();
    else date_language = std::string(value);
    return {};
  }
  if (name == "scroll_speed") {
    const std::string lower = ascii_lower(value);
    if (lower == "slow") scroll_speed = ScrollSpeed::Slow;
    else if (lower == "normal") scroll_speed = ScrollSpeed::Normal;
    else if (lower == "fast") scroll_speed = ScrollSpeed::Fast;
    else return std::unexpected("scroll_speed must be slow, normal, or fast");
    return {};
  }
  if (name == "default-zoom") {
    const auto zoom = parse_default_zoom(value, default_zoom);
    if (!zoom) return std::unexpected("default-zoom must be fit-width, fit-page or a percentage from 8 to 6400");
    default_zoom = *zoom;
    return {};
  }
  if (name == "combine-view") {
    if (value == "grid") combine_list_view = false;
    else if (value == "list") combine_list_view = true;
    else return std::unexpected("combine-view must be grid or list");
    return {};
  }
  if (name == "animation_effects") {
    const auto effects = animation_effects_from_name(value);
    if (!effects) return std::unexpected("animation_effects must be system, on, or off");
    animation_effects = *effects;
    return {};
  }
  struct Flag {
    std::string_view name;
    bool App::*member;
    bool on_off;  // else true/false
  };
  static constexpr std::array<Flag, 6> kFlags{{
      {"system-title-bar", &App::system_title_bar, false},
      {"flatten-fill-sign", &App::flatten_fill_sign, false},
      {"hide-empty-highlight-hover", &App::hide_empty_highlight_hover, false},
      {"default-page-gaps", &App::default_page_gaps, true},
      {"default-continuous", &App::default_continuous, true},
      {"always-default-view", &App::always_default_view, true},
  }};
  for (const Flag& flag : kFlags) {
    if (flag.name != name) continue;
    const auto parsed = flag.on_off ? on_off(value) : true_false(value);
    if (!parsed)
      return std::unexpected(fmt::format("{} must be {}", name, flag.on_off ? "on or off" : "true or false"));
    this->*flag.member = *parsed;
    return {};
  }
  return std::unexpected(fmt::format("unknown option {}", name));
}

float wheel_line_points_for(ScrollSpeed speed) {
  switch (speed) {
    case ScrollSpeed::Slow: return 50;
    case ScrollSpeed::Fast: return 200;
    case ScrollSpeed::Normal: break;
  }
  return 100;
}

bool apply_scroll_speed(App& app, ScrollSpeed speed) {
  const float points = wheel_line_points_for(speed);
  if (app.wheel_line_points == points) return false;
  app.wheel_line_points = points;
  return true;
}

bool apply_animation_effects(App& app, bool on) {
  if (on) {
    if (!app.saved_motion) return false;
    const bool changed = app.motion != *app.saved_motion;
    app.motion = *std::exchange(app.saved_motion, std::nullopt);
    return changed;
  }
  if (!app.saved_motion) app.saved_motion = app.motion;
  const theme::Motion none{0, 0, 0, std::numeric_limits<float>::infinity()};
  if (app.motion == none) return false;
  app.motion = none;
  return true;
}

bool animations_on(const App& app) {
  switch (app.animation_effects) {
    case AnimationEffects::On: return true;
    case AnimationEffects::Off: return false;
    case AnimationEffects::System: break;
  }
  return !app.reduced_motion;
}

}  // namespace quill::ui
