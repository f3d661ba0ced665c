#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "chrome_frames.hpp"
#include "ui/chrome/view_strip.hpp"
#include "ui/theme/visuals.hpp"
#include "ui/view/navigation.hpp"

namespace quill::ui::chrome {
namespace {

constexpr int kEnterKey = 13;
constexpr int kBackspaceKey = 8;

DocTab labelled_tab(std::uint32_t pages, std::vector<std::string>& labels) {
  DocTab tab;
  tab.document_id = 5;
  tab.page_count = pages;
  tab.pages.resize(pages);
  for (std::uint32_t i = 0; i < pages && i < labels.size(); ++i) tab.pages[i].label = labels[i];
  labels.resize(pages);
  return tab;
}

class Strip {
 public:
  Strip(DocTab& tab, std::vector<std::string>& labels) : tab_(tab), labels_(labels) {
    ImGui::GetIO().KeyMap[ImGuiKey_Enter] = kEnterKey;
    ImGui::GetIO().KeyMap[ImGuiKey_Backspace] = kBackspaceKey;
    theme::apply_visuals(frames_.context(), false);
  }
  void draw() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(kStripWidth, 600));
    ImGui::Begin("strip", nullptr, ImGuiWindowFlags_NoDecoration);
    ViewStripContext context{tab_, chosen, {}, {}, {}, tab_.page_count, labels_};
    view_strip(context);
    ImGui::PushID("view-strip");
    ImGui::PushID("zoom-field");
    zoom_id_ = ImGui::GetID("##zoom");
    ImGui::PopID();
    ImGui::PushID("page-input");
    ImGui::PushID(static_cast<int>(tab_.document_id));
    page_id_ = ImGui::GetID("##page");
    ImGui::PopID();
    ImGui::PopID();
    ImGui::PopID();
    ImGui::End();
  }
  void frame(float x, float y, bool down = false) { frames_.frame(x, y, down, [this] { draw(); }); }
  // Where the pointer hovers the widget: a scan down the strip's middle.
  ImVec2 find(bool zoom_field) {
    for (float y = 2; y < 600; y += 3) {
      frame(24, y);
      frame(24, y);
      if (GImGui->HoveredIdPreviousFrame == (zoom_field ? zoom_id_ : page_id_)) return ImVec2(24, y);
    }
    ADD_FAILURE() << "widget not found";
    return ImVec2(0, 0);
  }
  // Clicks into a field, types the text and ends with Enter (or a click elsewhere).
  void type_into(bool zoom_field, const char* text, bool enter) {
    const ImVec2 at = find(zoom_field);
    frame(at.x, at.y, true);
    frame(at.x, at.y, false);
    // Replace what is there (the zoom field selects it all; the page field
    // keeps its caret at the end).
    for (int i = 0; i < 4; ++i) {
      ImGui::GetIO().KeysDown[kBackspaceKey] = true;
      frame(at.x, at.y);
      ImGui::GetIO().KeysDown[kBackspaceKey] = false;
      frame(at.x, at.y);
    }
    ImGui::GetIO().AddInputCharactersUTF8(text);
    frame(at.x, at.y);
    if (enter) {
      ImGui::GetIO().KeysDown[kEnterKey] = true;
      frame(at.x, at.y);
      ImGui::GetIO().KeysDown[kEnterKey] = false;
    } else {
      frame(24, 1, true);
      frame(24, 1, false);
    }
    frame(24, 1);
  }

  std::optional<std::string> chosen;
  testing::HeadlessFrames frames_{400, 600};

 private:
  DocTab& tab_;
  std::vector<std::string>& labels_;
  ImGuiID zoom_id_ = 0, page_id_ = 0;
};

TEST(ViewStrip, ZoomFieldAppliesOnlyOnEnter) {
  std::vector<std::string> labels;
  DocTab tab = labelled_tab(10, labels);
  Strip strip(tab, labels);
  strip.type_into(true, "150 %", true);
  EXPECT_FLOAT_EQ(tab.zoom, 1.5f);
  EXPECT_EQ(tab.zoom_kind, TabZoomKind::Custom);
  strip.type_into(true, "1", true);
  EXPECT_FLOAT_EQ(tab.zoom, 0.08f);
  EXPECT_EQ(zoom_field_text(tab.zoom), "8%");
  strip.type_into(true, "300", false);  // focus leaves without Enter
  EXPECT_FLOAT_EQ(tab.zoom, 0.08f);
  strip.type_into(true, "abc", true);
  EXPECT_FLOAT_EQ(tab.zoom, 0.08f);
}

