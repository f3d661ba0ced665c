#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ui/app.hpp"
#include "ui/chrome/commands.hpp"
#include "ui/chrome/named_options.hpp"
#include "ui/view/view_input.hpp"

namespace quill::ui {
namespace {

DocTab& add_document(App& app, std::uint32_t pages) {
  engine::OpenDocument document;
  document.id = app.session.documents.size() + 1;
  document.name = "test.pdf";
  document.inspection.pages.resize(pages);
  render::LayerEntry notes;
  notes.name = "Notes";
  notes.id = {7, 0};
  render::LayerEntry odd = notes;
  odd.name = "a=b";
  odd.id = {8, 0};
  document.inspection.layers = {notes, odd};
  app.tabs.push_back(DocTab{.tab_id = document.id, .document_id = document.id});
  app.tabs.back().page_count = pages;
  app.session.documents.push_back(std::move(document));
  app.active_tab = app.tabs.size() - 1;
  return app.tabs.back();
}

struct Case {
  const char* name;
  const char* value;
  const char* error;  // nullptr: success
};

// Options that answer the same with or without a document.
TEST(NamedOptions, ErrorTextsWordForWord) {
  const Case cases[] = {
      {"mode", "everything", nullptr},
      {"default-mode", "everything", "default-mode must be all, read, edit, convert or sign"},
      {"page", "0", nullptr},
      {"page", " 3", "invalid digit found in string"},
      {"page", "", "cannot parse integer from empty string"},
      {"page", "99999999999", "number too large to fit in target type"},
      {"zoom", "150%", nullptr},
      {"zoom", "0", "zoom must be a percentage above 0"},
      {"zoom", "-5", "zoom must be a percentage above 0"},
      {"zoom", "abc", "zoom must be a percentage above 0"},
      {"grid-zoom", "300", nullptr},
      {"grid-zoom", "50%", nullptr},
      {"grid-zoom", "301", "grid-zoom must be between 50 and 300"},
      {"grid-zoom", "inf", "grid-zoom must be between 50 and 300"},
      {"grid-zoom", "NaN", "grid-zoom must be between 50 and 300"},
      {"grid-zoom", "abc", "invalid float literal"},
      {"grid-zoom", "", "cannot parse float from empty string"},
      {"combine-zoom", "60", nullptr},
      {"combine-zoom", "59", "combine-zoom must be between 60 and 500"},
      {"thumbnail-zoom", "151", "thumbnail-zoom must be between 50 and 150"},
      {"rotate", "450", nullptr},
      {"rotate", "45", "rotate: 0, 90, 180 or 270"},
      {"rotate", "-90", "rotate: 0, 90, 180 or 270"},
      {"rotate", "65610", "rotate: 0, 90, 180 or 270"},
      {"layer", "Notes=off", nullptr},
      {"layer", "Notes", "expected NAME=on|off"},
      {"layer", "Missing=on", "no layer named Missing"},
      {"cover", "on", "switch to two-page view first to show the cover page"},
      {"cover", "yes", "cover must be on or off"},
      {"quick", "stamp-draft", nullptr},
      {"quick", "stamp-", "unknown stamp stamp-"},
      {"quick", "custom-stamp-2", "there are 2 custom stamps"},
      {"quick", "custom-stamp-x", "bad stamp custom-stamp-x"},
      {"quick", "nonsense", "unknown tool nonsense"},
      {"quick", "measure-volume", "unknown tool measure-volume"},
      {"quick", "field-nothing", "unknown tool field-nothing"},
      {"scroll_speed", "FAST", nullptr},
      {"scroll-speed", "fast", "unknown option scroll-speed"},
      {"Theme", "dark", "unknown option Theme"},
      {"theme", "Dark", "theme must be light, dark, or system"},
      {"layout", " Two-Up ", nullptr},
      {"layout", "book", "layout must be single, continuous, two-up or two-page"},
      {"default-layout", "x", "default-layout must be single, continuous, two-up or two-page"},
      {"select", "12", "page 12 is out of range (1\u201310)"},
      {"select", "x", "x is not a page number or label"},
      {"comment", "3", "comment: PAGE:INDEX"},
      {"comment", "3:x", "comment: PAGE:INDEX"},
      {"comment", " 2 : 4 ", nullptr},
      {"ui-scale", "autox", "ui-scale must be auto or a percentage, not autox"},
      {"ui-scale", "301", "ui-scale must be between 50% and 300%"},
      {"ui-scale", " AUTO ", nullptr},
      {"page-gaps", "yes", "page-gaps must be on or off"},
      {"continuous", "1", "continuous must be on or off"},
      {"tools-side", "top", "tools-side must be left or right"},
      {"default-zoom", "7", "default-zoom must be fit-width, fit-page or a percentage from 8 to 6400"},
      {"default-zoom", "6401%", "default-zoom must be fit-width, fit-page or a percentage from 8 to 6400"},
      {"default-zoom", "Fit-Page", nullptr},
      {"combine-view", "table", "combine-view must be grid or list"},
      {"system-title-bar", "on", "system-title-bar must be true or false"},
      {"animation_effects", "OFF", nullptr},
      {"animation_effects", "maybe", "animation_effects must be system, on, or off"},
      {"default-page-gaps", "true", "default-page-gaps must be on or off"},
      {"flatten-fill-sign", "yes", "flatten-fill-sign must be true or false"},
      {"default-continuous", "x", "default-continuous must be on or off"},
      {"always-default-view", "x", "always-default-view must be on or off"},
      {"hide-empty-highlight-hover", "x", "hide-empty-highlight-hover must be true or false"},
      {"panel", "sidebar", "unknown panel sidebar"},
      {"tool", "nope", "unknown tool nope"},
  };
  for (const Case& c : cases) {
    App app;
    add_document(app, 10);
    app.custom_stamps.resize(2);
    const auto result = app.apply_option(c.name, c.value);
    if (c.error) {
      ASSERT_FALSE(result) << c.name << "=" << c.value;
      EXPECT_EQ(result.error(), c.error) << c.name << "=" << c.value;
    } else {
      EXPECT_TRUE(result) << c.name << "=" << c.value << ": " << result.error();
    }
  }
}

TEST(NamedOptions, DocumentIsCheckedBeforeTheValue) {
  App app;
  EXPECT_EQ(app.apply_option("find", "x").error(), "`find` needs an open document");
  EXPECT_EQ(app.apply_option("rotate", "45").error(), "`rotate` needs an open document");
  // layer splits its value first.
  EXPECT_EQ(app.apply_option("layer", "Notes").error(), "expected NAME=on|off");
  EXPECT_EQ(app.apply_option("layer", "Notes=on").error(), "`layer` needs an open document");
  EXPECT_TRUE(app.apply_option("theme", "dark"));
  EXPECT_EQ(app.theme, Theme::Dark);
}

TEST(NamedOptions, EffectsOnTheRecordAndTheTab) {
  App app;
  DocTab& tab = add_document(app, 10);
  ASSERT_TRUE(app.apply_option("page", "99999"));
  EXPECT_EQ(tab.current_page, 9u);
  ASSERT_TRUE(app.apply_option("page", "0"));
  EXPECT_EQ(tab.current_page, 0u);
  ASSERT_TRUE(app.apply_option("rotate", "450"));
  EXPECT_EQ(tab.view_rotation, 90);
  ASSERT_TRUE(app.apply_option("zoom", "150%"));
  EXPECT_FLOAT_EQ(tab.zoom, 1.5f);
  ASSERT_TRUE(app.apply_option("layout", "two-up"));
  EXPECT_TRUE(tab.two_page);
  EXPECT_TRUE(tab.continuous);
  ASSERT_TRUE(app.apply_option("cover", "on"));
  EXPECT_TRUE(tab.cover_page);
  ASSERT_TRUE(app.apply_option("select", "1-3, 6;8"));
  EXPECT_EQ(tab.selected_pages, (std::set<std::uint32_t>{0, 1, 2, 5, 7}));
  ASSERT_TRUE(app.apply_option("comment", "0:2"));
  EXPECT_EQ(tab.selected_comment, (std::array<std::uint32_t, 2>{0, 1}));

  // layer splits at its last "=".
  ASSERT_TRUE(app.apply_option("layer", "a=b=off"));
  EXPECT_FALSE(app.session.documents[0].inspection.layers[1].visible);
  EXPECT_TRUE(app.session.documents[0].inspection.layers[0].visible);
  ASSERT_TRUE(app.session.documents[0].render_options.layers);
  EXPECT_FALSE((*app.session.documents[0].render_options.layers)[1].visible);

  ASSERT_TRUE(app.apply_option("mode", "everything"));
  EXPECT_EQ(app.mode, WorkspaceMode::All);
  EXPECT_EQ(app.start_mode, WorkspaceMode::All);
  ASSERT_TRUE(app.apply_option("scroll_speed", "FAST"));
  EXPECT_EQ(app.scroll_speed, ScrollSpeed::Fast);
  ASSERT_TRUE(app.apply_option("grid-zoom", "300"));
  EXPECT_FLOAT_EQ(app.organize_zoom, 3.0f);
  ASSERT_TRUE(app.apply_option("ui-scale", "150 %%"));
  EXPECT_EQ(app.ui_scale, 1.5f);
  ASSERT_TRUE(app.apply_option("default-zoom", "150%"));
  EXPECT_EQ(default_zoom_text(app.default_zoom), "150%");
  ASSERT_TRUE(app.apply_option("default-zoom", "fit-page"));
  EXPECT_EQ(app.default_zoom.kind, ZoomKind::FitPage);
  EXPECT_FLOAT_EQ(app.default_zoom.factor, 1.5f);  // the factor is kept
  ASSERT_TRUE(app.apply_option("language", "DE"));
  EXPECT_EQ(app.language, "de");
  const auto bad = app.apply_option("language", "xx");
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().starts_with("language must be one of auto, en"));
}

TEST(NamedOptions, PanelsToolsAndDialogs) {
  App app;
  ASSERT_TRUE(app.apply_option("panel", "layers"));
  EXPECT_EQ(app.right_panel, PanelKind::Layers);
  EXPECT_EQ(app.panel_requests, (std::vector<std::uint8_t>{2}));
  app.panel_requests.clear();
  ASSERT_TRUE(app.apply_option("panel", "none"));
  EXPECT_FALSE(app.right_panel);
  EXPECT_TRUE(app.panel_requests.empty());

  ASSERT_TRUE(app.apply_option("tool", "fill_sign"));
  EXPECT_EQ(app.tool_group, "fill_sign");
  EXPECT_TRUE(app.left_dock_open);
  ASSERT_TRUE(app.apply_option("left", "closed"));
  EXPECT_FALSE(app.left_dock_open);

  ASSERT_TRUE(app.apply_option("quick", "stamp-signhere"));
  EXPECT_EQ(app.quick_tool, (QuickTool{QuickToolKind::Stamp, 15}));
  ASSERT_TRUE(app.apply_option("quick", "underline"));
  EXPECT_EQ(app.quick_tool, (QuickTool{QuickToolKind::Comment, 3}));
  EXPECT_EQ(app.last_comment_tool[1], 3);
  ASSERT_TRUE(app.apply_option("quick", "measure-area"));
  EXPECT_EQ(app.quick_tool, (QuickTool{QuickToolKind::Measure, 2}));
  ASSERT_TRUE(app.apply_option("quick", "fill-initials"));
  EXPECT_EQ(app.quick_tool, (QuickTool{QuickToolKind::FillSign, 7}));
  ASSERT_TRUE(app.apply_option("quick", "field-text_table"));
  EXPECT_EQ(app.quick_tool, (QuickTool{QuickToolKind::FormField, 1}));
  EXPECT_TRUE(app.wants_field_highlight());
  ASSERT_TRUE(app.apply_option("quick", "certify"));
  EXPECT_EQ(app.quick_tool, (QuickTool{QuickToolKind::Sign, 1}));

  ASSERT_TRUE(app.apply_option("dialog", "whatever"));
  EXPECT_EQ(app.open_dialog, (DialogState{dialog_kind::About, 0}));
  ASSERT_TRUE(app.apply_option("dialog", "fonts"));
  EXPECT_EQ(app.open_dialog, (DialogState{dialog_kind::DocumentProperties, 3}));
  ASSERT_TRUE(app.apply_option("dialog", "sign"));  // no document: no dialog
  EXPECT_FALSE(app.open_dialog);
  ASSERT_TRUE(app.apply_option("dialog", "watermark"));
  ASSERT_TRUE(app.apply_option("dialog", "none"));
  EXPECT_FALSE(app.open_dialog);
}

TEST(NamedOptions, ReadModeSetsAsideTheSidePanel) {
  App app;
  add_document(app, 3);
  app.right_panel = PanelKind::Bookmarks;
  app.quick_tool = QuickTool{QuickToolKind::AddText};
  app.choose_mode(WorkspaceMode::Read, false);
  EXPECT_FALSE(app.right_panel);
  EXPECT_EQ(app.quick_tool, QuickTool{});
  app.choose_mode(WorkspaceMode::Edit, true);
  EXPECT_EQ(app.right_panel, PanelKind::Bookmarks);
  EXPECT_EQ(app.quick_tool.kind, QuickToolKind::EditText);
  EXPECT_EQ(app.tool_group, "edit");
  EXPECT_EQ(app.panel_requests, (std::vector<std::uint8_t>{1, 2}));
  app.set_mode(WorkspaceMode::Sign);
  EXPECT_EQ(app.tool_group, "fill_sign");
  EXPECT_EQ(app.quick_tool, QuickTool{});
  app.set_mode(WorkspaceMode::Convert);
  EXPECT_EQ(app.tool_group, "export");
  app.set_mode(WorkspaceMode::All);
  EXPECT_TRUE(app.tool_group.empty());
}

TEST(NamedOptions, ScrollSpeedSetsTheWheelStepOnlyWhenItChanges) {
  App app;
  ASSERT_TRUE(app.apply_option("scroll_speed", "FAST"));
  EXPECT_TRUE(apply_scroll_speed(app, app.scroll_speed));
  EXPECT_EQ(app.wheel_line_points, 200);
  EXPECT_FALSE(apply_scroll_speed(app, app.scroll_speed));
  EXPECT_TRUE(apply_scroll_speed(app, ScrollSpeed::Slow));
  EXPECT_EQ(app.wheel_line_points, 50);
  EXPECT_TRUE(apply_scroll_speed(app, ScrollSpeed::Normal));
  EXPECT_EQ(app.wheel_line_points, 100);

}

TEST(NamedOptions, AnimationsOffSetTheTimingsAsideOnceAndOnBringsThemBack) {
  App app;
  const theme::Motion start = app.motion;
  EXPECT_TRUE(animations_on(app));  // system, without reduced motion
  app.reduced_motion = true;
  EXPECT_FALSE(animations_on(app));
  ASSERT_TRUE(app.apply_option("animation_effects", "on"));
  EXPECT_TRUE(animations_on(app));

  EXPECT_FALSE(apply_animation_effects(app, true));  // nothing set aside: nothing to do
  EXPECT_TRUE(apply_animation_effects(app, false));
  EXPECT_EQ(app.motion.animation_time, 0);
  EXPECT_EQ(app.motion.scroll_max, 0);
  EXPECT_TRUE(std::isinf(app.motion.scroll_speed));
  EXPECT_FALSE(apply_animation_effects(app, false));  // the first values stay set aside
  EXPECT_EQ(app.saved_motion, start);
  EXPECT_TRUE(apply_animation_effects(app, true));
  EXPECT_EQ(app.motion, start);
  EXPECT_FALSE(app.saved_motion);
}

}  // namespace
}  // namespace quill::ui
