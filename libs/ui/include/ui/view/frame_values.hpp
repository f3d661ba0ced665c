#pragma once
// Values the document view derives each frame for the page drawing: what the
// document's security permits, dates, the active tool's data, the form-field
// selection upkeep, and the interactivity flags. Interface thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <crypt/security_handler.hpp>
#include <engine/clock.hpp>
#include <engine/open_document.hpp>
#include <forms/form_model.hpp>

#include "ui/view/view_state.hpp"

namespace quill::ui {
class App;
struct CustomStamp;
}

namespace quill::ui::view {

struct Permissions {
  bool copy = false, comments = false, fill_forms = false, assemble = false, modify = false;
  friend bool operator==(const Permissions&, const Permissions&) = default;
};

// From the security handler's permissions: owner access allows all; without a
// handler everything is allowed.
Permissions permissions_of(const std::optional<crypt::Permissions>& permissions);
// For a document record: none loaded allows copying only.
Permissions document_permissions(const engine::OpenDocument* document);

// Tools that work on the page's text.
bool text_tool(std::uint8_t tool, std::uint8_t comment_kind, bool form_preview);

// Drops selected widgets that vanished, focuses a newly added field, clears a
// dangling focus. While the form preview is on only the focus is cleared.
void upkeep_field_selection(ViewState& view, const forms::FormModel& model, bool form_preview);

// No prompt, dialog request, pending close, dialog, palette or updates window.
bool interactive(const App& app);
// Whether a layer covers the page drawing; ignores the password prompt.
bool modal(const App& app);

struct ToolData {
  std::shared_ptr<const CustomStamp> custom_stamp;
  std::vector<render::LinkEntry> links;
};
// The active tool's data: the custom stamp the stamp tool (12) points to,
// when the index is below the number of stamps; the document's links for
// the link tool (13).
ToolData tool_data(std::uint8_t tool, std::size_t stamp_index, std::span<const CustomStamp> stamps,
                   const engine::OpenDocument* document);

}  // namespace quill::ui::view
