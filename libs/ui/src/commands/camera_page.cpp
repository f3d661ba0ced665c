#include "ui/commands/camera_page.hpp"

#include "ui/app.hpp"
#include "ui/i18n/text.hpp"

namespace quill::ui::editing {

namespace {

constexpr std::string_view kEnhanceLabel = "Enhance camera image";
constexpr std::string_view kRotateLabel = "Rotate page";

}  // namespace

CameraEnhancer camera_enhancer() {
  return [](engine::Session&, std::uint64_t, std::uint64_t, const std::array<double, 8>&, std::uint8_t,
            std::uint8_t) -> std::expected<void, engine::Error> {
    return std::unexpected(engine::Error::other("camera image clean-up isn't available in this version"));
  };
}

void enhance_camera_page(App& app, std::size_t tab_index, const CameraEnhancer& enhance) {
  if (tab_index >= app.tabs.size() || !app.tabs[tab_index].camera_session) return;
  CameraSession& camera = *app.tabs[tab_index].camera_session;
  if (camera.mode == 255) return;
  const std::uint64_t id = app.tabs[tab_index].document_id;

  // Take the previous application back, newest entry first, but only while
  // the history still ends with it: newer edits of the user stay.
  std::uint32_t taken_back = 0;
  bool walk_failed = false;
  for (std::uint32_t i = 1; i <= camera.steps; ++i) {
    const engine::OpenDocument* document = app.session.find(id);
    const std::string_view wanted = i == camera.steps ? kEnhanceLabel : kRotateLabel;
    if (!document || !document->document || document->undo_revisions.empty() ||
        document->undo_revisions.back().label.text != wanted || !app.session.undo(id)) {
      walk_failed = true;
      break;
    }
    ++taken_back;
  }
  if (walk_failed) {
    for (; taken_back > 0; --taken_back)
      if (!app.session.redo(id)) break;
    camera.mode = camera.applied_mode;
    camera.option = camera.applied_option;
    return;
  }

  std::expected<void, engine::Error> result =
      enhance(app.session, id, camera.page, camera.corners, camera.mode, camera.option);
  std::uint32_t steps = 1;
  if (result) {
    const int turn = ((camera.rotation % 360) + 360) % 360;
    if (turn != 0) {
      result = app.session.apply_edit(id, engine::op::RotatePages{{camera.page}, turn});
      steps = 2;
    }
  }

  if (const engine::OpenDocument* document = app.session.find(id)) {
    for (DocTab& tab : app.tabs)
      if (tab.document_id == id) tab.reset_pages(document->inspection.pages);
  }
  if (tab_index < app.tabs.size() && app.tabs[tab_index].camera_session) {
    CameraSession& still = *app.tabs[tab_index].camera_session;
    if (still.mode != 255) {
      if (result) {
        still.applied_mode = still.mode;
        still.applied_option = still.option;
        still.steps = steps;
      } else {
        still.mode = still.applied_mode;
        still.option = still.applied_option;
      }
    }
  }
  if (!result)
    app.set_status(i18n::fill_placeholders(i18n::tr("{label} failed: {e}"),
                                           {{"label", i18n::tr(kEnhanceLabel)}, {"e", result.error().message()}}));
}

}  // namespace quill::ui::editing
