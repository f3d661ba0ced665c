#include "ui/view/frame_values.hpp"

#include <fmt/format.h>

#include "ui/app.hpp"

namespace quill::ui {

bool ActiveTool::eq(const ActiveTool& a, const ActiveTool& b) {
  if (a.tag != b.tag) return false;
  switch (a.tag) {
    case 2: case 3: case 6: case 7: case 11: case 14: return a.sub == b.sub;
    case 12: return a.payload == b.payload;
    default: return true;
  }
}

}  // namespace quill::ui

namespace quill::ui::view {

Permissions permissions_of(const std::optional<crypt::Permissions>& p) {
  if (!p || p->owner_access) return {true, true, true, true, true};
  const auto bit = [&](std::uint32_t b) { return (p->bits & b) != 0; };
  return {bit(16), bit(32), bit(256) || bit(32), bit(1024) || bit(8), bit(8)};
}

Permissions document_permissions(const engine::OpenDocument* document) {
  if (!document || !document->document) return {true, false, false, false, false};
  const auto& handler = document->document->security[0];
  if (!handler) return permissions_of(std::nullopt);
  return permissions_of(handler->permissions());
}

bool text_tool(std::uint8_t tool, std::uint8_t comment_kind, bool form_preview) {
  switch (tool) {
    case 2: return (comment_kind >= 2 && comment_kind <= 5) || comment_kind == 16;
    case 8: case 17: return true;
    case 0: return form_preview;
    default: return false;
  }
}

void upkeep_field_selection(ViewState& view, const forms::FormModel& model, bool form_preview) {
  if (form_preview) {
    view.focused_widget.reset();
    return;
  }
  auto widget_count = [&](const std::string& name) -> std::optional<std::size_t> {
    for (const auto& field : model.fields)
      if (field.name == name) return field.widgets.size();
    return std::nullopt;
  };
  std::erase_if(view.selected_widgets, [&](const FieldWidgetRef& w) {
    const auto count = widget_count(w.field);
    return !count || w.widget >= *count;
  });
  if (auto request = std::exchange(view.new_field_request, std::nullopt)) {
    if (model.fields.size() > request->field_count_before) {
      view.focused_widget = FieldWidgetRef{model.fields.back().name, 0};
    } else if (view.focused_widget) {
      if (const auto count = widget_count(view.focused_widget->field))
        view.focused_widget->widget = *count == 0 ? 0 : *count - 1;
    }
  }
  if (view.focused_widget) {
    const auto count = widget_count(view.focused_widget->field);
    if (!count || view.focused_widget->widget >= *count) view.focused_widget.reset();
  }
}

bool interactive(const App& app) {
  const ViewHost& h = app.view_host;
  const bool requests = h.dialog_requests[0] || h.dialog_requests[1] || h.dialog_requests[2];
  return !app.password_prompt && !requests && !app.pending_close && !h.pending_dialog && !app.open_dialog &&
         !h.palette_open && !h.updates_open;
}

bool modal(const App& app) {
  const ViewHost& h = app.view_host;
  if (h.pending_dialog || app.open_dialog) return true;
  if (h.palette_open || app.pending_close) return true;
  const bool requests = h.dialog_requests[0] || h.dialog_requests[1] || h.dialog_requests[2];
  if (!requests) return h.updates_open;
  return true;
}

ToolData tool_data(std::uint8_t tool, std::size_t stamp_index, std::span<const CustomStamp> stamps,
                   const engine::OpenDocument* document) {
  ToolData out;
  if (tool == 12 && stamp_index < stamps.size()) out.custom_stamp = std::make_shared<const CustomStamp>(stamps[stamp_index]);
  // The inspection is rebuilt with every edit, so its links are never stale.
  if (tool == 13 && document) out.links = document->inspection.links;
  return out;
}

}  // namespace quill::ui::view
