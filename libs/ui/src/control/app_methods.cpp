// "ui.open", "ui.set", "ui.command" and "ui.commands": the application's
// own operations.
#include <fmt/format.h>

#include <engine/command_table.hpp>

#include "ui/app.hpp"
#include "ui/commands/command_runner.hpp"
#include "ui/control/methods.hpp"

namespace quill::ui::control {

namespace {

constexpr std::string_view kDockParams =
    "action, or operation/panel; move: target/zone/before; float/moveFloating: rect; resizeSplit: path/size; "
    "setStackOpen: open; resizeStack: height";

// "Ctrl", "Shift" and the key joined by "+": the non-Mac form.
std::string shortcut_text(const engine::Shortcut& shortcut) {
  std::string text;
  if (shortcut.command || shortcut.ctrl) text += "Ctrl+";
  if (shortcut.shift) text += "Shift+";
  text += shortcut.key;
  return text;
}

}  // namespace

ExecOutcome method_open(App& app, const Json& params) {
  auto path = string_param(params, "ui.open", "path");
  if (!path) return Failed{path.error()};
  switch (app.open_path(*path)) {
    case OpenOutcome::Opened:
      return AnswerNow{Json{{"opened", *path}, {"password_prompt", app.password_prompt.has_value()}}};
    case OpenOutcome::AlreadyOpen:
      return AnswerNow{Json{{"opened", *path}, {"focused", true}}};
    case OpenOutcome::Opening:
      return AnswerNow{Json{{"accepted", *path}, {"pending", true}}};
    case OpenOutcome::Failed:
      break;
  }
  return AnswerNow{ErrorText{app.status.text.empty() ? fmt::format("couldn't open {}", *path) : app.status.text}};
}

ExecOutcome method_set(App& app, const Json& params) {
  if (!params.is_object() || !params.contains("value")) return Failed{"ui.set: missing parameter value"};
  const Json& value = params["value"];
  // Compact JSON with sorted members; the depth was limited when the line was read.
  std::string text = value.is_string() ? value.get<std::string>() : value.dump(-1, ' ', false, Json::error_handler_t::replace);
  auto key = string_param(params, "ui.set", "key");
  if (!key) return Failed{key.error()};
  if (auto applied = app.apply_option(*key, text); !applied) return AnswerNow{ErrorText{applied.error()}};
  return AnswerNow{Json{{"set", *key}, {"value", text}}};
}

ExecOutcome method_command(App& app, const Json& params) {
  auto id = string_param(params, "ui.command", "id");
  if (!id) return Failed{id.error()};
  if (*id == "ui.dock") {
    const Json& dock_params = params.contains("params") ? params["params"] : params;
    return method_dock(app, dock_params, false);
  }
  const engine::CommandSpec* spec = engine::find_command(*id);
  if (!spec) return AnswerNow{ErrorText{fmt::format("unknown command {} (see ui.commands)", quoted_text(*id))}};
  if (!commands::command_enabled(app, *spec)) return AnswerNow{ErrorText{fmt::format("{} is disabled right now", *id)}};
  commands::run_command_guarded(app, *id);
  return AnswerNow{Json{{"ran", *id}}};
}

ExecOutcome method_commands(const App& app) {
  Json list = Json::array();
  for (const engine::CommandSpec& spec : engine::command_table()) {
    Json entry = Json::object();
    entry["id"] = spec.id;
    entry["label"] = spec.label;
    entry["menu"] = spec.menu ? Json(*spec.menu) : Json(nullptr);
    entry["enabled"] = commands::command_enabled(app, spec);
    entry["shortcut"] = spec.shortcut ? Json(shortcut_text(*spec.shortcut)) : Json(nullptr);
    list.push_back(std::move(entry));
  }
  list.push_back(Json{{"id", "ui.dock"}, {"label", "Arrange Panels"}, {"enabled", true}, {"params", kDockParams}});
  return AnswerNow{Json{{"commands", std::move(list)}}};
}

}  // namespace quill::ui::control
