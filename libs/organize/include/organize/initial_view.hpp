#pragma once
// The initial view a viewer shows on opening the document (page mode and
// layout, open page and magnification, window options, reading direction,
// language), read from the catalog as one record and written back. The
// reader never fails; the writer replaces only what the record covers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <cos/document.hpp>
#include <cos/object.hpp>

#include "organize/error.hpp"

namespace quill::organize {

struct OpenZoom {
  enum class Kind : std::uint8_t { Default, ActualSize, FitPage, FitWidth, FitHeight, FitVisible, Percent };
  Kind kind = Kind::Default;
  double percent = 0;  // Percent only; 100 is actual size

  static OpenZoom percentage(double p) { return {Kind::Percent, p}; }
  friend bool operator==(const OpenZoom&, const OpenZoom&) = default;
};

enum class PageMode : std::uint8_t { UseNone, UseOutlines, UseThumbs, UseAttachments, UseOC };
enum class PageLayout : std::uint8_t {
  Default,
  SinglePage,
  OneColumn,
  TwoPageLeft,
  TwoColumnLeft,
  TwoPageRight,
  TwoColumnRight
};

// Percentages written are kept within these bounds.
inline constexpr double MIN_OPEN_ZOOM_PERCENT = 1;     // a zoom of 0.01
inline constexpr double MAX_OPEN_ZOOM_PERCENT = 6400;  // a zoom of 64

struct InitialView {
  OpenZoom zoom;
  std::uint64_t page = 0;  // zero-based
  std::optional<std::string> lang;
  PageMode page_mode = PageMode::UseNone;
  bool full_screen = false;
  PageLayout page_layout = PageLayout::Default;
  bool fit_window = false;
  bool center_window = false;
  bool hide_menubar = false;
  bool hide_toolbar = false;
  bool hide_window_ui = false;
  bool display_doc_title = false;
  bool right_to_left = false;
  friend bool operator==(const InitialView&, const InitialView&) = default;
};

// Every unreadable setting falls back to its default on its own.
InitialView read_initial_view(const cos::Document& document);
// All tests first, then one write of the catalog. A JavaScript (or other
// non-go-to) open action stays unless a zoom or page replaces it.
Result<void> set_initial_view(cos::Document& document, const InitialView& view);
// True only when the viewer preferences hold DisplayDocTitle true.
bool display_doc_title(const cos::Document& document);

// The trailer's /Root id and a copy of the catalog's dictionary.
Result<std::pair<cos::ObjectId, cos::Dictionary>> read_catalog(const cos::Document& document);
// The name under the key (a reference is loaded), or nothing.
std::optional<cos::Bytes> resolved_name(const cos::Document& document, const cos::Dictionary& dictionary,
                                        std::string_view key);

}  // namespace quill::organize
