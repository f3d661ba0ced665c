// The control channel on the headless shell: calls served in frames,
// answers after the frames that handled their input, the widget tree and
// the methods' checks and answers.
#include <gtest/gtest.h>
#include <imgui.h>

#include <engine/command_table.hpp>

#include <thread>

#include "ui/app.hpp"
#include "ui/chrome/named_options.hpp"
#include "ui/chrome/stamp_lookup.hpp"
#include "ui/chrome/tool_names.hpp"
#include "ui/control/executor.hpp"
#include "ui/control/methods.hpp"
#include "ui/control/page_selection.hpp"
#include "ui/control/server.hpp"
#include "ui/print/print_error.hpp"
#include "ui/control/widget_tree.hpp"
#include "ui/dock/dock_json.hpp"
#include "ui/shell/png_image.hpp"
#include "ui/shell/shell.hpp"
#include "test_files.hpp"

namespace quill::ui::control {
namespace {

// A window with a button and a text field, announced to the widget tree,
// drawn for an application record whose control channel it serves.
class ProbeApp : public shell::Application {
 public:
  App app;
  int presses = 0;
  int press_frame = -1;
  int frame_number = 0;
  std::string text;
  std::string password;
  std::vector<bool> key_a_down;  // per frame

  void logic(shell::FrameContext& frame) override { app.logic(frame); }
  void save(shell::Storage&) override {}
  void raw_input_hook(shell::InputLog& input) override { app.raw_input_hook(input); }
  void ui(shell::FrameContext&) override {
    ++frame_number;
    begin_output();
    key_a_down.push_back(ImGui::GetIO().KeysDown[65]);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    ImGui::Begin("probe", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::SetCursorPos(ImVec2(10, 10));
    if (ImGui::Button("Press", ImVec2(100, 40))) {
      ++presses;
      press_frame = frame_number;
    }
    widget_tree::record_last_item("Button", "Press");
    char buffer[256] = {};
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    if (ImGui::InputText("Name", buffer, sizeof buffer)) text = buffer;
    widget_tree::record_last_item("TextInput", "Name", {.value = text});
    char secret[64] = {};
    std::snprintf(secret, sizeof secret, "%s", password.c_str());
    if (ImGui::InputText("Password", secret, sizeof secret, ImGuiInputTextFlags_Password)) password = secret;
    widget_tree::record_password_field("Password");
    ImGui::BeginDisabled();
    ImGui::Button("Locked");
    widget_tree::record_last_item("Button", "Locked");
    ImGui::EndDisabled();
    ImGui::End();
    output_hook(app);
  }
};

struct Harness {
  shell::HeadlessShell shell{800, 600};
  App* app = nullptr;
  ProbeApp* probe_app = nullptr;
  UiLink link;
  int frames = 0;

