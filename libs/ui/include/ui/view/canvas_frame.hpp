#pragma once
// The page drawing's frame: which pages lie in and near the visible part of
// the page area, where each one sits on screen (snapped to device pixels),
// which page is current, and what rasters are wanted. Runs inside the page
// area's scroll region on the interface thread; keeps nothing of its own.

#include <array>
#include <expected>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <imgui.h>

#include <engine/clock.hpp>
#include <engine/open_document.hpp>
#include <render/inspection.hpp>
#include <render/page_geometry.hpp>
#include <render/render_request.hpp>

#include "ui/tabs/doc_tab.hpp"
#include "ui/view/frame_values.hpp"
#include "ui/view/geometry.hpp"
#include "ui/view/view_host.hpp"
#include "ui/view/view_state.hpp"

namespace quill::ui {
class App;
struct CustomStamp;
}

namespace quill::ui::view {

inline constexpr const char* kPageContextMenu = "page-context-menu";

// The scroll amounts of the frame, in the "scroll by" sense (positive moves
// the content towards its start). Pan movement and edge auto-scroll come
// first; they are deferred until after the pages while a text-selection drag
// may still extend the selection, so the selection sees the pages where the
// pointer saw them.
struct ScrollCorrection {
  Point pan;           // middle-button or hand pan of the view input
  Point edge;          // edge auto-scroll during a selection drag
  Point pending;       // the tab's one-frame and pending scroll amounts
  Point wheel;         // wheel and keyboard amounts of the view input
  Point flick;         // kinetic scrolling
  bool defer_first_two = false;

  Point immediate() const;
  Point deferred() const;
};

// Everything the page drawing gets for a frame (the page-area record).
struct PageAreaRecord {
  DocTab* tab = nullptr;
  App* app = nullptr;
  const engine::OpenDocument* document = nullptr;
  std::span<const render::PageGeometry> pages;
  std::vector<std::uint64_t> visible_pages;  // to consider, layout order
  std::span<const Rect> layout;              // content coordinates, per page
  Point content_size;
  float content_top = 0;
  float pixels_per_point = 1;
  float device_scale = 1;
  std::uint64_t scale_key = 0;
  double time = 0;
  double render_settle_time = 0;
  ImU32 page_colour = IM_COL32_WHITE;
  ImU32 shadow_colour = IM_COL32(0, 0, 0, 40);
  ImU32 frame_colour = IM_COL32(0, 0, 0, 60);
  ActiveTool tool;
  bool interaction_off = false;
  bool pan_tool = false;
  bool select_page_on_press = false;
  ScrollCorrection correction;
  Rect view_rect;  // the document view's screen rectangle
  // Flags and values of the frame.
  bool pointer_over = false;
  bool pointer_over_uncovered = false;
  bool middle_pan = false;
  bool tools_9_10 = false;
  bool text_tool = false;
  bool field_editing = true;
  bool modal = false;
  Permissions permissions;
  bool comments_hidden = false;
  bool comment_actions = false;
  std::shared_ptr<const forms::FormModel> form_model;
  std::uint64_t generation = 0;
  engine::LocalDate local_date;
  std::expected<std::string, std::string> date_text;  // the error when the format can't be applied
  std::string date_time_text;
  std::string date_time_pattern;
  std::string author;
  // The tool's data: the chosen custom stamp (stamp tool), the document's
  // links (link tool).
  std::shared_ptr<const CustomStamp> custom_stamp;
  std::vector<render::LinkEntry> links;
};

struct CanvasFrameOutput {
  std::vector<render::RenderRequest> requests;
  std::vector<std::uint64_t> visible_pages;
};

// A page's screen rectangle: its layout rectangle moved to the screen with
// the minimum corner snapped to device pixels, size kept.
Rect snapped_screen_rect(const Rect& layout, Point origin, float pixels_per_point);

// `visible` is the visible part of the content, in content coordinates.
CanvasFrameOutput canvas_show(PageAreaRecord& record, const Rect& visible);

}  // namespace quill::ui::view
