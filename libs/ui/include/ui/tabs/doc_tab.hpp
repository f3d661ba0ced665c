#pragma once
// One document view in the tab strip: which page it shows, its view, its
// back and forward history, the find state, the edits still open in it and
// the action a menu queued on it.
//
// Threads: interface thread only.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <engine/edit_op.hpp>
#include <forms/form_model.hpp>
#include <render/inspection.hpp>
#include <render/page_geometry.hpp>
#include <render/page_text.hpp>

#include "ui/canvas/render_cache.hpp"
#include "ui/canvas/text_selection.hpp"
#include "ui/view/view_state.hpp"

namespace quill::ui {

inline constexpr std::size_t kMaxBackHistory = 200;
inline constexpr float kMinZoom = 0.08f;
inline constexpr float kMaxZoom = 64.0f;
// Where the anchor of an XYZ, FitH or FitV destination is put on screen.
inline constexpr std::array<float, 2> kDestinationScreenOffset{70.0f, 0.0f};
// Pages waiting for a thumbnail, at most this many at once.
inline constexpr std::size_t kMaxThumbnailRequests = 256;

enum class TabZoomKind : std::uint8_t { FitWidth = 0, FitPage = 1, FitHeight = 2, Custom = 3 };

struct ScrollRequest {
  std::uint32_t page = 0;
  float offset = 0;
  friend bool operator==(const ScrollRequest&, const ScrollRequest&) = default;
};

// A point of a page (fractions of its box, 0 to 1) to place at a screen offset.
struct ScrollTarget {
  std::uint32_t page = 0;
  std::optional<float> x_fraction;
  std::optional<float> y_fraction;
  std::array<float, 2> screen_offset{};
};

struct FindHit {
  std::uint32_t page = 0;
  std::size_t first = 0;  // unit range on the page
  std::size_t end = 0;
};

struct FindState {
  bool open = false;
  std::string query;
  std::string searched_query;
  std::vector<FindHit> hits;  // by page and position
  std::optional<std::size_t> current_hit;
  bool case_sensitive = false;
  bool whole_word = false;
  bool bar_shown = false;
};

struct TextSelection {
  std::uint32_t page = 0;
  std::size_t first_word = 0;
  std::size_t last_word = 0;
};

struct FillSignDraft {
  std::uint32_t page = 0;
  std::array<float, 2> position{};
  std::string text;
  float size = 10.0f;
};

// An in-place text edit (a free-text comment or similar).
struct InPlaceTextEdit {
  std::string start_text;
  std::string text;
};

namespace editing {
// Whether an in-place text edit differs from the text it started with.
inline bool text_edit_changed(const std::optional<InPlaceTextEdit>& edit) {
  return edit && edit->text != edit->start_text;
}
}  // namespace editing

// An action that a menu queued on the tab, run by the frame.
struct TabAction {
  std::uint8_t kind = 0;  // 0 to 12
  std::uint8_t flag = 0;  // kinds 6 (cut) and 10 (clockwise)
  std::uint32_t page = 0; // kind 1
  std::string command;    // kind 12
};

struct CameraSession {
  std::uint32_t page = 0;
  int rotation = 0;  // degrees added since it opened
  std::uint32_t steps = 0;  // history entries the last application left
  std::array<double, 8> corners{};  // the page's four corners in the photograph
  std::uint8_t mode = 255;          // 255: no adjustment in progress
  std::uint8_t option = 0;
  std::uint8_t applied_mode = 255;
  std::uint8_t applied_option = 0;
};

// A form field's widget: the field's full name and the widget's position in it.
struct FieldWidgetRef {
  std::string field;
  std::size_t widget = 0;
  friend bool operator==(const FieldWidgetRef&, const FieldWidgetRef&) = default;
};

struct DocTab {
  std::uint64_t tab_id = 0;       // never changes while the tab lives
  std::uint64_t document_id = 0;  // the engine-session document shown
  bool changed_on_disk = false;   // another program changed the file while this tab had unsaved changes