TEST(ViewStrip, PageFieldTakesLabelsThenNumbers) {
  std::vector<std::string> labels{"i", "ii", "iii", "iv", "3", "4", "5", "6", "7", "8"};
  DocTab tab = labelled_tab(10, labels);
  Strip strip(tab, labels);
  strip.type_into(false, "IV", true);
  EXPECT_EQ(tab.current_page, 3u);
  EXPECT_EQ(tab.page_field_text, "iv");
  strip.type_into(false, "3", true);  // the label "3", not the third page
  EXPECT_EQ(tab.current_page, 4u);
  for (const char* text : {"0", "7.0", "11"}) {
    strip.type_into(false, text, true);
    EXPECT_EQ(tab.current_page, 4u) << text;
    EXPECT_EQ(tab.page_field_text, "3") << text;
  }
}

TEST(ViewStrip, ZoomTextRoundsTiesToEven) {
  EXPECT_EQ(zoom_field_text(0.125f), "12%");
  EXPECT_EQ(zoom_field_text(0.135f), "14%");
  EXPECT_EQ(zoom_field_text(1.0f), "100%");
  EXPECT_EQ(zoom_field_text(64.0f), "6400%");
}

TEST(ViewStrip, CountLabel) {
  const std::vector<std::string> labels{"i", "ii", "iii", "iv", "5"};
  auto wide = [](const std::string& s) { return static_cast<float>(s.size()) * 5.0f; };
  EXPECT_EQ(page_count_text(3, 120, labels, 100, wide), "4/120");
  EXPECT_EQ(page_count_text(3, 120, labels, 20, wide), "120");  // too narrow
  EXPECT_EQ(page_count_text(4, 120, labels, 100, wide), "120"); // label equals its number
  EXPECT_EQ(page_count_text(6, 120, labels, 100, wide), "120"); // no label
  EXPECT_EQ(page_count_text(3, 3, labels, 100, wide), "3");     // past the count
}

TEST(ViewStrip, SpreadStepsHistoryRotationAndFit) {
  std::vector<std::string> labels;
  DocTab tab = labelled_tab(10, labels);
  tab.two_page = true;
  tab.cover_page = true;
  Strip strip(tab, labels);
  // The chevrons are found by their tooltips' order: page steps are the
  // third and fourth buttons from the top. Use the operations directly for
  // the stepping table and one click for the wiring.
  struct Step {
    std::uint32_t from;
    bool forward;
    std::uint32_t to;
  };
  for (const Step& s : {Step{0, true, 1}, Step{1, true, 3}, Step{2, true, 3}, Step{9, true, 9}, Step{1, false, 0},
                        Step{2, false, 0}, Step{0, false, 0}}) {
    tab.current_page = s.from;
    view::go_page_step(tab, s.forward);
    EXPECT_EQ(tab.current_page, s.to) << s.from << (s.forward ? " next" : " previous");
  }
  tab.back_history = {2, 5};
  tab.forward_history.clear();
  tab.current_page = 7;
  view_history_step(tab, false);
  EXPECT_EQ(tab.current_page, 5u);
  EXPECT_EQ(tab.forward_history, (std::vector<std::uint32_t>{7}));
  view_history_step(tab, true);
  EXPECT_EQ(tab.current_page, 7u);
  EXPECT_EQ(tab.back_history, (std::vector<std::uint32_t>{2, 5}));
  view_history_step(tab, true);  // empty: nothing
  EXPECT_EQ(tab.current_page, 7u);

  for (int i = 0; i < 4; ++i) rotate_view_clockwise(tab);
  EXPECT_EQ(tab.view_rotation, 0);
  EXPECT_EQ(tab.current_page, 7u);
  tab.zoom_kind = TabZoomKind::Custom;
  toggle_fit(tab);
  EXPECT_EQ(tab.zoom_kind, TabZoomKind::FitWidth);
  toggle_fit(tab);
  EXPECT_EQ(tab.zoom_kind, TabZoomKind::FitPage);
}

TEST(ViewStrip, TheNextPageButtonSteps) {
  std::vector<std::string> labels;
  DocTab tab = labelled_tab(10, labels);
  Strip strip(tab, labels);
  // The "Next page" button sits just above the zoom field: 6 points of gap
  // and a 30-point button.
  const ImVec2 zoom = strip.find(true);
  const float y = zoom.y - 20;
  strip.frame(24, y);
  strip.frame(24, y, true);
  strip.frame(24, y, false);
  EXPECT_EQ(tab.current_page, 1u);
  EXPECT_EQ(tab.back_history, (std::vector<std::uint32_t>{0}));
}

}  // namespace
}  // namespace quill::ui::chrome