  explicit Harness(bool probe = true) {
    auto started = shell.start([&](shell::CreationContext& context) -> std::expected<std::unique_ptr<shell::Application>, std::string> {
      std::unique_ptr<shell::Application> made;
      if (probe) {
        auto probe_made = std::make_unique<ProbeApp>();
        probe_app = probe_made.get();
        app = &probe_made->app;
        made = std::move(probe_made);
      } else {
        auto plain = std::make_unique<App>();
        app = plain.get();
        made = std::move(plain);
      }
      auto installed = install(context.repaint);
      app->control = std::move(installed.state);
      link = installed.link;
      return made;
    });
    EXPECT_TRUE(started);
    frame();  // a first tree
  }
  ProbeApp& probe() { return *probe_app; }
  void frame() {
    shell.frame();
    ++frames;
  }
  std::shared_ptr<ReplySlot> call(const std::string& method, Json params = nullptr) {
    return send_to_ui(link, method, std::move(params));
  }
  // Frames until the call is answered; the answer.
  Answer run(const std::shared_ptr<ReplySlot>& slot) {
    for (int i = 0; i < 300 && !slot->finished(); ++i) frame();
    auto answer = slot->wait_until(std::chrono::steady_clock::now());
    EXPECT_TRUE(answer);
    return answer ? *answer : Answer{ErrorText{"no answer"}};
  }
  Json value(const std::string& method, Json params = nullptr) {
    Answer answer = run(call(method, std::move(params)));
    if (auto* error = std::get_if<ErrorText>(&answer)) ADD_FAILURE() << method << ": " << error->text;
    return std::holds_alternative<Json>(answer) ? std::get<Json>(answer) : Json();
  }
  std::string error(const std::string& method, Json params = nullptr) {
    Answer answer = run(call(method, std::move(params)));
    if (auto* error = std::get_if<ErrorText>(&answer)) return error->text;
    ADD_FAILURE() << method << " answered " << std::get<Json>(answer).dump();
    return {};
  }
  ControlCapture& capture() { return *app->control->capture; }
  std::string id_of(const std::string& label) {
    Json listed = value("ui.inspect", {{"query", label}});
    for (const Json& widget : listed["widgets"])
      if (widget.value("label", "") == label) return widget["id"];
    return {};
  }
};

TEST(ControlFrames, BatchesAreCountedWithThoseAlreadyQueued) {
  Harness h;
  const std::uint64_t start = h.capture().frames_done();
  std::vector<InputBatch> three(3, InputBatch{shell::InputEvent{shell::PointerMoved{5, 5}}});
  EXPECT_EQ(h.capture().push_input(three), 4u);
  EXPECT_EQ(h.capture().push_input({InputBatch{shell::InputEvent{shell::PointerMoved{6, 6}}}}), 5u);
  for (int i = 0; i < 4; ++i) h.frame();
  EXPECT_EQ(h.capture().queued_batches(), 0u);
  EXPECT_EQ(h.capture().frames_done(), start + 4);
  // A press and release in one batch take two frames.
  InputBatch click{shell::InputEvent{shell::PointerButton{5, 5, 0, true}}, shell::InputEvent{shell::PointerButton{5, 5, 0, false}}};
  EXPECT_EQ(frames_needed(click), 2u);
  EXPECT_EQ(h.capture().push_input({click}), 3u);
}

TEST(ControlFrames, TwoKeysTakenInOneFrameAnswerAfterTheirOwnFrames) {
  Harness h;
  auto first = h.call("ui.key", {{"key", "A"}});
  auto second = h.call("ui.key", {{"key", "A"}});
  const int before = h.frames;
  std::vector<int> answered(2, -1);
  for (int i = 0; i < 10; ++i) {
    h.frame();
    if (answered[0] < 0 && first->finished()) answered[0] = h.frames - before;
    if (answered[1] < 0 && second->finished()) answered[1] = h.frames - before;
  }
  // Served in frame 1; the keys go down and up in frames 2-3 and 4-5; each
  // answer leaves in the frame after its release was handled.
  EXPECT_EQ(answered[0], 4);
  EXPECT_EQ(answered[1], 6);
  auto& downs = h.probe().key_a_down;
  const std::size_t base = downs.size() - 10;
  EXPECT_EQ(std::vector<bool>(downs.begin() + base, downs.begin() + base + 5),
            (std::vector<bool>{false, true, false, true, false}));
}

TEST(ControlFrames, PositionClickAnswersAfterTheButtonActed) {
  Harness h;
  auto slot = h.call("ui.click", {{"x", 60}, {"y", 30}});
  int answered = -1;
  for (int i = 0; i < 10 && answered < 0; ++i) {
    h.frame();
    if (slot->finished()) answered = h.probe().frame_number;
  }
  ASSERT_EQ(h.probe().presses, 1);
  EXPECT_GT(answered, h.probe().press_frame);
  auto answer = slot->wait_until(std::chrono::steady_clock::now());
  ASSERT_TRUE(answer);
  EXPECT_EQ(std::get<Json>(*answer).dump(), R"({"clicked":[60.0,30.0]})");
}

TEST(ControlFrames, ClickAndFocusByLabelAndId) {
  Harness h;
  Json clicked = h.value("ui.click", {{"label", "PRESS"}});
  EXPECT_EQ(h.probe().presses, 1);
  EXPECT_EQ(clicked["label"], "Press");
  EXPECT_EQ(clicked["clicked"], h.id_of("Press"));
  // By id, as a string with "+", the label ignored.
  h.value("ui.click", {{"id", "+" + h.id_of("Press")}, {"label", "nothing"}});
  EXPECT_EQ(h.probe().presses, 2);

  EXPECT_EQ(h.value("ui.focus", {{"label", "name"}})["focus_requested"], h.id_of("Name"));
  EXPECT_EQ(h.value("ui.type", {{"text", "abc"}}).dump(), R"({"typed":true})");
  h.frame();
  EXPECT_EQ(h.probe().text, "abc");
  Json field = h.value("ui.inspect", {{"role", "textinput"}})["widgets"][0];
  EXPECT_EQ(field["value"], "abc");
  // Characters above U+FFFF reach ImGui as U+FFFD (16-bit characters).
  h.value("ui.type", {{"text", "\xF0\x9F\x98\x80"}});
  h.frame();
  EXPECT_EQ(h.probe().text, "abc\xEF\xBF\xBD");

  // A password field takes typing but never shows its value.
  h.value("ui.focus", {{"label", "Password"}});
  h.value("ui.type", {{"text", "hunter2"}});
  h.frame();
  EXPECT_EQ(h.probe().password, "hunter2");
  Json secret = h.value("ui.inspect", {{"role", "PasswordInput"}});
  ASSERT_EQ(secret["count"], 1);
  EXPECT_FALSE(secret["widgets"][0].contains("value"));
  EXPECT_EQ(h.value("ui.inspect", {{"query", "hunter2"}})["count"], 0);

  const std::string locked = h.id_of("Locked");
  EXPECT_EQ(h.error("ui.click", {{"id", locked}}), "ui.click: widget " + locked + " (Locked) is disabled");
  EXPECT_EQ(h.error("ui.click", {{"label", "Locked"}}),
            "ui.click: no enabled clickable widget labelled \"Locked\" (try ui.inspect with query)");
  EXPECT_EQ(h.error("ui.focus", {{"id", locked}}), "ui.focus: widget " + locked + " is disabled or not focusable");
  EXPECT_EQ(h.error("ui.click", {{"id", "12345"}}), "ui.click: no widget with id 12345 on screen (run ui.inspect again)");
}

TEST(ControlFrames, InspectFiltersAndCounts) {
  Harness h;
  Json all = h.value("ui.inspect");
  ASSERT_GE(all["count"].get<int>(), 5);  // the window, two buttons, the fields
  EXPECT_EQ(all["truncated"], false);
  EXPECT_EQ(all["widgets"][0]["role"], "Window");
  EXPECT_EQ(all["widgets"][0]["depth"], 1);
  Json none = h.value("ui.inspect", {{"limit", 0}, {"role", "BUTTON"}});
  EXPECT_EQ(none["count"], 2);
  EXPECT_EQ(none["widgets"].size(), 0u);
  EXPECT_EQ(none["truncated"], true);
  EXPECT_EQ(h.value("ui.inspect", {{"limit", -1}})["count"], all["count"]);
  EXPECT_EQ(h.value("ui.inspect", {{"limit", "5"}})["widgets"].size(), all["widgets"].size());
  Json press = h.value("ui.inspect", {{"query", "press"}})["widgets"][0];
  EXPECT_EQ(press["role"], "Button");
  EXPECT_TRUE(press["id"].is_string());
  EXPECT_EQ(press["rect"].size(), 4u);
  EXPECT_FALSE(press.contains("value"));
  EXPECT_EQ(h.value("ui.inspect", {{"query", "locked"}})["widgets"][0]["enabled"], false);
}

TEST(ControlFrames, MenuOpensOnClickByLabel) {
  Harness h(false);
  auto items = [&] { return h.value("ui.inspect", {{"role", "MenuItem"}})["count"].get<int>(); };
  EXPECT_EQ(items(), 0);
  EXPECT_EQ(h.value("ui.inspect", {{"role", "Menu"}, {"query", "file"}})["count"], 1);
  h.value("ui.click", {{"label", "File"}});
  h.frame();
  EXPECT_GT(items(), 0);
}

TEST(ControlFrames, ParameterChecksComeFirst) {
  Harness h;
  const std::vector<std::tuple<std::string, Json, std::string>> cases = {
      {"UI.STATE", nullptr,
       "unknown method \"UI.STATE\" (ui.state, ui.inspect, ui.click, ui.focus, ui.resize, ui.quit, ui.move, ui.drag, "
       "ui.type, ui.key, ui.command, ui.commands, ui.set, ui.open, ui.screenshot)"},
      {"ui.quit", {{"force", true}}, "ui.quit: unknown parameter \"force\""},
      {"ui.resize", nullptr, "ui.resize: params must be an object"},
      {"ui.resize", {{"width", 319.9}, {"height", 600}}, "ui.resize: width must be between 320 and 8192 logical points"},
      {"ui.resize", {{"width", 800}, {"height", 600}, {"dpi", 2}}, "ui.resize: unknown parameter \"dpi\""},
      {"ui.focus", nullptr, "ui.focus: params must be an object"},
      {"ui.focus", {{"id", 3}, {"extra", 1}}, "ui.focus: unknown parameter \"extra\""},
      {"ui.focus", {{"id", 3}, {"label", "x"}}, "ui.focus: pass exactly one widget id or label"},
      {"ui.type", {{"text", 5}}, "ui.type: missing string parameter text"},
      {"ui.click", {{"x", 10}, {"y", "20"}}, "ui.click: pass id, label, or x and y"},
      {"ui.click", {{"x", 1e39}, {"y", 5}}, "ui.click: x must be a finite coordinate in points"},
      {"ui.click", {{"x", 5}, {"y", 5}, {"button", "Left"}}, "ui.click: unknown button \"Left\" (primary, secondary, middle)"},
      {"ui.click", {{"id", 42.0}}, "ui.click: id must be a widget id from ui.inspect"},
      {"ui.move", {{"x", 3}}, "ui.move: y must be a finite coordinate in points"},
      {"ui.move", {{"x", "3"}, {"y", 4}}, "ui.move: x must be a finite coordinate in points"},
      {"ui.drag", {{"from", {10}}, {"to", {1, 1}}}, "ui.drag: from must be [x, y] in points"},
      {"ui.drag", {{"from", {1e39, 0}}, {"to", {1, 1}}}, "ui.drag: from must be [x, y], finite coordinates in points"},
      {"ui.drag", {{"from", {0, 0}}, {"to", {1, 1}}, {"modifiers", {"shift", 3}}},
       "ui.key: unknown modifier \"\" (command, shift, alt, ctrl)"},
      {"ui.key", {{"key", "Enter"}, {"modifiers", {"Ctrl"}}}, "ui.key: unknown modifier \"Ctrl\" (command, shift, alt, ctrl)"},
      {"ui.key", {{"key", "enter"}}, "ui.key: unknown key \"enter\" (ImGui key names: A, Enter, Escape, ArrowDown, F5, …)"},
      {"ui.set", {{"key", "theme"}}, "ui.set: missing parameter value"},
      {"ui.set", {{"value", 1}}, "ui.set: missing string parameter key"},
      {"ui.open", Json::object(), "ui.open: missing string parameter path"},
      {"ui.command", {{"id", "FILE.OPEN"}}, "unknown command \"FILE.OPEN\" (see ui.commands)"},
      {"ui.screenshot", {{"region", {0, 0, 10}}}, "region must be [x0, y0, x1, y1] in points"},
      {"ui.screenshot", {{"region", {5, 0, 5, 10}}}, "region must be [x0, y0, x1, y1] in points"},
  };
  for (const auto& [method, params, text] : cases) EXPECT_EQ(h.error(method, params), text) << method << " " << params.dump();
  EXPECT_EQ(h.capture().queued_batches(), 0u);
}

TEST(ControlFrames, DockRequestsAreCheckedInOrder) {
  Harness h(false);
  const std::vector<std::pair<Json, std::string>> cases = {
      {nullptr, "operation is required"},
      {Json::object(), "operation is required"},
      {{{"panel", "tools"}}, "operation is required"},
      {{{"operation", "spin"}}, "panel is required"},
      {{{"operation", "spin"}, {"panel", "tools"}},
       "operation must be open, close, activate, float, move, moveFloating, resizeSplit, setStackOpen or resizeStack"},
      {{{"operation", "close"}, {"panel", "Tools"}}, "Unknown panel: Tools"},
      {{{"operation", "move"}, {"panel", "tools"}, {"target", "canvas"}, {"zone", "right"}, {"before", nullptr}},
       "before only applies to a center move"},
      {{{"operation", "move"}, {"panel", "tools"}, {"target", "canvas"}, {"zone", "middle"}},
       "zone must be center, left, right, top or bottom"},
      {{{"operation", "move"}, {"panel", "tools"}, {"target", "canvas"}, {"zone", 5}, {"before", 3}},
       "before must be a panel ID or null"},
      {{{"operation", "move"}, {"panel", "tools"}}, "target is required"},
      {{{"operation", "float"}, {"panel", "tools"}, {"rect", {0, 0, 400}}}, "rect must be [x,y,width,height]"},
      {{{"operation", "float"}, {"panel", "tools"}, {"rect", {0, 0, 400, 2000000}}}, "rect values must be finite and bounded"},
      {{{"operation", "setStackOpen"}, {"panel", "tools"}, {"open", 1}}, "open must be a boolean"},
      {{{"operation", "resizeStack"}, {"panel", "inspector"}}, "height is required"},
      {{{"operation", "resizeStack"}, {"panel", "inspector"}, {"height", -1}}, "height must be finite and bounded"},
      {{{"operation", "resizeSplit"}}, "path is required"},
      {{{"operation", "resizeSplit"}, {"path", Json::array()}}, "size is required"},
  };
  for (const auto& [params, text] : cases) {
    EXPECT_EQ(h.error("ui.dock", params), text) << params.dump();
    EXPECT_EQ(h.error("ui.command", {{"id", "ui.dock"}, {"params", params}}), text) << params.dump();
  }
}

TEST(ControlFrames, DockRequestsRearrangeTheWindowAndRefusalsChangeNothing) {
  Harness h(false);
  ASSERT_FALSE(h.app->right_panel);
  // No side panel is showing, so the layout's inspector comes out closed.
  Json reset = h.value("ui.dock.reset");
  EXPECT_EQ(reset["docking"], h.value("ui.state")["docking"]);
  EXPECT_EQ(reset["docking"]["hidden"][0][0], "inspector");
  EXPECT_EQ(h.value("ui.state")["tools_side"], "left");

  Json moved = h.value("ui.dock", {{"operation", "move"}, {"panel", "tools"}, {"target", "canvas"}, {"zone", "right"}});
  EXPECT_EQ(moved["docking"]["layout"]["root"].dump(),
            R"({"Split":{"axis":"Horizontal","first":{"Tabs":{"active":0,"panels":["canvas"]}},)"
            R"("second":{"Tabs":{"active":0,"panels":["tools"]}},"size":{"Ratio":0.5}}})");
  Json state = h.value("ui.state");
  EXPECT_EQ(state["tools_side"], "right");
  EXPECT_EQ(state["docking"], moved["docking"]);

  const docking::DockLayout before = h.app->docking;
  const std::vector<std::pair<Json, std::string>> refused = {
      {{{"operation", "float"}, {"panel", "canvas"}, {"rect", {0, 0, 400, 300}}},
       "this panel does not allow the requested docking operation"},
      {{{"operation", "float"}, {"panel", "tools"}, {"rect", {10, 10, 0, 200}}}, "docking geometry is not finite and bounded"},
      {{{"operation", "resizeStack"}, {"panel", "tools"}, {"height", nullptr}}, "source panel is not present in the docking layout"},
      {{{"operation", "move"}, {"panel", "inspector"}, {"target", "tools"}}, "source panel is not present in the docking layout"},
      {{{"operation", "resizeSplit"}, {"path", {0}}, {"size", {{"Ratio", 0.5}}}}, "invalid type: a number, expected a boolean"},
      {{{"action", {{"Resize", Json::object()}}}},
       "unknown variant \"Resize\", expected one of Move, Float, Close, Activate, Open, OpenAt, MoveFloating, ResizeSplit, "
       "SetStackOpen, ResizeStack"},
      {{{"action", {{"Close", {{"panel", "canvas"}}}}}}, "this panel does not allow the requested docking operation"},
  };
  for (const auto& [params, text] : refused) EXPECT_EQ(h.error("ui.dock", params), text) << params.dump();
  EXPECT_EQ(h.app->docking, before);
  EXPECT_FALSE(h.app->right_panel);

  // Opening the inspector shows the Comments panel; a center move joins the target's tab group.
  Json opened = h.value("ui.dock", {{"operation", "open"}, {"panel", "inspector"}});
  EXPECT_EQ(h.app->right_panel, PanelKind::Comments);
  EXPECT_TRUE(opened["docking"]["hidden"].empty());
  h.value("ui.dock", {{"operation", "move"}, {"panel", "inspector"}, {"target", "tools"}, {"before", nullptr}});
  EXPECT_EQ(h.app->docking.layout.root->node.index(), 0u);
  Json joined = h.value("ui.state")["docking"]["layout"]["root"]["Split"]["second"];
  EXPECT_EQ(joined.dump(), R"({"Tabs":{"active":1,"panels":["tools","inspector"]}})");

  Json resized = h.value("ui.command", {{"id", "ui.dock"},
                                        {"params", {{"operation", "resizeSplit"}, {"path", Json::array()}, {"size", {{"FixedFirst", 500}}}}}});
  EXPECT_EQ(resized["docking"]["layout"]["root"]["Split"]["size"].dump(), R"({"FixedFirst":500.0})");

  h.value("ui.dock", {{"action", {{"Close", {{"panel", "tools"}}}}}});
  EXPECT_FALSE(h.app->left_dock_open);
  EXPECT_TRUE(h.value("ui.state")["left_panel"].is_null());
  h.value("ui.dock", {{"operation", "close"}, {"panel", "inspector"}});
  EXPECT_FALSE(h.app->right_panel);
  EXPECT_TRUE(h.app->comments_panel_closed);

  // With a side panel showing, the reset gives back the whole default arrangement.
  h.app->right_panel = PanelKind::Bookmarks;
  Json fresh = h.value("ui.dock.reset", {{"ignored", true}});
  EXPECT_EQ(fresh["docking"], docking::write_layout_json(docking::default_state()));
  EXPECT_TRUE(h.app->left_dock_open);
  EXPECT_EQ(h.app->right_panel, PanelKind::Bookmarks);
  h.value("ui.set", {{"key", "tools-side"}, {"value", "right"}});
  EXPECT_EQ(h.value("ui.state")["tools_side"], "right");
}

TEST(ControlFrames, InputAnswers) {
  Harness h;
  EXPECT_EQ(h.value("ui.move", {{"x", 1.1}, {"y", 2}}).dump(), R"({"moved":[1.1,2.0]})");
  EXPECT_EQ(h.value("ui.key", {{"key", "F5"}, {"modifiers", {"command"}}}).dump(), R"({"key":"F5"})");
  EXPECT_EQ(h.value("ui.type", {{"text", ""}}).dump(), R"({"typed":true})");
  // The default 8 steps: 11 batches, answered after 12 frames.
  auto drag = h.call("ui.drag", {{"from", {10, "a", 20}}, {"to", {30, 40}}, {"steps", 2.5}});
  h.frame();
  EXPECT_EQ(h.capture().queued_batches(), 11u);
  Answer answer = h.run(drag);
  EXPECT_EQ(std::get<Json>(answer).dump(), R"({"dragged":[[10.0,20.0],[30.0,40.0]]})");
  auto held = h.call("ui.drag", {{"from", {0, 0}}, {"to", {5, 5}}, {"steps", 1000}, {"modifiers", {"shift"}}});
  h.frame();
  EXPECT_EQ(h.capture().queued_batches(), 204u);
  h.run(held);
}

TEST(ControlFrames, StateReplyWithNothingOpen) {
  Harness h(false);
  Json state = h.value("ui.state", {{"ignored", 1}});
  for (const char* member : {"docking", "documents", "pending_opens", "active", "combine", "quick_tool", "home", "mode",
                             "default_mode", "left_panel", "tools_side", "right_panel", "dialog", "palette_open",
                             "theme", "theme_preference", "language", "notice", "progress", "password_prompt",
                             "close_prompt", "window"})
    EXPECT_TRUE(state.contains(member)) << member;
  EXPECT_EQ(state["home"], true);
  EXPECT_TRUE(state["active"].is_null());
  EXPECT_EQ(state["documents"], Json::array());
  EXPECT_EQ(state["quick_tool"], "select");
  EXPECT_EQ(state["combine"]["showing"], false);
  EXPECT_EQ(state["window"].dump(), R"({"height":600.0,"pixels_per_point":1.0,"width":800.0})");
  EXPECT_TRUE(state["dialog"].is_null());
  h.app->active_dialog = DialogState{3, 2};
  EXPECT_EQ(h.value("ui.state")["dialog"], "Properties(Security)");
  h.app->quick_tool = QuickTool{QuickToolKind::CustomStamp, 0, 2};
  EXPECT_EQ(h.value("ui.state")["quick_tool"], "custom-stamp-2");
  using K = QuickToolKind;
  const std::vector<std::pair<QuickTool, std::string>> tools = {
      {{K::Comment, *comments::comment_tool_from_id("comment.highlight")}, "highlight"},
      {{K::FillSign, *fill_sign::tool_from_id("sign.fill.check")}, "fill-check"},
      {{K::Measure, *measure_tool_from_name("area")}, "measure-area"},
      {{K::FormField, *forms::add_field_command_id("form.add.text_table")}, "field-text_table"},
      {{K::Stamp, *stamps::find_stamp_by_name("dynrevised")}, "stamp-dynrevised"},
      {{K::Sign, 1}, "certify"}};
  for (const auto& [tool, word] : tools) {
    h.app->quick_tool = tool;
    EXPECT_EQ(h.value("ui.state")["quick_tool"], word);
  }
}

TEST(ControlFrames, CommandsCatalogue) {
  Harness h(false);
  Json list = h.value("ui.commands")["commands"];
  ASSERT_EQ(list.size(), engine::command_count + 1);
  EXPECT_EQ(list.back().dump(),
            R"({"enabled":true,"id":"ui.dock","label":"Arrange Panels","params":"action, or operation/panel; move: target/zone/before; float/moveFloating: rect; resizeSplit: path/size; setStackOpen: open; resizeStack: height"})");
  std::size_t i = 0;
  for (const auto& spec : engine::command_table()) EXPECT_EQ(list[i++]["id"], spec.id);
  for (const Json& entry : list) {
    if (entry["id"] != "file.open") continue;
    EXPECT_EQ(entry["shortcut"], "Ctrl+O");
    EXPECT_EQ(entry["menu"], "File");
    EXPECT_EQ(entry["enabled"], true);
  }
}

TEST(ControlFrames, OpenAndOptionsAnswerWithTheApplicationsTexts) {
  Harness h(false);
  // The open runs in the background; its failure shows as the notice.
  EXPECT_EQ(h.value("ui.open", {{"path", "/nonexistent/quill-control.pdf"}}).dump(),
            R"({"accepted":"/nonexistent/quill-control.pdf","pending":true})");
  Json notice;
  for (int i = 0; i < 2000 && !notice.is_string(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    notice = h.value("ui.state")["notice"];
  }
  ASSERT_TRUE(notice.is_string());
  EXPECT_TRUE(notice.get<std::string>().starts_with("Couldn't read quill-control.pdf")) << notice;
  EXPECT_EQ(h.value("ui.state")["pending_opens"], Json::array());
  EXPECT_EQ(h.value("ui.set", {{"key", "theme"}, {"value", "dark"}}).dump(), R"({"set":"theme","value":"dark"})");
  EXPECT_EQ(h.value("ui.state")["theme_preference"], "Dark");
  EXPECT_EQ(h.error("ui.set", {{"key", "zoom"}, {"value", 150}}), "`zoom` needs an open document");
}

TEST(ControlFrames, QuitWithNothingUnsavedClosesAtOnce) {
  Harness h(false);
  EXPECT_EQ(h.value("ui.quit").dump(), R"({"needs_confirmation":false,"quitting":true})");
  EXPECT_TRUE(h.app->quitting);
}

TEST(ControlFrames, QuitAsksFirstWithUnsavedWorkAndStateShowsDocuments) {
  Harness h(false);
  const std::string bytes = testing::read_all(testing::kSample);
  for (const char* name : {"One", "Two"})
    ASSERT_TRUE(h.app->open_bytes_now(name, std::nullopt, std::make_shared<const cos::Buffer>(bytes.begin(), bytes.end()),
                                      std::nullopt, true));
  ASSERT_EQ(h.app->tabs.size(), 2u);
  h.app->session.find(h.app->tabs[1].document_id)->modified = true;
  h.app->tabs[1].zoom = 0.3333f;
  h.app->tabs[1].selected_pages = {2, 0};
  Json state = h.value("ui.state");
  ASSERT_EQ(state["documents"].size(), 2u);
  EXPECT_EQ(state["documents"][0]["dirty"], false);
  EXPECT_EQ(state["documents"][1]["dirty"], true);
  EXPECT_EQ(state["documents"][1]["active"], true);
  EXPECT_EQ(state["documents"][1]["tab"], 1);
  EXPECT_EQ(state["home"], false);
  EXPECT_EQ(state["active"]["zoom_percent"], 33.0);
  EXPECT_EQ(state["active"]["selected_pages"], Json::array({1, 3}));
  EXPECT_EQ(state["active"]["page"], 1);
  EXPECT_EQ(h.value("ui.quit", Json::object()).dump(), R"({"needs_confirmation":true,"quitting":false})");
  EXPECT_FALSE(h.app->quitting);
  EXPECT_EQ(h.value("ui.state")["close_prompt"], true);
}

TEST(ControlFrames, ScreenshotsAnswerWhenThePictureArrives) {
  Harness h;
  h.shell.screenshot_source = [] {
    shell::Image image{40, 20, std::vector<std::uint8_t>(40 * 20 * 4, 200)};
    return std::optional<shell::Image>(image);
  };
  Json whole = h.value("ui.screenshot", {{"region", nullptr}});
  EXPECT_EQ(whole["width"], 40);
  EXPECT_EQ(whole["height"], 20);
  EXPECT_EQ(whole["pixels_per_point"], 1.0);
  Json part = h.value("ui.screenshot", {{"region", {0, "x", 0, 10, 10}}});
  EXPECT_EQ(part["width"], 10);
  EXPECT_EQ(part["height"], 10);
  EXPECT_EQ(h.error("ui.screenshot", {{"region", {5000, 0, 5010, 10}}}), "the region is outside the window");
}

TEST(ControlFrames, WaitsExpireAfterFiveSecondsOfFrames) {
  Harness h;
  double now = 1000;
  h.app->control->clock = [&now] { return now; };
  // No picture ever arrives.
  h.shell.screenshot_source = [] { return std::optional<shell::Image>(); };
  auto shot = h.call("ui.screenshot");
  h.frame();
  now += 5.01;
  h.frame();
  ASSERT_TRUE(shot->finished());
  EXPECT_EQ(std::get<ErrorText>(*shot->wait_until(std::chrono::steady_clock::now())).text,
            "the screenshot did not happen within 5 s: the window is not being drawn (it may be hidden, minimized or "
            "covered); bring it to the front and retry");
  // An input wait that expires drops every batch still queued.
  auto key = h.call("ui.key", {{"key", "Enter"}});
  h.frame();
  h.capture().push_input(std::vector<InputBatch>(5, InputBatch{shell::InputEvent{shell::PointerMoved{1, 1}}}));
  now += 5.01;
  h.frame();
  ASSERT_TRUE(key->finished());
  EXPECT_EQ(std::get<ErrorText>(*key->wait_until(std::chrono::steady_clock::now())).text,
            "handling the input did not happen within 5 s: the window is not being drawn (it may be hidden, minimized "
            "or covered); bring it to the front and retry");
  EXPECT_EQ(h.capture().queued_batches(), 0u);
}

TEST(ControlServerShared, FailedHandshakeBurstPausesOnce) {
  ServerShared shared;
  for (std::size_t i = 0; i + 1 < kFailedHandshakeBurst; ++i) shared.note_failed_handshake();
  EXPECT_FALSE(shared.take_failure_burst());
  shared.note_failed_handshake();
  EXPECT_TRUE(shared.take_failure_burst());
  EXPECT_FALSE(shared.take_failure_burst());
}

TEST(ControlScreenshot, RegionScaleAndStraightAlpha) {
  shell::Image image{20, 20, std::vector<std::uint8_t>(20 * 20 * 4, 0)};
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i] = 64;
    image.rgba[i + 3] = 128;
  }
  Answer answer = screenshot_answer(image, Region{0, 0, 10, 10}, 1.5f);
  Json value = std::get<Json>(answer);
  EXPECT_EQ(value["width"], 15);
  EXPECT_EQ(value["height"], 15);
  EXPECT_EQ(value["pixels_per_point"], 1.5);
  std::vector<std::uint8_t> pixel{64, 0, 0, 128, 10, 20, 30, 0, 10, 20, 30, 255, 200, 200, 200, 100};
  unpremultiply(pixel);
  EXPECT_EQ(pixel, (std::vector<std::uint8_t>{128, 0, 0, 128, 10, 20, 30, 0, 10, 20, 30, 255, 255, 255, 255, 100}));
}

TEST(ControlText, QuotedFormFloatsAndIds) {
  EXPECT_EQ(quoted_text("a\"b\\c\t\r\n" + std::string(1, '\0') + "\x01\x7f" "é"), "\"a\\\"b\\\\c\\t\\r\\n\\0\\u{1}\\u{7f}é\"");
  EXPECT_EQ(float_json(1.1f).dump(), "1.1");
  EXPECT_EQ(float_json(150.0f).dump(), "150.0");
  EXPECT_TRUE(float_json(std::numeric_limits<float>::infinity()).is_null());
  const std::vector<std::pair<Json, std::optional<std::uint64_t>>> ids = {
      {Json(42), 42},          {Json("42"), 42},        {Json("+42"), 42},   {Json("+"), std::nullopt},
      {Json(""), std::nullopt}, {Json("-1"), std::nullopt}, {Json(-1), std::nullopt}, {Json(4.0), std::nullopt},
      {Json("18446744073709551615"), std::numeric_limits<std::uint64_t>::max()},
      {Json("18446744073709551616"), std::nullopt},       {Json(true), std::nullopt}};
  for (const auto& [value, id] : ids) EXPECT_EQ(widget_id(value), id) << value.dump();
}

}  // namespace
}  // namespace quill::ui::control

namespace quill::ui::pages {
namespace {

TEST(PageSelectionText, BlankMeansEveryPageAndErrorsAreTheReadersTexts) {
  EXPECT_EQ(parse_page_selection("  ", 3), (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(parse_page_selection("", 0), std::vector<std::uint64_t>{});
  EXPECT_EQ(parse_page_selection(" 2-3", 3), (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(parse_page_selection("9", 3), std::unexpected(print::PrintError::out_of_range(9, 3).message()));
  EXPECT_EQ(parse_page_selection("x", 3), std::unexpected(print::PrintError::not_a_page("x").message()));
}

}  // namespace
}  // namespace quill::ui::pages