  std::uint32_t current_page = 0;
  std::uint32_t page_count = 0;
  std::vector<std::uint32_t> back_history;  // oldest first
  std::vector<std::uint32_t> forward_history;
  std::optional<ScrollRequest> scroll_request;
  std::optional<ScrollTarget> scroll_target;
  std::array<float, 2> scroll_offsets{};  // transient, cleared by page moves

  float zoom = 1.0f;
  TabZoomKind zoom_kind = TabZoomKind::FitWidth;
  int view_rotation = 0;
  bool two_page = false;
  bool continuous = true;
  bool page_gaps = true;
  bool cover_page = false;

  std::optional<engine::EditOp> pending_edit;
  std::optional<InPlaceTextEdit> in_place_edit;
  std::optional<FillSignDraft> fill_sign_draft;

  FindState find;
  std::map<std::uint32_t, render::PageText> page_text;  // extracted so far

  bool organize_view = false;
  bool field_highlight = true;
  bool notice_dismissed = false;
  float thumbnail_zoom = 1.0f;
  // (page, index) of the selected comment, and whether the view should bring it into sight.
  std::optional<std::array<std::uint32_t, 2>> selected_comment;
  bool reveal_selected_comment = false;
  float grid_zoom = 1.0f;
  std::set<std::uint32_t> selected_pages;
  // Pages the thumbnail views want drawn, with whether the tile is wholly visible.
  std::map<std::uint32_t, bool> thumbnail_requests;
  std::optional<std::uint32_t> selection_anchor;
  std::optional<std::uint32_t> grid_scroll_request;
  std::optional<TextSelection> text_selection;

  std::vector<render::PageGeometry> pages;  // of the document, by page index
  std::string page_field_text;              // what the page number field shows
  bool page_field_replaced = false;
  std::vector<FieldWidgetRef> page_fields;  // form-field widgets on the current page
  std::optional<FieldWidgetRef> first_page_field;
  std::optional<FieldWidgetRef> selected_field;

  std::optional<TabAction> tab_action;
  std::optional<std::uint32_t> insert_position;
  std::optional<CameraSession> camera_session;
  std::optional<std::array<float, 8>> camera_outline;

  // The document view's own state between frames.
  view::ViewState view;
  // Its pages' rasters, texts and render requests.
  canvas::RenderCache render;
  // The pointer gesture selecting text.
  canvas::SelectionGesture selection_gesture;

  // Moves to a page (limited to the last one) and keeps the history.
  void go_to_page(std::uint32_t page);
  // The same, then shows the destination's view of the page. `viewport` is
  // the canvas size in screen pixels.
  void go_to_page_at(std::uint32_t page, const render::DestinationFit& destination,
                     const render::PageGeometry& geometry, std::array<float, 2> viewport);
  // Searches the cached page text for the query.
  void run_find();
  // Selects every page (organize view) or every word of the current page.
  bool select_all();
  // Turns the page grid on at the current page.
  void select_current_page();
  // Takes the page count and geometry of the (re)loaded document.
  void reset_pages(std::vector<render::PageGeometry> geometry);
  // The current page's label, else its one-based number.
  std::string page_label_text() const;
  // After the document was reloaded from disk: the same view over the new
  // pages, with the histories and the find state; every cache starts empty.
  void rebuild_after_reload(std::vector<render::PageGeometry> geometry);
  // The form-field widgets of the current page, in field and widget order.
  void collect_page_fields(const forms::FormModel& model);
  // Replaces the page selection; pages past the end are ignored. The
  // smallest selected page becomes current.
  void select_pages(const std::vector<std::uint64_t>& pages);
  // Notes a page for the thumbnail views; a visible one displaces a hidden one
  // when the set is full.
  void invalidate_page(std::uint32_t page, bool visible);
  // The selected words' text; empty without a selection or cached text.
  std::string selected_text() const;
};

}  // namespace quill::ui
