#pragma once
// What a document asks for when it opens: its page layout, its page mode
// (which side panel shows) and its open action's page and zoom. The
// document's catalogue holds it; the tab applies it.

#include <cstdint>
#include <optional>

namespace quill::organize {
struct InitialView;
}

namespace quill::ui {

enum class PageLayout : std::uint8_t { SinglePage, OneColumn, TwoPageLeft, TwoColumnLeft, TwoPageRight, TwoColumnRight };
enum class PageMode : std::uint8_t { UseNone, UseOutlines, UseThumbs, UseOC, UseAttachments, FullScreen };

struct OpenActionView {
  enum class Zoom : std::uint8_t { None, ActualSize, FitWidth, FitHeight, Percent, OtherFit };
  std::optional<std::uint32_t> page;
  Zoom zoom = Zoom::None;
  float percent = 100.0f;  // Percent
};

struct InitialView {
  std::optional<PageLayout> layout;
  std::optional<PageMode> page_mode;
  std::optional<OpenActionView> open_action;
};

// The tab's form of what the catalogue says; settings it leaves at their
// defaults stay unset, so the tab keeps its own.
InitialView tab_initial_view(const organize::InitialView& catalogue);

}  // namespace quill::ui
