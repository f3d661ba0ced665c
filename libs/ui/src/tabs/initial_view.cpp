#include "ui/tabs/initial_view.hpp"

#include <organize/initial_view.hpp>

namespace quill::ui {

InitialView tab_initial_view(const organize::InitialView& catalogue) {
  InitialView view;
  using OLayout = organize::PageLayout;
  switch (catalogue.page_layout) {
    case OLayout::Default: break;
    case OLayout::SinglePage: view.layout = PageLayout::SinglePage; break;
    case OLayout::OneColumn: view.layout = PageLayout::OneColumn; break;
    case OLayout::TwoPageLeft: view.layout = PageLayout::TwoPageLeft; break;
    case OLayout::TwoColumnLeft: view.layout = PageLayout::TwoColumnLeft; break;
    case OLayout::TwoPageRight: view.layout = PageLayout::TwoPageRight; break;
    case OLayout::TwoColumnRight: view.layout = PageLayout::TwoColumnRight; break;
  }
  using OMode = organize::PageMode;
  switch (catalogue.page_mode) {
    case OMode::UseNone: break;
    case OMode::UseOutlines: view.page_mode = PageMode::UseOutlines; break;
    case OMode::UseThumbs: view.page_mode = PageMode::UseThumbs; break;
    case OMode::UseAttachments: view.page_mode = PageMode::UseAttachments; break;
    case OMode::UseOC: view.page_mode = PageMode::UseOC; break;
  }
  if (catalogue.full_screen) view.page_mode = PageMode::FullScreen;

  using OZoom = organize::OpenZoom::Kind;
  using Zoom = OpenActionView::Zoom;
  OpenActionView action;
  switch (catalogue.zoom.kind) {
    case OZoom::Default: break;
    case OZoom::ActualSize: action.zoom = Zoom::ActualSize; break;
    case OZoom::FitWidth: action.zoom = Zoom::FitWidth; break;
    case OZoom::FitHeight: action.zoom = Zoom::FitHeight; break;
    case OZoom::FitPage:
    case OZoom::FitVisible: action.zoom = Zoom::OtherFit; break;
    case OZoom::Percent:
      action.zoom = Zoom::Percent;
      action.percent = static_cast<float>(catalogue.zoom.percent);
      break;
  }
  if (catalogue.page > 0 && catalogue.page <= UINT32_MAX) action.page = static_cast<std::uint32_t>(catalogue.page);
  if (action.page || action.zoom != Zoom::None) view.open_action = action;
  return view;
}

}  // namespace quill::ui
